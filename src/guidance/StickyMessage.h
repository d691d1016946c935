#pragma once

#include "StickyValueName.h"

#include <string>
#include <string_view>

class QWidget;

// The tip shown at the first activation of the main window after a start without arguments.
std::string StartupTipText();

// The owner's name is its object name; no owner is "NoForm".
StickyAnswer StickyMessageWanted(std::string_view message, const QWidget* owner);

// Shows the message in a TStickyForm, modally, unless it was silenced; silences it when the box was
// ticked as the dialog closed, however it closed.
void ShowStickyMessage(std::string_view message, QWidget* owner);
