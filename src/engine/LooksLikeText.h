#pragma once

#include <string_view>

// A file looks like text when every byte is a tab, a line feed, a carriage return or 32 to 255;
// any other control byte makes it binary. An empty file looks like text.
bool LooksLikeText(std::string_view contents);
