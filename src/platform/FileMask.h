#pragma once

#include <string_view>

// "*" any run of characters, "?" any one character (a two- or four-byte character of the code page, and
// an escaped name byte, count as one), letter case ignored for ASCII letters. As the system's directory
// search does, a final ".*" also matches where no dot follows: "*.*" matches every name. Time grows with
// the product of the lengths.
bool MatchesMask(std::string_view name, std::string_view mask);
