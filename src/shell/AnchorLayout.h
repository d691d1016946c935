#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// Edges of its parent that a control keeps its distance to when the parent is resized; a control
// anchored to both opposite edges stretches between them.
namespace AnchorEdge {
constexpr int Left = 1, Top = 2, Right = 4, Bottom = 8;
constexpr int LeftTop = Left | Top;
constexpr int LeftBottom = Left | Bottom;
constexpr int All = Left | Top | Right | Bottom;
} // namespace AnchorEdge

// Places controls laid out for a design size of their parent by their anchors.
class AnchorLayout {
public:
    explicit AnchorLayout(QSize designSize) : design_(designSize) {}

    // The control's present geometry is its place at the design size.
    void Add(QWidget* control, int anchors);
    void Apply(QSize size) const;

private:
    struct Item {
        QPointer<QWidget> Control;
        QRect Design;
        int Anchors;
    };
    QSize design_;
    std::vector<Item> items_;
};
