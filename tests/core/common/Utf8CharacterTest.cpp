/*
 * Checks the length of the valid UTF-8 character that starts at a position, 1 to 4 bytes, where 0
 * means that none starts there.
 */
#include "common/Utf8Character.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The one reading of a valid UTF-8 character that file encodings and disk names both use.
TEST(ValidUtf8Length, TakesValidCharactersOnlyAndNothingBeyondTheText) {
    struct Case {
        const char* behaviour;
        std::string text;
        // Start of the character: "ab\xE4\xB8" read at 2 has two of the three bytes it needs and
        // gives 0.
        std::size_t at;
        std::size_t length;
    };
    // Overlong forms, surrogates and values beyond U+10FFFF have well-shaped bytes and fail only
    // by their value: ED A0 80 would decode to U+D800.
    const Case cases[] = {
        {"ascii", "a", 0, 1},
        {"two bytes", "x\xC3\xA9", 1, 2},
        {"three bytes", "\xE4\xB8\xAD", 0, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0, 4},
        {"a lone continuation byte", "\x80", 0, 0},
        {"an overlong two-byte form", "\xC0\x80", 0, 0},
        {"an overlong three-byte form", "\xE0\x80\x80", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"a lead byte beyond F4", "\xF5\x80\x80\x80", 0, 0},
        {"cut short by the end of the text", "ab\xE4\xB8", 2, 0},
        {"a continuation byte missing",
         "\xE4"
         "a"
         "\xAD",
         0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidUtf8Length(c.text, c.at), c.length) << c.behaviour;
}

} // namespace
