#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

// Where windows open. Qt places a dialog before the window manager has drawn a frame around it and
// guesses that frame, so a first showing lands off centre and the next one elsewhere; here the frame is
// taken from a window that already has one, and every showing lands in the same place.

// The frame the window manager draws around the window: its own where it has been shown, otherwise that
// of the program's other windows (they all get the same kind); none on a platform without frames.
QMargins ExpectedFrameMargins(const QWidget& window);

// The window's frame on the screen as it is or, before the window manager has drawn it, as it will be.
QRect ExpectedFrameGeometry(const QWidget& window);

// Moves a top-level window so that its frame, of the expected margins, has this top-left corner.
void MoveFrameTo(QWidget& window, const QPoint& frameTopLeft);

// Where a frame of this size can go within the area without covering any of the obstacles: beside the
// last of them, below it first, then above, right and left; nothing when there is no room.
std::optional<QPoint> PlaceClearOf(const QSize& frameSize, const QList<QRect>& obstacles, const QRect& area);

// Moves a top-level window so that its frame is centred over the frame of over's window (or the screen's
// work area without one) and lies within the work area of that screen.
void CentreWindow(QWidget& window, const QWidget* over);

// Moves a top-level window whose frame is not wholly within the work area of a screen into the middle of
// the nearest one, whole where it fits.
void BringFullyOnScreen(QWidget& window);

// Centres every dialog over its owner each time it is shown, unless its own code placed it. Installed on
// the application by the main window, whose child it is.
class DialogPlacement : public QObject {
public:
    explicit DialogPlacement(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
