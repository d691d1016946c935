/*
 * Checks how many bytes the character at a position takes: 1, 2 or 4. A sequence that is broken or
 * cut short counts as a single byte.
 */
#include "common/CodePageCharacter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// How long a character of the code page is: the one rule that masks, patterns and matching read.
TEST(CodePageCharacterLength, ReadsOneTwoAndFourByteCharactersAndCutsNothingShort) {
    struct Case {
        const char* behaviour;
        // A std::string holds the nul byte of the last case, which a plain C string would lose.
        std::string text;
        std::size_t length;
    };
    // A digit as second byte calls for two more bytes, a lead byte and a digit: 81 30 81 30 gives
    // 4, but 81 30 41 30 gives 1 because 0x41 leads nothing. "\x81" "A" is split because the hex
    // escape would take the A as another digit.
    const Case cases[] = {
        {"ascii", "a", 1},
        {"two bytes with the lowest trail", "\x81\x40", 2},
        {"two bytes with the highest trail", "\xFE\xFE", 2},
        {"0x7F is no trail byte", "\x81\x7F", 1},
        {"0xFF is no trail byte", "\x81\xFF", 1},
        {"0x80 leads nothing", "\x80\x40", 1},
        {"0xFF leads nothing", "\xFF\x40", 1},
        {"four bytes", "\x81\x30\x81\x30", 4},
        {"four bytes of a character beyond the basic plane", "\x95\x32\x82\x36", 4},
        {"a lead byte at the end", "\xB0", 1},
        {"a lead byte and a digit cut short", "\x81\x30\x81", 1},
        {"a lead byte, a digit and no lead byte", "\x81\x30\x41\x30", 1},
        {"a trail byte that is an ascii letter",
         "\x81"
         "A",
         2},
        {"a nul byte after a lead byte", "\x81\0"s, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageCharacterLength(c.text, 0), c.length) << c.behaviour;
}

} // namespace
