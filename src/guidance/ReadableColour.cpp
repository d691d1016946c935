/*
 * Finds colours that stay legible on a background, all by one measure: the WCAG contrast ratio
 * over linearised sRGB. ReadableOn chooses among given colours, SameHueReadableOn shifts the
 * lightness of a single one, and BackgroundBehind supplies a widget's background to compare with.
 */
#include "ReadableColour.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    // Taking the larger over the smaller makes the order of the arguments irrelevant.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& background, std::initializer_list<QColor> candidates, double leastContrast) {
    QColor best;
    double bestContrast = 0;
    for (const QColor& candidate : candidates) {
        const double contrast = ContrastRatio(candidate, background);
        if (contrast >= leastContrast)
            return candidate;
        // Of equal contrasts the earlier candidate stays. An empty list returns an invalid colour.
        if (contrast > bestContrast) {
            best = candidate;
            bestContrast = contrast;
        }
    }
    return best;
}

QColor SameHueReadableOn(const QColor& background, const QColor& designed) {
    if (ContrastRatio(designed, background) >= kReadableContrast)
        return designed;
    // Lighter where white stands out more from the background than black does.
    const bool lighter = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
    const QColor hsl = designed.toHsl();
    constexpr double kStep = 0.02;
    // A grey has no hue, reported as -1, and starts from black instead of its own lightness. Small
    // steps that end at the first readable shade keep a coloured one close to the design.
    for (double lightness = hsl.hslHueF() < 0 ? 0 : hsl.lightnessF(); lightness >= 0 && lightness <= 1;
         lightness += lighter ? kStep : -kStep) {
        const QColor shade =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(lightness));
        if (ContrastRatio(shade, background) >= kReadableContrast)
            // Near black or white the hue is no longer seen.
            return lightness > 0.15 && lightness < 0.9 ? shade : QColor();
    }
    return QColor();
}

QColor BackgroundBehind(const QWidget& widget) {
    const QWidget* filled = &widget;
    // The climb ends at a window even if autoFillBackground is off there, so a colour from beyond
    // the widget's own window is not used.
    while (!filled->isWindow() && !filled->autoFillBackground() && filled->parentWidget())
        filled = filled->parentWidget();
    return filled->palette().color(filled->backgroundRole());
}
