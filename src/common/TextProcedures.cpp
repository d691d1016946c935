/*
 * Edits byte strings by building new results; the caller's view is never changed. The two deleting
 * procedures share one byte filter, and short inputs are cut before filtering, so bytes past the
 * 255th cannot move up into the result.
 */
#include "TextProcedures.h"

#include "ShortText.h"

#include <algorithm>
#include <utility>

namespace {

std::string WithoutByte(std::string_view text, char unwanted) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != unwanted)
            result += c;
    return result;
}

} // namespace

std::string RemoveSpaces(std::string_view text) {
    return WithoutByte(text, ' ');
}

std::string PrintableOnly(std::string_view text) {
    std::string result;
    for (char c : ShortInput(text)) {
        // Where char is signed, bytes from 128 on would compare as negative and be dropped without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 33 && byte <= 175)
            result += c;
    }
    return result;
}

std::string RemoveAmpersands(std::string_view text) {
    return WithoutByte(ShortInput(text), '&');
}

std::string ExtractField(std::string_view text, char separator, int n) {
    if (n < 0)
        return {};
    std::size_t start = 0;
    for (int skipped = 0; skipped < n; ++skipped) {
        const std::size_t next = text.find(separator, start);
        if (next == std::string_view::npos)
            return {};
        start = next + 1;
    }
    // For "a,,b" and n = 1, start and end are both 2, giving an empty field; for n = 2, start is 3
    // and the rest, "b", is taken.
    const std::size_t end = text.find(separator, start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string ZeroPad(long long number, int width) {
    // The magnitude is taken as unsigned so that the most negative number does not overflow.
    unsigned long long magnitude =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    std::string digits;
    // Digits are gathered lowest first, and the body runs once even for 0, giving "0".
    do {
        digits += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const std::size_t wanted =
        static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(kShortTextLength)));
    // The sign counts towards the width: -7 at width 3 gets one zero, making "70-", reversed to
    // "-07".
    const std::size_t sign = number < 0 ? 1 : 0;
    if (digits.size() + sign < wanted)
        digits.append(wanted - digits.size() - sign, '0');
    if (sign)
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return ShortResult(std::move(digits));
}
