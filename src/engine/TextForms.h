#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How many bytes the code-page character that starts at `position` takes: 1 for ASCII and for a byte that
// leads nothing valid, 2 for a lead byte (0x81 to 0xFE) and its trail, 4 for a four-byte sequence of
// GB18030 (which holds every two-byte character of GB2312 as GB2312 does).
inline std::size_t CodePageCharacterLength(const unsigned char* data, std::size_t size,
                                           std::size_t position) {
    const unsigned char lead = data[position];
    if (lead < 0x81 || lead == 0xFF || position + 1 >= size)
        return 1;
    const unsigned char second = data[position + 1];
    if (second >= 0x30 && second <= 0x39) {
        const bool four = position + 3 < size && data[position + 2] >= 0x81 && data[position + 2] <= 0xFE &&
                          data[position + 3] >= 0x30 && data[position + 3] <= 0x39;
        return four ? 4 : 1;
    }
    return (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE) ? 2 : 1;
}

// A UTF-16 text (starting with its byte order mark) as UTF-8 without the mark; nothing when it is not
// UTF-16 (an odd length, a lone surrogate).
std::optional<std::string> Utf16ToUtf8(std::string_view utf16, bool littleEndian);

// Valid UTF-8 as UTF-16 in the given byte order, with the byte order mark in front.
std::string Utf8ToUtf16(std::string_view utf8, bool littleEndian);
