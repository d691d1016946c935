/*
 * Checks helpers that strip characters from a text, upper-case it, take one field out of it, or
 * pad a number with zeros. They work on code-page bytes, where a Chinese character takes two.
 * RemoveSpaces and ExtractField accept long texts, while the others are limited to 255 bytes; the
 * long inputs below pin down which is which.
 */
#include "common/TextProcedures.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RemoveSpaces, DeletesSpacesBeforeBetweenAndAfterButNothingElse) {
    EXPECT_EQ(RemoveSpaces("  a  b  "), "ab");
    EXPECT_EQ(RemoveSpaces("a\tb\n"), "a\tb\n");
    // The space sits between two-byte characters. Byte 32 is never part of such a character, so
    // deleting it cannot split one.
    EXPECT_EQ(RemoveSpaces(ToCodePage("所 有")), ToCodePage("所有"));
    EXPECT_EQ(RemoveSpaces(""), "");
}

TEST(RemoveSpaces, IsNotCutToShortLength) {
    EXPECT_EQ(RemoveSpaces(std::string(300, 'x') + " "), std::string(300, 'x'));
}

// Bytes are judged one at a time without regard to characters, so one half of a two-byte character
// may stay while the other goes.
TEST(PrintableOnly, KeepsBytes33To175InOrder) {
    // Octal escapes: bytes 127, 128 and 175 are kept, 176 and 255 dropped.
    EXPECT_EQ(PrintableOnly(" a!\t~\177\200\257\260\377b"), "a!~\177\200\257b");
    EXPECT_EQ(PrintableOnly(""), "");
}

TEST(PrintableOnly, OfChineseKeepsOnlyTheirBytesFrom161To175) {
    // 不再显示: B2 BB D4 D9 CF D4 CA BE, none of them 161..175; 啊 is B0 A1, 艾 is B0 AC.
    EXPECT_EQ(PrintableOnly(ToCodePage("不再显示")), "");
    // The lead byte B0 is 176 and goes, while the trail bytes A1 (161) and AC (172) stay, so what
    // is left no longer spells the original text.
    EXPECT_EQ(PrintableOnly(ToCodePage("啊艾")), "\xA1\xAC");
}

TEST(PrintableOnly, CutsItsInputTo255Bytes) {
    // The cut comes before the filter: the "a" is byte 256 and is lost, although all 255 spaces
    // before it are dropped as well.
    EXPECT_EQ(PrintableOnly(std::string(255, ' ') + "a"), "");
    EXPECT_EQ(PrintableOnly(std::string(300, 'a')), std::string(255, 'a'));
}

TEST(RemoveAmpersands, DeletesEveryAmpersand) {
    // A doubled ampersand is no escape for a literal one here; both are deleted.
    EXPECT_EQ(RemoveAmpersands("&1 a&&b&"), "1 ab");
    EXPECT_EQ(RemoveAmpersands(ToCodePage("文件(&F)")), ToCodePage("文件(F)"));
    // The cut leaves 254 letters and one ampersand, which is then deleted; "bc" is already gone
    // and does not move up into the free place.
    EXPECT_EQ(RemoveAmpersands(std::string(254, 'a') + "&&bc"), std::string(254, 'a'));
}

