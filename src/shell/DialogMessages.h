#pragma once

#include <string>

// The refusal of a typed text that the code page cannot hold, naming the field it was typed into.
// Both texts are in the code page.
std::string NotInCodePageMessage(const std::string& field);
