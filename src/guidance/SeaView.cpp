/*
 * Paints the stored picture unscaled at the top left, or white while it is null; SetPicture also
 * asks for a repaint.
 */
#include "SeaView.h"

#include <QPainter>

SeaView::SeaView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SeaView::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void SeaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, picture_);
}
