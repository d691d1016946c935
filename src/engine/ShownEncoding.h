#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a file's bytes are to be read as text when it is shown: by its byte order mark, as UTF-8 when every
// byte sequence is valid UTF-8 and some is not ASCII, otherwise in the code page.
enum class ShownEncoding { CodePage, Utf8, Utf16LittleEndian, Utf16BigEndian };

ShownEncoding DetectShownEncoding(std::string_view contents);

// The bytes of one code unit (2 for UTF-16, else 1), so that a line ends only at a whole line feed.
int CodeUnitBytes(ShownEncoding encoding);

// Where the line that starts at `from` ends (after its line feed, or at the end of the contents).
std::size_t LineEnd(std::string_view contents, std::size_t from, ShownEncoding encoding);

// A piece of such text in UTF-8 (what the windows and the terminal take); what cannot be read becomes U+FFFD.
std::string TextToUtf8(std::string_view text, ShownEncoding encoding);
