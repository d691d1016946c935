#pragma once

#include <cstddef>
#include <string_view>

// How many bytes the character of the code page (GB18030) at `at` takes: a lead byte 0x81..0xFE with a
// trail byte 0x40..0xFE (not 0x7F) is a two-byte character; a lead byte, a digit, a lead byte and a digit
// are a four-byte character; anything else is one byte. "*", "?" and "/" are never part of a longer one.
inline std::size_t CodePageCharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    if (!isLead(byte(0)) || at + 1 >= text.size())
        return 1;
    const unsigned char second = byte(1);
    if (second >= 0x40 && second <= 0xFE && second != 0x7F)
        return 2;
    if (isDigit(second) && at + 3 < text.size() && isLead(byte(2)) && isDigit(byte(3)))
        return 4;
    return 1;
}
