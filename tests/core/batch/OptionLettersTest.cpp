/*
 * Checks the text form of a pair's options, in which each option that is on appears as one
 * lower-case letter. The reading test takes its inputs from a table of hand-written texts. The
 * round trip goes through all 64 combinations of the six options and compares the writer both with
 * a fixed letter order and with the reader.
 */
#include "batch/OptionLetters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ReadCase {
    const char* Name;
    std::string Letters;
    PairOptions Options;

    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes
    // of the struct.
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.Name; }
};

// Options left out of a braced list are off, so {true, false, false} also demands that x, l and b
// stay off.
const ReadCase kReadCases[] = {
    {"EmptyTextSwitchesNothingOn", "", {false, false, false}},
    {"EachLetterAlone", "n", {false, true, false}},
    {"AllThreeLetters", "cnw", {true, true, true}},
    {"OrderDoesNotMatter", "wnc", {true, true, true}},
    {"UpperCaseLettersAreIgnored", "CNW", {false, false, false}},
    {"OtherBytesAroundTheLettersAreIgnored", " y-w,c;", {true, false, true}},
    {"RegularExpressionLetter", "xc", {true, false, false, true}},
    {"RepeatedLetterCountsOnce", "cc", {true, false, false}},
    {"LineBreakAndWordBoundLetters", "bl", {false, false, false, false, true, true}},
    {"UpperCaseLineBreakAndWordBoundLettersAreIgnored", "LB", {}},
};

class OptionLettersRead : public testing::TestWithParam<ReadCase> {};

TEST_P(OptionLettersRead, FindsEachLowerCaseLetterAnywhere) {
    EXPECT_EQ(ReadOptionLetters(GetParam().Letters), GetParam().Options);
}

// GoogleTest accepts only letters, digits and underscores in a generated test name, so each Name
// must be written without spaces.
INSTANTIATE_TEST_SUITE_P(OptionLetters, OptionLettersRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OptionLetters, WritesEveryCombinationInOneOrderAndReadsItBack) {
    const char* const order = "cnwxlb";
    // Bit i switches option i on and order[i] is its letter: bits = 5 sets the first and the third
    // option, so the expected text is "cw".
    for (int bits = 0; bits < 64; ++bits) {
        const PairOptions options{(bits & 1) != 0, (bits & 2) != 0,  (bits & 4) != 0,
                                  (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0};
        std::string expected;
        for (int letter = 0; letter < 6; ++letter)
            if (bits & (1 << letter))
                expected += order[letter];
        const std::string letters = WriteOptionLetters(options);
        EXPECT_EQ(letters, expected);
        EXPECT_EQ(ReadOptionLetters(letters), options);
    }
}

} // namespace
