#include "LinkLabel.h"

#include "DesignFont.h"

#include <QMouseEvent>
#include <QPalette>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont font = DesignFont(12, true);
    font.setUnderline(true);
    setFont(font);
    // Only the enabled states turn blue, so that a disabled link keeps the greyed text of the style.
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    linkPalette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
    // A press on a link, even a greyed one, never reaches the window behind it, so no drag starts.
    setAttribute(Qt::WA_NoMousePropagation);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}
