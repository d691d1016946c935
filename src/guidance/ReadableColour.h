#pragma once

#include <QColor>

#include <initializer_list>

// The least contrast at which text is read without effort: 4.5 to 1.
inline constexpr double kReadableContrast = 4.5;

// The contrast of two colours, from 1 (the same light) to 21 (black on white), by their relative
// luminance in sRGB.
double ContrastRatio(const QColor& first, const QColor& second);

// The first candidate that reaches the readable contrast on the background; where none does, the
// candidate of the highest contrast. A designed colour goes first, the palette's own colours after it.
QColor ReadableOn(const QColor& background, std::initializer_list<QColor> candidates);
