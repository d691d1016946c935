#pragma once

class QApplication;

// A ring drawn around the control that has the keyboard focus, in every style: some styles draw no
// focus frame at all, others one so faint that a keyboard user loses the focus on a dark theme. The ring
// lies outside the control, over its window, takes no mouse input and never covers the control itself.
void InstallFocusRing(QApplication& application);

// The colour the ring is drawn in on a window of the given palette: its highlight colour where that
// stands out from the window colour (3:1), else its window text colour.
class QPalette;
class QColor;
QColor FocusRingColour(const QPalette& palette);
