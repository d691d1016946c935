#pragma once

#include <QPalette>
#include <QString>

// A page's style sheet made readable on the palette it is shown with: each text colour is kept, or
// shaded in its hue, or else replaced by the palette's text colour, until it reaches 4.5:1 on the
// palette's base; each background that the palette's text would not be readable on gives way to the
// palette's alternate base; links too, where the palette's link colour is not readable on its base. On a
// light palette a page of dark texts on light backgrounds stays as it is.
QString ReadableStyleSheet(const QString& styleSheet, const QPalette& palette);
