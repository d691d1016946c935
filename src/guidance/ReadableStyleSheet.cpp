/*
 * Rewrites the colour values of a style sheet in one pass from left to right and copies everything
 * between them unchanged. Text colours are measured against the palette's base and backgrounds
 * against its text colour. A rule for links goes at the very end, and only when it is needed.
 */
#include "ReadableStyleSheet.h"

#include "ReadableColour.h"

#include <QRegularExpression>

QString ReadableStyleSheet(const QString& styleSheet, const QPalette& palette) {
    // The leading group keeps the tail of a longer name, such as border-color, from matching as
    // color.
    static const QRegularExpression colourValue(
        QStringLiteral(R"((^|[;{\s])(background-color|color)\s*:\s*(#[0-9A-Fa-f]{3,6}|[A-Za-z]+))"));
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QString result;
    qsizetype copied = 0;
    for (auto it = colourValue.globalMatch(styleSheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QColor value(match.captured(3));
        // A word that is no colour, such as inherit, leaves copied where it is, so the next copy
        // takes it along as it stands.
        if (!value.isValid())
            continue;
        QColor readable;
        if (match.captured(2) == QLatin1String("color")) {
            readable = SameHueReadableOn(base, value);
            if (!readable.isValid())
                readable = text;
        } else {
            readable = ContrastRatio(text, value) >= kReadableContrast
                           ? value
                           : palette.color(QPalette::AlternateBase);
        }
        result += styleSheet.mid(copied, match.capturedStart(3) - copied) + readable.name();
        copied = match.capturedEnd(3);
    }
    result += styleSheet.mid(copied);
    // Links take the palette's link colour, which a dark theme does not always make readable on its base.
    const QColor link = palette.color(QPalette::Link);
    if (ContrastRatio(link, base) < kReadableContrast) {
        QColor readable = SameHueReadableOn(base, link);
        if (!readable.isValid())
            readable = text;
        result += QStringLiteral("\na { color: %1; }\n").arg(readable.name());
    }
    return result;
}
