#pragma once

#include "AnchorLayout.h"

#include <QRect>
#include <QWidget>

#include <functional>

// A page of the main window whose controls stand at their designed places on a page of the designed
// size and follow their anchors (AnchorEdge) when the page has another size.
class AnchoredPage : public QWidget {
public:
    explicit AnchoredPage(QSize designedSize, QWidget* parent = nullptr);

    void Place(QWidget* control, QRect designed, int anchors = AnchorEdge::LeftTop);

    // Run after the controls were placed anew, so that what depends on their sizes can follow.
    std::function<void()> OnControlsPlaced;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AnchorLayout layout_;
};
