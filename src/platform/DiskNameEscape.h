#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A name on disk need not be UTF-8 (an archive from another system leaves its bytes as they were). Such a
// byte is carried through the core as four bytes of the code page's four-byte form that the code page
// leaves unassigned, 0x84 0x39 then two bytes counting the byte from 0x80: no character converts to
// them, so no real name produces them, and the path converts back to the very bytes on disk. In the
// code page's own structure an escape is one character, which a "?" of a mask matches.

inline constexpr std::size_t kEscapeLength = 4;

inline std::string EscapeDiskByte(unsigned char byte) {
    const unsigned offset = byte - 0x80u;
    return {'\x84', '\x39', static_cast<char>(0x81 + offset / 10), static_cast<char>(0x30 + offset % 10)};
}

// The disk byte that an escape at the start of the text stands for, if one stands there.
inline std::optional<unsigned char> EscapedDiskByte(std::string_view text) {
    if (text.size() < kEscapeLength || text[0] != '\x84' || text[1] != '\x39')
        return std::nullopt;
    const auto high = static_cast<unsigned char>(text[2]);
    const auto low = static_cast<unsigned char>(text[3]);
    if (high < 0x81 || high > 0x8D || low < 0x30 || low > 0x39)
        return std::nullopt;
    const unsigned offset = (high - 0x81u) * 10 + (low - 0x30u);
    if (offset > 0x7F)
        return std::nullopt;
    return static_cast<unsigned char>(0x80 + offset);
}
