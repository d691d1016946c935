/*
 * Sets up a font from an ordered list of families, sized in pixels rather than points.
 */
#include "DesignFont.h"

#include <QStringList>

QFont DesignFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
