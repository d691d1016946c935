/*
 * Turns raw file bytes into text that can be displayed. The encoding is detected from the contents
 * and then handed to the other functions, which keep no state: one finds where a line ends and one
 * converts a piece of bytes to UTF-8. Pieces of UTF-16 have to start on a code unit boundary,
 * because both walk the bytes two at a time from where they are told to start.
 */
#include "ShownEncoding.h"

#include "FileText.h"
#include "common/Utf8Character.h"
#include "platform/CodePage.h"

#include <cstring>

ShownEncoding DetectShownEncoding(std::string_view contents) {
    // The run's own rule, so that a file is shown in the encoding it is matched in.
    switch (RecogniseFileEncoding(contents)) {
    case FileEncodingKind::Utf8:
        return ShownEncoding::Utf8;
    case FileEncodingKind::Utf16LittleEndian:
        return ShownEncoding::Utf16LittleEndian;
    case FileEncodingKind::Utf16BigEndian:
        return ShownEncoding::Utf16BigEndian;
    case FileEncodingKind::CodePage:
        break;
    }
    return ShownEncoding::CodePage;
}

int CodeUnitBytes(ShownEncoding encoding) {
    return encoding == ShownEncoding::Utf16LittleEndian || encoding == ShownEncoding::Utf16BigEndian ? 2 : 1;
}

std::size_t LineEnd(std::string_view contents, std::size_t from, ShownEncoding encoding) {
    const std::size_t size = contents.size();
    if (CodeUnitBytes(encoding) == 1) {
        // `from` may equal the size, which finds nothing and returns the size, but must not exceed
        // it, or the unsigned length would wrap.
        const void* found = std::memchr(contents.data() + from, '\n', size - from);
        return found == nullptr
                   ? size
                   : static_cast<std::size_t>(static_cast<const char*>(found) - contents.data()) + 1;
    }
    const bool little = encoding == ShownEncoding::Utf16LittleEndian;
    // Looking at whole units keeps a 0A byte inside another character from ending the line: U+010A
    // is 0A 01 in little-endian order, so its high byte rules it out.
    for (std::size_t at = from; at + 1 < size; at += 2) {
        const char low = contents[at + (little ? 0 : 1)];
        const char high = contents[at + (little ? 1 : 0)];
        if (low == '\n' && high == '\0')
            return at + 2;
    }
    return size;
}

std::string TextToUtf8(std::string_view text, ShownEncoding encoding) {
    switch (encoding) {
    case ShownEncoding::Utf8:
        return std::string(text);
    case ShownEncoding::CodePage:
        return ToUtf8(text);
    case ShownEncoding::Utf16LittleEndian:
    case ShownEncoding::Utf16BigEndian:
        break;
    }
    const bool little = encoding == ShownEncoding::Utf16LittleEndian;
    std::string utf8;
    const auto unitAt = [&](std::size_t at) {
        // Without the unsigned casts a byte such as E9 could be sign-extended and spoil the upper
        // bits of the unit.
        const auto first = static_cast<unsigned char>(text[at]);
        const auto second = static_cast<unsigned char>(text[at + 1]);
        return static_cast<char32_t>(little ? first | second << 8 : second | first << 8);
    };
    const auto append = [&utf8](char32_t code) { AppendUtf8(utf8, code); };
    std::size_t at = 0;
    for (; at + 1 < text.size(); at += 2) {
        char32_t code = unitAt(at);
        // A high surrogate is joined only with a low one that is wholly present. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step skips the second unit.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < text.size()) {
            const char32_t low = unitAt(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        // A surrogate still here has no partner. Only that unit is replaced; the one after it is
        // read on its own in the next round.
        append(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    // One byte left over is half a unit.
    if (at < text.size())
        append(0xFFFD);
    return utf8;
}
