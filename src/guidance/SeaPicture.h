#pragma once

#include <QColor>
#include <QImage>

#include <random>

// The moonlit sea of the About box: a sky and a sea drawn row by row, a moon, and strokes of light and
// dark that play on the water below the moon. W and H are the picture's width and height.

// The process-wide generator of the strokes. It is never seeded, so every start plays the same sequence.
std::mt19937& SeaRandom();

// A whole number from low to high inclusive, every one equally likely.
int SeaRandomBetween(std::mt19937& random, int low, int high);

// The rows that the sky takes, and the first row of the sea, (H - 1) div 2 + 1 of them.
int SeaHalfRows(int height);

QColor SkyRowColour(int row);
QColor SeaRowColour(int rowBelowHorizon);
void DrawSkyRow(QImage& picture, int row);
void DrawSeaRow(QImage& picture, int rowBelowHorizon);
void DrawMoon(QImage& picture);

struct SeaStroke {
    int Depth = 0;  // rows below the middle row, 0 to 92
    int X = 0;      // start column
    int Length = 0; // columns from X to the end point
    QColor Colour;
    int PenWidth = 1;
};

SeaStroke NextSeaStroke(std::mt19937& random, int width);
void DrawSeaStroke(QImage& picture, const SeaStroke& stroke);
