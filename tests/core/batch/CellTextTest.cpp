/*
 * Checks the cell form of texts, in which tab, line feed, carriage return and opening brace are
 * written as tokens. One table is run in both directions, a second only through decoding, and a
 * last test sends every byte value through both functions.
 */
#include "batch/CellText.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct CellCase {
    const char* Name;
    std::string Text;
    std::string Cell;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw members, which hold control bytes.
    friend void PrintTo(const CellCase& c, std::ostream* out) { *out << c.Name; }
};

// Each text with its exact cell form; decoding the cell form must give the text back.
const CellCase kCellCases[] = {
    {"PlainTextStaysAsItIs", "abc 123", "abc 123"},
    {"TabLineFeedAndCarriageReturnBecomeTokens", "a\tb\nc\rd", "a{TAB}b{LF}c{CR}d"},
    {"LineBreakOfTheStringsDialogIsCrThenLf", "one\r\ntwo", "one{CR}{LF}two"},
    {"OpeningBraceIsWrittenAsToken", "{x}", "{{}x}"},
    {"ClosingBraceIsCopied", "}}", "}}"},
    {"TypedTokenComesBackAsTyped", "{TAB}", "{{}TAB}"},
    {"TypedEscapedBraceComesBackAsTyped", "{{}", "{{}{{}}"},
    {"LoneLineFeedAndLoneCarriageReturn", "\n\r", "{LF}{CR}"},
    {"OtherControlAndCodePageBytesAreCopied", "\x01\x7f"s + ToCodePage("啊") + '\0',
     "\x01\x7f"s + ToCodePage("啊") + '\0'},
    {"EmptyText", "", ""},
};

class CellTextRoundTrip : public testing::TestWithParam<CellCase> {};

// Comparing with the exact cell form matters: a round trip alone would also pass if both functions
// shared a wrong token.
TEST_P(CellTextRoundTrip, EncodesToTheCellFormAndDecodesBack) {
    const CellCase& c = GetParam();
    EXPECT_EQ(EncodeCellText(c.Text), c.Cell);
    EXPECT_EQ(DecodeCellText(c.Cell), c.Text);
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(CellText, CellTextRoundTrip, testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct DecodeCase {
    const char* Name;
    std::string Cell;
    std::string Text;

    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.Name; }
};

// Only the four tokens, spelt exactly, are read; everything else is copied byte for byte.
const DecodeCase kDecodeCases[] = {
    {"LowerCaseTokenIsCopied", "{tab}{lf}", "{tab}{lf}"},
    {"TokenCutShortAtTheEndIsCopied", "a{TA", "a{TA"},
    {"LoneOpeningBraceAtTheEndIsCopied", "a{", "a{"},
    {"ClosingBraceBetweenBracesIsCopied", "{}}", "{}}"},
    {"BraceBeforeTokenIsCopiedThenTokenRead", "{{TAB}", "{\t"},
    {"TokensDirectlyAfterEachOther", "{CR}{LF}{{}{TAB}", "\r\n{\t"},
    {"UnknownTokenIsCopied", "{SPACE}", "{SPACE}"},
};

class CellTextDecode : public testing::TestWithParam<DecodeCase> {};

// Encoding is left out because these cells need not come back: the text "{tab}" encodes to
// "{{}tab}". In "{{TAB}" the first brace starts no token and is copied, then "{TAB}" is read as a
// tab.
TEST_P(CellTextDecode, CopiesWhatIsNoToken) {
    EXPECT_EQ(DecodeCellText(GetParam().Cell), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(CellText, CellTextDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CellText, EveryByteSurvivesEncodingAndDecoding) {
    std::string allBytes;
    // An int counter, since an unsigned char would never reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte)
        allBytes += static_cast<char>(byte);
    // Texts that already look like tokens, and a lone brace followed by a zero byte, stand between
    // two runs of all the bytes.
    const std::string tricky = allBytes + "{TAB}{{}{LF}{CR}{" + allBytes;
    const std::string cell = EncodeCellText(tricky);
    // No raw tab or line break may be left in a cell.
    EXPECT_EQ(cell.find_first_of("\t\n\r"), std::string::npos);
    EXPECT_EQ(DecodeCellText(cell), tricky);
}

} // namespace