TEST(UpperCaseText, UpperCasesAsciiAndTheLettersOfTheCodePage) {
    const struct {
        const char* behaviour;
        // An octal escape ends after three digits, so the letters in "\201ab" stay separate; a hex
        // escape would read a and b as further digits.
        std::string text;
        std::string expected;
    } rows[] = {
        {"ASCII letters", "/checkInternet -f", "/CHECKINTERNET -F"},
        {"digits and signs stay", "a1_[z]{", "A1_[Z]{"},
        {"full-width Latin letters", ToCodePage("ａｂｚＡ"), ToCodePage("ＡＢＺＡ")},
        {"Greek letters", ToCodePage("αβω"), ToCodePage("ΑΒΩ")},
        {"Cyrillic letters, yo included", ToCodePage("аёя"), ToCodePage("АЁЯ")},
        {"Chinese characters stay", ToCodePage("所有a"), ToCodePage("所有A")},
        {"full-width digits stay", ToCodePage("０９"), ToCodePage("０９")},
        // In code page 936 a trail byte may be an ASCII letter: bytes 129 and 97 are one character.
        {"a trail byte that looks like a letter stays", "\201ab", "\201aB"},
        {"a lead byte at the very end stays", "a\xA3", "A\xA3"},
        {"high bytes that are no lead byte stay", "\200a\377", "\200A\377"},
        {"empty text", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(UpperCaseText(row.text), row.expected);
    }
}

TEST(UpperCaseText, CutsTo255Bytes) {
    EXPECT_EQ(UpperCaseText(std::string(300, 'q')), std::string(255, 'Q'));
}

// Fields count from 0, and a text with n separators has n + 1 of them: "a\t\tb" holds "a", "" and
// "b". An empty field and a field number out of range both give "", so a caller cannot tell them
// apart.
TEST(ExtractField, CutsTheTextAtTheSeparator) {
    const struct {
        const char* behaviour;
        std::string text;
        char separator;
        int n;
        std::string expected;
    } rows[] = {
        {"no separator: field 0 is the whole text", "abc", '\t', 0, "abc"},
        {"no separator: field 1 is empty", "abc", '\t', 1, ""},
        {"first field", "a\t\tb", '\t', 0, "a"},
        {"two separators in a row give an empty field", "a\t\tb", '\t', 1, ""},
        {"last field runs to the end", "a\t\tb", '\t', 2, "b"},
        {"beyond the last field", "a\t\tb", '\t', 3, ""},
        {"separator at the end gives an empty field behind it", "a\t", '\t', 1, ""},
        {"separator at the start gives an empty first field", "\ta", '\t', 0, ""},
        {"path and date of a recent-files line", "/home/u/a.ini\t2004-01-05", '\t', 1, "2004-01-05"},
        {"another separator", "x,y,z", ',', 1, "y"},
        {"empty text", "", '\t', 0, ""},
        {"negative field number", "a\tb", '\t', -1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(ExtractField(row.text, row.separator, row.n), row.expected);
    }
}

TEST(ExtractField, IsNotCutToShortLength) {
    const std::string longField(400, 'x');
    EXPECT_EQ(ExtractField("a\t" + longField + "\tb", '\t', 1), longField);
}

// The width is a minimum and counts the sign: -7 at width 3 has room for one zero and becomes
// "-07". A width of zero or less adds nothing.
TEST(ZeroPad, PadsToTheWidthAndNeverShortens) {
    const struct {
        const char* behaviour;
        // The smallest value is written as a subtraction because its positive counterpart does not
        // fit in a long long; for the same reason ZeroPad cannot simply negate it to get the
        // digits.
        long long number;
        int width;
        std::string expected;
    } rows[] = {
        {"one digit to three", 7, 3, "007"},
        {"exactly the width", 123, 3, "123"},
        {"longer than the width is left alone", 1234, 3, "1234"},
        {"zero", 0, 3, "000"},
        {"width zero", 5, 0, "5"},
        {"negative width", 5, -2, "5"},
        {"negative number keeps its sign first", -7, 3, "-07"},
        {"largest number", 9223372036854775807LL, 1, "9223372036854775807"},
        {"smallest number", -9223372036854775807LL - 1, 1, "-9223372036854775808"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(ZeroPad(row.number, row.width), row.expected);
    }
}

TEST(ZeroPad, ResultIsCutTo255Bytes) {
    // Full padding would be 999 zeros and the 1. The limit takes away zeros, not the digit at the
    // end.
    EXPECT_EQ(ZeroPad(1, 1000), std::string(254, '0') + "1");
}

} // namespace
