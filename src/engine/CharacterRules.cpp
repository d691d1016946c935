/*
 * Finds where characters begin in GB18030 or UTF-8 bytes, and tells whether a character counts as
 * part of a word. StartOf steps back to a place where the boundary is certain and, in the code
 * page, reads forward again, keeping what it found for the next question. The word test turns
 * bytes into a code point through CodePointOf and asks the C library about those beyond ASCII;
 * bytes without a code point are never word characters.
 */
#include "CharacterRules.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <vector>

std::size_t CharacterBounds::StartOf(std::size_t at) {
    if (encoding_ == TextEncoding::Utf8) {
        // A character is never longer than four bytes: the nearest byte before that is no continuation
        // byte begins the one that may hold `at`.
        for (std::size_t back = 0; back < 4 && back <= at - floor_; ++back) {
            const std::size_t start = at - back;
            // A byte that the sequence before it does not reach stands alone: in E4 BD A0 position
            // 2 belongs to the character at 0, while in 41 80 position 1 is its own start.
            if ((data_[start] & 0xC0) != 0x80)
                return start + CharacterLength(encoding_, data_, size_, start) > at ? start : at;
        }
        return at;
    }
    std::size_t from = at;
    const std::size_t floor = known_ <= at ? known_ : floor_;
    while (from > floor && !EndsCodePageCharacter(data_[from - 1]))
        --from;
    std::size_t start = from;
    std::size_t previous = static_cast<std::size_t>(-1);
    // Asked for 2 in B0 A1 B0 A1 with no later boundary known, the reading starts at 0, passes the
    // pair there and gives 2, with 0 as the previous start.
    while (true) {
        const std::size_t next = start + CharacterLength(encoding_, data_, size_, start);
        if (next > at)
            break;
        previous = start;
        start = next;
    }
    Know(start);
    lastStart_ = start;
    previousStart_ = previous;
    return start;
}

namespace {

std::int32_t Utf8CodePoint(std::string_view character) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(character.data());
    if (character.size() == 1)
        return bytes[0] < 0x80 ? bytes[0] : -1;
    // The mask leaves the value bits of the lead byte, 0x0F for three bytes: E4 BD A0 becomes
    // 0x4F60.
    std::int32_t value = bytes[0] & (0x7F >> character.size());
    for (std::size_t k = 1; k < character.size(); ++k)
        value = (value << 6) | (bytes[k] & 0x3F);
    return value;
}

// One conversion handle for the thread, opened on first use.
std::int32_t CodePageCodePoint(std::string_view character) {
    thread_local iconv_t handle = iconv_open("UTF-32LE", "GB18030");
    if (handle == reinterpret_cast<iconv_t>(-1))
        return -1;
    char in[4];
    std::memcpy(in, character.data(), character.size());
    unsigned char out[8];
    char* inAt = in;
    std::size_t inLeft = character.size();
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    // Clears any state that an earlier, failed conversion left in the handle.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    // Exactly one code point, four bytes of UTF-32, must come out; anything else counts as none.
    if (iconv(handle, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
        return -1;
    return static_cast<std::int32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

} // namespace

std::int32_t CodePointOf(TextEncoding encoding, std::string_view character) {
    // Longer input would not fit the four-byte buffer of CodePageCodePoint.
    if (character.empty() || character.size() > 4)
        return -1;
    if (static_cast<unsigned char>(character[0]) < 0x80)
        return static_cast<unsigned char>(character[0]);
    return encoding == TextEncoding::Utf8 ? Utf8CodePoint(character) : CodePageCodePoint(character);
}

bool IsWordCharacter(std::int32_t codePoint) {
    if (codePoint < 0)
        return false;
    if (codePoint < 0x80) {
        const char c = static_cast<char>(codePoint);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    // The classes of the C library's built-in UTF-8 locale, whatever locale the program runs in.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Without that locale no character beyond ASCII is a word character.
    return unicode != static_cast<locale_t>(nullptr) && iswalnum_l(static_cast<wint_t>(codePoint), unicode);
}

bool IsWordCharacter(TextEncoding encoding, std::string_view character) {
    if (encoding == TextEncoding::CodePage && character.size() == 2) {
        // Two-byte characters are met again and again: each is converted once per thread.
        thread_local std::vector<signed char> known;
        if (known.empty())
            known.assign(1 << 16, -1);
        // The two bytes form an index below 65536, B0 A1 giving 0xB0A1. An entry is -1 until first
        // asked for, then 0 or 1.
        const std::size_t index =
            static_cast<unsigned char>(character[0]) << 8 | static_cast<unsigned char>(character[1]);
        if (known[index] < 0)
            known[index] = IsWordCharacter(CodePointOf(encoding, character)) ? 1 : 0;
        return known[index] == 1;
    }
    return IsWordCharacter(CodePointOf(encoding, character));
}
