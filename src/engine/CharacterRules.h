#pragma once

#include "common/CodePageCharacter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// How the bytes of a text form characters when it is matched: in the code page (GB18030, by the one
// rule of CodePageCharacterLength), or in UTF-8. A byte that begins no valid sequence is a character of its
// own, so every text falls into characters and matching never needs to refuse one.
enum class TextEncoding { CodePage, Utf8 };

// The length of the character that begins at `at` (a character boundary below `size`).
inline std::size_t CharacterLength(TextEncoding encoding, const unsigned char* data, std::size_t size,
                                   std::size_t at) {
    const unsigned char lead = data[at];
    if (lead < 0x80)
        return 1;
    const auto between = [&](std::size_t offset, unsigned char low, unsigned char high) {
        return at + offset < size && data[at + offset] >= low && data[at + offset] <= high;
    };
    if (encoding == TextEncoding::CodePage)
        return CodePageCharacterLength(std::string_view(reinterpret_cast<const char*>(data), size), at);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    for (std::size_t k = 1; k < length; ++k)
        if (!between(k, 0x80, 0xBF))
            return 1;
    return length;
}

// Whether a code-page byte always ends the character it belongs to, so that a character begins after
// it: everything but the digits and the lead range, which may stand inside a four-byte character.
constexpr bool EndsCodePageCharacter(unsigned char byte) {
    return !(byte >= 0x30 && byte <= 0x39) && !(byte >= 0x81 && byte <= 0xFE);
}

// Finds character boundaries in a buffer from any position. UTF-8 finds them from the few bytes around;
// the code page cannot (a trail byte may also be a lead byte), so it reads back to a byte after which a
// character must begin, or to the last boundary it found, and then forward. Asked for positions that
// do not go down, it reads every byte a bounded number of times.
class CharacterBounds {
public:
    CharacterBounds(TextEncoding encoding, const unsigned char* data, std::size_t size)
        : encoding_(encoding), data_(data), size_(size) {}

    // The first position of the character that holds the byte at `at` (below the size).
    std::size_t StartOf(std::size_t at);
    // The first character boundary at or after `at` (the size at most).
    std::size_t BoundaryFrom(std::size_t at) {
        if (at >= size_)
            return size_;
        const std::size_t start = StartOf(at);
        return start == at ? at : start + CharacterLength(encoding_, data_, size_, start);
    }
    // The start of the character before the one that the last StartOf gave, when that reading passed
    // it: set in `start` (so that the character before an occurrence found there costs nothing more).
    bool StartBefore(std::size_t end, std::size_t& start) const {
        if (end != lastStart_ || previousStart_ >= end)
            return false;
        start = previousStart_;
        return true;
    }
    // Tells that a character begins at `at`, so that later questions need not read back beyond it.
    void Know(std::size_t at) {
        if (at > known_)
            known_ = at;
    }
    // Tells that a character begins at `at` and that the bytes before it are not to be read (they may
    // have been written over); questions are then only about positions from `at` on.
    void Floor(std::size_t at) {
        floor_ = at;
        Know(at);
    }

private:
    TextEncoding encoding_;
    const unsigned char* data_;
    std::size_t size_;
    std::size_t known_ = 0;
    std::size_t floor_ = 0;
    std::size_t lastStart_ = static_cast<std::size_t>(-1);
    std::size_t previousStart_ = static_cast<std::size_t>(-1);
};

// The character's number in Unicode (the code page converted by the system), or -1 when it has none.
std::int32_t CodePointOf(TextEncoding encoding, std::string_view character);

// Word characters for word bounds at punctuation: the ASCII letters and digits, "_", and every
// character beyond ASCII that Unicode counts as a letter or a digit.
bool IsWordCharacter(std::int32_t codePoint);

// The same for one character of a text in that encoding.
bool IsWordCharacter(TextEncoding encoding, std::string_view character);
