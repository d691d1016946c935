#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Set on a dialog that was centred here, so that its next showing is centred again; a dialog moved by
// its own code has Qt's moved mark without this one and is left where its code put it.
constexpr const char* kCentredHere = "sorvaneCentredHere";
constexpr const char* kBeingShown = "sorvaneBeingShown";

QMargins ShownFrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle && handle->isVisible() ? handle->frameMargins() : QMargins();
}

bool HasFrame(const QMargins& margins) {
    return !margins.isNull();
}

QScreen* ScreenFor(const QWidget* over) {
    if (over && over->window()->screen())
        return over->window()->screen();
    return QGuiApplication::primaryScreen();
}

// The frame's top-left corner so that the frame lies within the area where it fits, its top left corner
// (the title bar) visible where it does not.
QPoint WithinArea(QRect frame, const QRect& area) {
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame.topLeft();
}

// The frame as the window manager has drawn it, where the window is on the screen.
QRect FrameOnScreen(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle && handle->isVisible() ? handle->frameGeometry() : ExpectedFrameGeometry(window);
}

} // namespace

void MoveFrameTo(QWidget& window, const QPoint& frameTopLeft) {
    // The client area is placed, as the frame may not be there yet.
    const QMargins margins = ExpectedFrameMargins(window);
    window.setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window.size()));
}

QRect ExpectedFrameGeometry(const QWidget& window) {
    return window.geometry().marginsAdded(ExpectedFrameMargins(window));
}

std::optional<QPoint> PlaceClearOf(const QSize& frameSize, const QList<QRect>& obstacles, const QRect& area) {
    if (obstacles.isEmpty())
        return std::nullopt;
    constexpr int kGap = 4;
    const QRect last = obstacles.last();
    const int besideX = last.center().x() - frameSize.width() / 2;
    const int besideY = last.center().y() - frameSize.height() / 2;
    const QPoint candidates[] = {{besideX, last.bottom() + 1 + kGap},
                                 {besideX, last.top() - kGap - frameSize.height()},
                                 {last.right() + 1 + kGap, besideY},
                                 {last.left() - kGap - frameSize.width(), besideY}};
    for (const QPoint& candidate : candidates) {
        QRect frame(candidate, frameSize);
        frame.moveTopLeft(WithinArea(frame, area));
        if (!area.contains(frame))
            continue;
        if (std::none_of(obstacles.begin(), obstacles.end(),
                         [&](const QRect& o) { return o.intersects(frame); }))
            return frame.topLeft();
    }
    return std::nullopt;
}

QMargins ExpectedFrameMargins(const QWidget& window) {
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QMargins own = ShownFrameMargins(window); HasFrame(own))
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && !(other->windowFlags() & Qt::FramelessWindowHint))
            if (const QMargins margins = ShownFrameMargins(*other); HasFrame(margins))
                return margins;
    return {};
}

void CentreWindow(QWidget& window, const QWidget* over) {
    const QScreen* screen = ScreenFor(over);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint centre = over ? FrameOnScreen(*over->window()).center() : area.center();
    QRect frame(QPoint(), window.size().grownBy(ExpectedFrameMargins(window)));
    frame.moveCenter(centre);
    MoveFrameTo(window, WithinArea(frame, area));
}

void BringFullyOnScreen(QWidget& window) {
    const QRect frame = FrameOnScreen(window);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(frame))
            return;
    const QScreen* nearest = QGuiApplication::screenAt(frame.center());
    if (!nearest)
        nearest = QGuiApplication::primaryScreen();
    if (!nearest)
        return;
    QRect centred(QPoint(), window.size().grownBy(ExpectedFrameMargins(window)));
    centred.moveCenter(nearest->availableGeometry().center());
    MoveFrameTo(window, WithinArea(centred, nearest->availableGeometry()));
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Show && !event->spontaneous() &&
        (!dialog->testAttribute(Qt::WA_Moved) || dialog->property(kCentredHere).toBool())) {
        CentreWindow(*dialog, dialog->parentWidget());
        dialog->setProperty(kCentredHere, true);
        // A dialog may still size itself while it is being shown (a message box fits its text then),
        // before it reaches the screen; until then it is centred again at each size.
        dialog->setProperty(kBeingShown, true);
        QTimer::singleShot(0, dialog, [dialog] { dialog->setProperty(kBeingShown, false); });
    } else if (type == QEvent::Resize && dialog->property(kBeingShown).toBool()) {
        CentreWindow(*dialog, dialog->parentWidget());
    }
    return QObject::eventFilter(watched, event);
}
