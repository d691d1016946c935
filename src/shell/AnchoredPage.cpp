/*
 * Gives a control its designed geometry before registering it, since the layout takes the present
 * geometry as the design place, and applies the layout on each resize.
 */
#include "AnchoredPage.h"

#include <QResizeEvent>

AnchoredPage::AnchoredPage(QSize designedSize, QWidget* parent) : QWidget(parent), layout_(designedSize) {}

void AnchoredPage::Place(QWidget* control, QRect designed, int anchors) {
    control->setGeometry(designed);
    layout_.Add(control, anchors);
}

void AnchoredPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_.Apply(event->size());
    if (OnControlsPlaced)
        OnControlsPlaced();
}
