#include "ShownEncoding.h"

#include "platform/CodePage.h"

#include <cstring>

namespace {

bool IsUtf8(std::string_view text, bool& anyWide) {
    anyWide = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        anyWide = true;
        int trail = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            trail = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            trail = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            trail = 3;
        else
            return false;
        if (i + static_cast<std::size_t>(trail) >= size)
            return false;
        for (int k = 1; k <= trail; ++k)
            if ((bytes[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(trail) + 1;
    }
    return true;
}

} // namespace

ShownEncoding DetectShownEncoding(std::string_view contents) {
    if (contents.starts_with("\xEF\xBB\xBF"))
        return ShownEncoding::Utf8;
    if (contents.starts_with("\xFF\xFE"))
        return ShownEncoding::Utf16LittleEndian;
    if (contents.starts_with("\xFE\xFF"))
        return ShownEncoding::Utf16BigEndian;
    bool anyWide = false;
    return IsUtf8(contents, anyWide) && anyWide ? ShownEncoding::Utf8 : ShownEncoding::CodePage;
}

int CodeUnitBytes(ShownEncoding encoding) {
    return encoding == ShownEncoding::Utf16LittleEndian || encoding == ShownEncoding::Utf16BigEndian ? 2 : 1;
}

std::size_t LineEnd(std::string_view contents, std::size_t from, ShownEncoding encoding) {
    const std::size_t size = contents.size();
    if (CodeUnitBytes(encoding) == 1) {
        const void* found = std::memchr(contents.data() + from, '\n', size - from);
        return found == nullptr
                   ? size
                   : static_cast<std::size_t>(static_cast<const char*>(found) - contents.data()) + 1;
    }
    const bool little = encoding == ShownEncoding::Utf16LittleEndian;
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
        const auto first = static_cast<unsigned char>(text[at]);
        const auto second = static_cast<unsigned char>(text[at + 1]);
        return static_cast<char32_t>(little ? first | second << 8 : second | first << 8);
    };
    const auto append = [&utf8](char32_t code) {
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | code >> 18);
            utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    std::size_t at = 0;
    for (; at + 1 < text.size(); at += 2) {
        char32_t code = unitAt(at);
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < text.size()) {
            const char32_t low = unitAt(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        append(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    if (at < text.size())
        append(0xFFFD);
    return utf8;
}
