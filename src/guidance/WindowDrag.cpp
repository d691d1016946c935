/*
 * Keeps the pressed point of the control under the mouse by moving the window until the button is
 * released.
 */
#include "WindowDrag.h"

#include <QWidget>

void WindowDrag::Press(const QPoint& positionInControl) {
    Origin = positionInControl;
    Dragging = true;
}

void WindowDrag::Move(QWidget* window, const QPoint& positionInControl) const {
    if (Dragging)
        window->move(window->pos() + positionInControl - Origin);
}

void WindowDrag::Release() {
    Dragging = false;
}
