#pragma once

#include <string>

// The text of an error box: the error's text followed by a full stop, unless it is empty or already
// ends in a full stop or in a character that sorts before it (a space, "!", ")", "-" and the like).
std::string WithFullStop(std::string text);
