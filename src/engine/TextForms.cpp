/*
 * Converts whole texts between UTF-16 and UTF-8, with the byte order mark dropped in one direction
 * and written in the other. The way to UTF-8 checks surrogates and gives up on the first bad one,
 * while the way back relies on its input being valid.
 */
#include "TextForms.h"

#include "common/Utf8Character.h"

std::optional<std::string> Utf16ToUtf8(std::string_view utf16, bool littleEndian) {
    // The mark is stepped over below without being looked at, so the byte order rests on the
    // caller's flag alone. A text of just the mark gives an empty string, not a failure.
    if (utf16.size() % 2 != 0 || utf16.size() < 2)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf16.data());
    const auto unitAt = [&](std::size_t k) -> unsigned {
        return littleEndian ? bytes[k] | bytes[k + 1] << 8 : bytes[k] << 8 | bytes[k + 1];
    };
    std::string utf8;
    utf8.reserve(utf16.size());
    for (std::size_t k = 2; k < utf16.size(); k += 2) {
        unsigned code = unitAt(k);
        // Pairs are consumed together further down, so a low surrogate met here has no high one
        // before it.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // The size is even, so when the next unit's first byte is inside the text its second
            // is too.
            if (k + 2 >= utf16.size())
                return std::nullopt;
            const unsigned low = unitAt(k + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            k += 2;
        }
        AppendUtf8(utf8, code);
    }
    return utf8;
}

std::string Utf8ToUtf16(std::string_view utf8, bool littleEndian) {
    std::string utf16;
    // An upper bound: one UTF-8 byte yields at most two UTF-16 bytes (ASCII), and the mark adds
    // two.
    utf16.reserve(utf8.size() * 2 + 2);
    const auto put = [&](unsigned unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        utf16 += littleEndian ? low : high;
        utf16 += littleEndian ? high : low;
    };
    put(0xFEFF);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char lead = bytes[k];
        unsigned code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0)
            code = lead & 0x07, length = 4;
        else if (lead >= 0xE0)
            code = lead & 0x0F, length = 3;
        else if (lead >= 0xC0)
            code = lead & 0x1F, length = 2;
        // Each following byte adds six bits: E4 BD A0 starts as 4, becomes 0x13D and then 0x4F60.
        // The bound on k + j stops the read at the end of the text.
        for (std::size_t j = 1; j < length && k + j < utf8.size(); ++j)
            code = code << 6 | (bytes[k + j] & 0x3F);
        k += length;
        if (code >= 0x10000) {
            // Splits the value into two ten-bit halves: 0x1F600 leaves 0xF600, which gives D83D
            // and DE00.
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return utf16;
}
