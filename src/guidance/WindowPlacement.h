#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Where windows open. Qt places a dialog before the window manager has drawn a frame around it and
// guesses that frame, so a first showing lands off centre and the next one elsewhere; here the frame is
// taken from a window that already has one, and every showing lands in the same place.

// The frame the window manager draws around the window: its own where it has been shown, otherwise that
// of the program's other windows (they all get the same kind); none on a platform without frames.
QMargins ExpectedFrameMargins(const QWidget& window);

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
