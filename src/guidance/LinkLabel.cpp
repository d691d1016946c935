#include "LinkLabel.h"

#include "DesignFont.h"
#include "ReadableColour.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont font = DesignFont(12, true);
    font.setUnderline(true);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // A press on a link, even a greyed one, never reaches the window behind it, so no drag starts.
    setAttribute(Qt::WA_NoMousePropagation);
}

void LinkLabel::showEvent(QShowEvent* event) {
    // Blue as designed while it is readable on what the link lies on, else the palette's link colour
    // or, failing that, its text colour. Only the enabled states change, so that a disabled link keeps
    // the greyed text of the style.
    const QPalette& around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor colour = ReadableOn(BackgroundBehind(*this), {QColor(Qt::blue), around.color(QPalette::Link),
                                                               around.color(QPalette::WindowText)});
    if (palette().color(QPalette::Active, QPalette::WindowText) != colour) {
        QPalette linkPalette = palette();
        linkPalette.setColor(QPalette::Active, QPalette::WindowText, colour);
        linkPalette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        setPalette(linkPalette);
    }
    QLabel::showEvent(event);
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
