#include "FileMask.h"

#include "common/AsciiCase.h"

#include "common/CodePageCharacter.h"

namespace {

size_t CharacterLength(std::string_view text, size_t at) {
    return CodePageCharacterLength(text, at);
}

char FoldAscii(char c) {
    return AsciiLower(c);
}

// Letter case is folded for single-byte ASCII letters only: a trail byte that looks like a letter is
// part of a longer character and compared exactly.
bool SameCharacter(std::string_view name, size_t at, size_t length, std::string_view mask, size_t maskAt,
                   size_t maskLength) {
    if (length != maskLength)
        return false;
    if (length == 1)
        return FoldAscii(name[at]) == FoldAscii(mask[maskAt]);
    return name.substr(at, length) == mask.substr(maskAt, maskLength);
}

// Greedy matching that goes back only to the last star: time grows with the product of the lengths,
// never exponentially, whatever the stars.
bool MatchesPattern(std::string_view name, std::string_view mask) {
    size_t at = 0;
    size_t maskAt = 0;
    size_t starMaskAt = std::string_view::npos;
    size_t starNameAt = 0;
    while (at < name.size()) {
        const size_t length = CharacterLength(name, at);
        if (maskAt < mask.size() && mask[maskAt] == '*') {
            starMaskAt = maskAt++;
            starNameAt = at;
            continue;
        }
        if (maskAt < mask.size()) {
            const size_t maskLength = CharacterLength(mask, maskAt);
            if ((maskLength == 1 && mask[maskAt] == '?') ||
                SameCharacter(name, at, length, mask, maskAt, maskLength)) {
                at += length;
                maskAt += maskLength;
                continue;
            }
        }
        if (starMaskAt == std::string_view::npos)
            return false;
        maskAt = starMaskAt + 1;
        starNameAt += CharacterLength(name, starNameAt);
        at = starNameAt;
    }
    while (maskAt < mask.size() && mask[maskAt] == '*')
        ++maskAt;
    return maskAt == mask.size();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    if (MatchesPattern(name, mask))
        return true;
    // As the system's directory search does, a final ".*" also matches a name without any dot after
    // that point: "*.*" matches every name, "readme.*" matches "readme".
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return MatchesPattern(name, mask.substr(0, mask.size() - 2));
    return false;
}
