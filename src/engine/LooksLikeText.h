#pragma once

#include "batch/BatchOptions.h"

#include <string_view>

// ControlBytes: a file looks like text when every byte is a tab, a line feed, a carriage return or 32 to
// 255; any other control byte makes it binary. NulOnly: only a NUL byte makes it binary, except in a file
// that starts with a UTF-16 byte order mark, where NUL bytes are half of every ASCII character and only a
// sequence that is not UTF-16 (an odd length, a lone surrogate) does. An empty file looks like text.
bool LooksLikeText(std::string_view contents, BinaryTestMode mode = BinaryTestMode::ControlBytes);
