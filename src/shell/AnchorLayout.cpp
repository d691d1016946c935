/*
 * Computes each control's rectangle from its design rectangle, not from its present one, so
 * repeated resizing cannot add up errors.
 */
#include "AnchorLayout.h"

void AnchorLayout::Add(QWidget* control, int anchors) {
    items_.push_back({control, control->geometry(), anchors});
}

void AnchorLayout::Apply(QSize size) const {
    // With a design width of 400 and a new width of 450, dw is 50: left and right anchors widen a
    // control by 50, right alone moves it by 50, and left or neither leaves it in place.
    const int dw = size.width() - design_.width();
    const int dh = size.height() - design_.height();
    for (const Item& item : items_) {
        if (!item.Control)
            continue;
        QRect r = item.Design;
        const bool left = item.Anchors & AnchorEdge::Left, right = item.Anchors & AnchorEdge::Right;
        const bool top = item.Anchors & AnchorEdge::Top, bottom = item.Anchors & AnchorEdge::Bottom;
        if (left && right)
            r.setWidth(r.width() + dw);
        else if (right)
            r.translate(dw, 0);
        if (top && bottom)
            r.setHeight(r.height() + dh);
        else if (bottom)
            r.translate(0, dh);
        item.Control->setGeometry(r);
    }
}
