#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A UTF-16 text (starting with its byte order mark) as UTF-8 without the mark; nothing when it is not
// UTF-16 (an odd length, a lone surrogate).
std::optional<std::string> Utf16ToUtf8(std::string_view utf16, bool littleEndian);

// Valid UTF-8 as UTF-16 in the given byte order, with the byte order mark in front.
std::string Utf8ToUtf16(std::string_view utf8, bool littleEndian);
