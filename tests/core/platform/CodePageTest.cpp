#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, ChineseTextRoundTripsThroughTheCodePage) {
    const std::string bytes = ToCodePage("所有");
    EXPECT_EQ(bytes, "\xCB\xF9\xD3\xD0");
    EXPECT_EQ(ToUtf8(bytes), "所有");
}

TEST(CodePage, AsciiPassesUnchanged) {
    EXPECT_EQ(ToCodePage("C:/a b.txt"), "C:/a b.txt");
    EXPECT_EQ(ToUtf8("plain"), "plain");
}

TEST(CodePage, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
    EXPECT_EQ(ToCodePage("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_EQ(ToCodePage("a\xFF" "b"), "a?b");
    EXPECT_FALSE(ToCodePageExact("a\xF0\x9F\x98\x80").has_value());
    EXPECT_EQ(ToCodePageExact("所有"), ToCodePage("所有"));
}

TEST(CodePage, InvalidCodePageBytesBecomeReplacementCharacters) {
    EXPECT_EQ(ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ToUtf8("a\xCB"), "a\xEF\xBF\xBD");
}

} // namespace
