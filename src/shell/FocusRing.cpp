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

// Follows the focus from control to control, and the focused control as it moves or changes size.
class FocusRingKeeper : public QObject {
public:
    explicit FocusRingKeeper(QApplication& application) : QObject(&application) {
        connect(&application, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { Follow(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == focused_) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
                Place();
                break;
            case QEvent::Hide:
                if (ring_)
                    ring_->hide();
                break;
            default:
                break;
            }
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

    void Follow(QWidget* now) {
        if (focused_)
            focused_->removeEventFilter(this);
        focused_ = TakesRing(now) ? now : nullptr;
        if (!focused_) {
            if (ring_)
                ring_->hide();
            return;
        }
        focused_->installEventFilter(this);
        Place();
    }

    void Place() {
        if (!focused_ || !focused_->isVisible())
            return;
        QWidget* parent = focused_->parentWidget();
        if (!ring_)
            ring_ = new FocusRingWidget(parent);
        else if (ring_->parentWidget() != parent)
            ring_->setParent(parent);
        ring_->PlaceAround(focused_->geometry());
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
