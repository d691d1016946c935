#pragma once

#include <QColor>

#include <initializer_list>

// The least contrast at which text is read without effort: 4.5 to 1; for a line or a frame that
// is no text, 3 to 1.
inline constexpr double kReadableContrast = 4.5;
inline constexpr double kVisibleContrast = 3.0;

// The contrast of two colours, from 1 (the same light) to 21 (black on white), by their relative
// luminance in sRGB.
double ContrastRatio(const QColor& first, const QColor& second);

// The first candidate that reaches the readable contrast on the background; where none does, the
// candidate of the highest contrast. A designed colour goes first, the palette's own colours after it.
QColor ReadableOn(const QColor& background, std::initializer_list<QColor> candidates,
                  double leastContrast = kReadableContrast);

// A designed colour that carries a meaning by its hue (found text red, its replacement green): the
// colour itself where it is readable on the background, else the same hue made lighter on a dark
// background or darker on a light one until it is; an invalid colour where no shade of it is.
QColor SameHueReadableOn(const QColor& background, const QColor& designed);

class QWidget;
// The colour a widget is seen on: the background of the nearest of it and its parents that fills its
// background, or of its window.
QColor BackgroundBehind(const QWidget& widget);
