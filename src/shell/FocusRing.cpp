#include "FocusRing.h"

#include "guidance/ReadableColour.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace {

constexpr int kRingWidth = 2;

class FocusRingWidget : public QWidget {
public:
    explicit FocusRingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void PlaceAround(const QRect& control) {
        const QRect outer = control.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth);
        setGeometry(outer);
        const QRect local(QPoint(0, 0), outer.size());
        setMask(QRegion(local) - QRegion(local.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth)));
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), FocusRingColour(parentWidget()->palette()));
    }
};

// Follows the focus from control to control, and the focused control as it, or anything it lies in,
// moves or changes size. The ring is a child of the control's window, never of the control's parent:
// a splitter takes every child it is given for a pane of its own.
class FocusRingKeeper : public QObject {
public:
    explicit FocusRingKeeper(QApplication& application) : QObject(&application) {
        connect(&application, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { Follow(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            Place();
            break;
        case QEvent::Hide:
            if (watched == focused_ && ring_)
                ring_->hide();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool TakesRing(const QWidget* control) {
        if (!control || control->isWindow() || !control->parentWidget())
            return false;
        // Menus and the lists that drop down from a box show their own current item.
        const Qt::WindowType kind = control->window()->windowType();
        return kind != Qt::Popup && kind != Qt::ToolTip;
    }

    void Watch(bool on) {
        for (QWidget* w = focused_; w && !w->isWindow(); w = w->parentWidget())
            on ? w->installEventFilter(this) : w->removeEventFilter(this);
    }

    void Follow(QWidget* now) {
        if (focused_)
            Watch(false);
        focused_ = TakesRing(now) ? now : nullptr;
        if (!focused_) {
            if (ring_)
                ring_->hide();
            return;
        }
        Watch(true);
        Place();
    }

    void Place() {
        if (!focused_ || !focused_->isVisible())
            return;
        QWidget* window = focused_->window();
        if (!ring_)
            ring_ = new FocusRingWidget(window);
        else if (ring_->parentWidget() != window)
            ring_->setParent(window);
        // Only the part of the control that is seen, as where it lies in a scrolled view.
        const QRect seen = focused_->visibleRegion().boundingRect();
        const QRect shown = seen.isEmpty() ? focused_->rect() : seen;
        ring_->PlaceAround(QRect(focused_->mapTo(window, shown.topLeft()), shown.size()));
    }

    QPointer<QWidget> focused_;
    QPointer<FocusRingWidget> ring_;
};

} // namespace

QColor FocusRingColour(const QPalette& palette) {
    return ReadableOn(palette.color(QPalette::Window),
                      {palette.color(QPalette::Highlight), palette.color(QPalette::WindowText)},
                      kVisibleContrast);
}

void InstallFocusRing(QApplication& application) {
    new FocusRingKeeper(application);
}
