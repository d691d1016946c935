/*
 * Computes the colours and positions of a night picture and paints them into an image passed in by
 * the caller. Rows fill the background, the moon is an ellipse in the upper half, and strokes are
 * first drawn by lot as plain data and then painted. Choosing a stroke needs only a generator and
 * the width, so it touches no image.
 */
#include "SeaPicture.h"

#include <QPainter>
#include <QPen>

#include <cstdlib>

std::mt19937& SeaRandom() {
    static std::mt19937 random;
    return random;
}

int SeaRandomBetween(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Height 200 gives 199 / 2 + 1 = 100 rows; 201 gives 101.
int SeaHalfRows(int height) {
    return (height - 1) / 2 + 1;
}

// Row 100 gives (100, 100, 225). From row 116 on the blue part passes 255 and the mask wraps it
// round: 257 becomes 1.
QColor SkyRowColour(int row) {
    const int a = (row * row * row / 10000) & 0xFF;
    return QColor(a, a, (2 * row + 25) & 0xFF);
}

// Blue falls from 160 at the horizon to 0 at row 120; beyond that the value would be negative and
// the colour invalid.
QColor SeaRowColour(int rowBelowHorizon) {
    return QColor(0, 0, 160 - (4 * rowBelowHorizon) / 3);
}

namespace {

void FillRow(QImage& picture, int row, const QColor& colour) {
    if (row < 0 || row >= picture.height())
        return;
    const QRgb pixel = colour.rgb();
    for (int column = 0; column < picture.width(); ++column)
        picture.setPixel(column, row, pixel);
}

} // namespace

void DrawSkyRow(QImage& picture, int row) {
    FillRow(picture, row, SkyRowColour(row));
}

void DrawSeaRow(QImage& picture, int rowBelowHorizon) {
    // The sea starts on the last row of the sky, so the horizon row is drawn twice.
    FillRow(picture, (picture.height() - 1) / 2 + rowBelowHorizon, SeaRowColour(rowBelowHorizon));
}

void DrawMoon(QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(192, 192, 192), 1));
    painter.setBrush(Qt::white);
    // Bounded by (W div 2 - 4, H div 4 - 4) and (W div 2 + 4, H div 4 + 4), right and bottom edge outside.
    painter.drawEllipse(QRect(w / 2 - 4, h / 4 - 4, 8, 8));
}

// Width must be at least 2, or the range for X is empty. The product of two draws makes small
// depths more frequent than large ones, so strokes gather near the horizon.
SeaStroke NextSeaStroke(std::mt19937& random, int width) {
    SeaStroke stroke;
    // The draws are taken one by one, in this order, so that the sequence does not depend on the compiler.
    const int depthTens = SeaRandomBetween(random, 0, 9);
    const int depthFactor = SeaRandomBetween(random, 0, 10);
    const int depthRest = SeaRandomBetween(random, 0, 2);
    stroke.Depth = depthTens * depthFactor + depthRest;

    stroke.X = SeaRandomBetween(random, 0, width - 2);
    const int e = SeaRandomBetween(random, 5, 9);
    // Strokes grow with depth: e = 9 at depth 92 gives 828 / 30 + 1 = 28 columns.
    stroke.Length = e * stroke.Depth / 30 + 1;
    if (stroke.X + stroke.Length > width - 1)
        stroke.Length = width - 1 - stroke.X;

    bool bright = SeaRandomBetween(random, 1, 19) >= 18;
    if (!bright) {
        const bool reachesMiddle = stroke.X < width / 2 + 2 && stroke.X + stroke.Length > width / 2 - 2;
        // The draw stands left of &&, so it is taken for strokes off the middle too and the later
        // draws do not shift. Near the middle 15 of 19 values make the stroke bright.
        bright = SeaRandomBetween(random, 1, 19) >= 5 && reachesMiddle;
    }
    if (bright) {
        const int offMiddle = std::abs(width / 2 - (stroke.X + stroke.Length / 2));
        const int g = (255 - offMiddle * 5 / 3 - stroke.Depth) & 0xFF;
        stroke.Colour = QColor(g, g, g);
    } else {
        stroke.Colour = SeaRowColour(stroke.Depth);
    }
    stroke.PenWidth = stroke.Depth / 70 + 1;
    return stroke;
}

void DrawSeaStroke(QImage& picture, const SeaStroke& stroke) {
    const int y = picture.height() / 2 + stroke.Depth;
    QPainter painter(&picture);
    painter.setPen(QPen(stroke.Colour, stroke.PenWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(stroke.X, y, stroke.X + stroke.Length, y);
}
