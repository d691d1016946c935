/*
 * Builds the dialogs' font in pixels rather than points, matching their pixel-based geometry.
 */
#include "DesignedFont.h"

#include <QStringList>

QFont DesignedFont() {
    QFont font(QStringLiteral("宋体"));
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    return font;
}
