/*
 * Converts file contents to the text that pairs are matched in, and back again. Reading recognises
 * the encoding, strips a UTF-16 mark and turns the code units into UTF-8; writing uses the kind
 * noted then to restore mark, byte order and odd last byte. Code page and UTF-8 contents pass
 * through unchanged in both directions. The two UTF-16 converters must mirror each other, or bytes
 * outside the replacements would change.
 */
#include "FileText.h"

#include "common/Utf8Character.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

void AppendUtf8(std::string& out, std::uint32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // Reads two bytes, so the caller must have checked that at + 1 is inside the contents.
    const auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size());
    // Stops before an odd last byte, which ReadFileText keeps aside.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t value = unit(at);
        if (value >= 0xD800 && value <= 0xDBFF && at + 3 < bytes.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. The extra step of two skips the low half.
                AppendUtf8(text, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        AppendUtf8(text, value); // a lone surrogate too
    }
    return text;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes;
    // Enough for any text: one to three UTF-8 bytes become two bytes, and four become four.
    bytes.reserve(text.size() * 2);
    const auto put = [&](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(TextEncoding::Utf8, data, text.size(), at);
        std::uint32_t value = 0xFFFD; // a byte that begins no sequence, never made by reading
        if (length == 1 && data[at] < 0x80) {
            value = data[at];
        } else if (length > 1) {
            // The shift leaves the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F
            // for 3 and 0x07 for 4. For E4 B8 AD the value goes 0x4, 0x138, 0x4E2D.
            value = data[at] & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                value = (value << 6) | (data[at + k] & 0x3F);
        }
        // Values above 0xFFFF are split into a surrogate pair: 0x1F600 leaves 0xF600, whose upper
        // bits 0x3D and lower bits 0x200 give D83D DE00. A lone surrogate read earlier is below
        // this limit and goes out as the single unit it was.
        if (value >= 0x10000) {
            put(0xD800 + ((value - 0x10000) >> 10));
            put(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            put(value);
        }
        at += length;
    }
    return bytes;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        // Eight ASCII bytes at a time.
        if (at + 8 <= size) {
            // Copied instead of read through a cast pointer, since the position need not be
            // aligned for a 64-bit load.
            std::uint64_t word;
            std::memcpy(&word, data + at, 8);
            // The mask holds the top bit of each byte, so the test works in either machine byte
            // order. One non-ASCII byte sends the position to the character-by-character check
            // below.
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        const std::size_t length = ValidUtf8Length(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

FileEncodingKind RecogniseFileEncoding(std::string_view contents) {
    if (StartsWith(contents, kUtf16LittleEndianMark))
        return FileEncodingKind::Utf16LittleEndian;
    if (StartsWith(contents, kUtf16BigEndianMark))
        return FileEncodingKind::Utf16BigEndian;
    // A UTF-8 mark decides alone, even if invalid bytes follow. Empty contents count as valid and
    // so are UTF-8.
    if (StartsWith(contents, kUtf8Mark) || IsValidUtf8(contents))
        return FileEncodingKind::Utf8;
    return FileEncodingKind::CodePage;
}

FileText ReadFileText(std::string contents, bool recognise) {
    FileText text;
    text.Kind = recognise ? RecogniseFileEncoding(contents) : FileEncodingKind::CodePage;
    if (text.Kind == FileEncodingKind::Utf16LittleEndian || text.Kind == FileEncodingKind::Utf16BigEndian) {
        // The view points into contents, which therefore must not be moved from in this branch.
        const std::string_view units = std::string_view(contents).substr(2);
        text.Text = Utf16ToUtf8(units, text.Kind == FileEncodingKind::Utf16BigEndian);
        if (units.size() % 2 != 0)
            text.Trailing = units.substr(units.size() - 1);
    } else {
        text.Text = std::move(contents);
    }
    return text;
}

// A UTF-8 mark needs no step here because it was never taken out of the text.
std::string WriteFileText(FileText text) {
    if (text.Kind == FileEncodingKind::Utf16LittleEndian)
        return std::string(kUtf16LittleEndianMark) + Utf8ToUtf16(text.Text, false) + text.Trailing;
    if (text.Kind == FileEncodingKind::Utf16BigEndian)
        return std::string(kUtf16BigEndianMark) + Utf8ToUtf16(text.Text, true) + text.Trailing;
    // The explicit move is needed to avoid a copy, as a member of a parameter is not moved on
    // return by itself.
    return std::move(text.Text);
}
