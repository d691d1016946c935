#pragma once

#include <QPoint>

class QWidget;

// Moving a borderless window by the mouse: the press records the position within the pressed control,
// and every move while the button is held shifts the window by the distance from that position.
struct WindowDrag {
    QPoint Origin;
    bool Dragging = false;

    void Press(const QPoint& positionInControl);
    void Move(QWidget* window, const QPoint& positionInControl) const;
    void Release();
};
