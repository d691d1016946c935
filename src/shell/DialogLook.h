#pragma once

#include <QSize>
#include <QWidget>

// The designs give a window's outer size; its border takes this much of that, the rest is client area.
constexpr int kBorderWidth = 8;
constexpr int kBorderHeight = 27;

inline QSize ClientSizeOf(int outerWidth, int outerHeight) {
    return {outerWidth - kBorderWidth, outerHeight - kBorderHeight};
}
inline int OuterWidth(const QWidget& window) {
    return window.width() + kBorderWidth;
}
inline int OuterHeight(const QWidget& window) {
    return window.height() + kBorderHeight;
}
