#pragma once

#include <QFont>

// The font the guidance windows were designed with ("宋体" at 12 pixels), falling back to the CJK
// font that Linux machines carry.
QFont DesignFont(int pixelSize = 12, bool bold = false);
