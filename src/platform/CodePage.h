#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every text of the core is a byte string in the system's code page (GB2312, as Windows code page 936).
// These are the only conversions to and from the UTF-8 that Linux names and Qt's Unicode texts use.

// UTF-8 to code page; a character the code page cannot hold becomes "?" (as Windows' byte-string calls do).
std::string ToCodePage(std::string_view utf8);

// UTF-8 to code page, or nothing when any character cannot be held (so that a window can refuse it).
std::optional<std::string> ToCodePageExact(std::string_view utf8);

// Code page to UTF-8; a byte sequence that is not valid in the code page becomes U+FFFD.
std::string ToUtf8(std::string_view codePage);
