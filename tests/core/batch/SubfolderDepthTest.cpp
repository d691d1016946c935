/*
 * Checks the conversion between a subfolder depth and the Chinese text that stands for it, in both
 * directions. The expected texts are turned from UTF-8 literals into code-page bytes first,
 * because the match is made byte for byte.
 */
#include "batch/SubfolderDepth.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

// A text that is not exactly one of the three gives None, so None is the answer both for its own
// text and for unknown input.
TEST(SubfolderDepth, TextReadsBackOnlyWhenItMatchesExactly) {
    const struct {
        const char* behaviour;
        std::string text;
        SubfolderDepth expected;
    } cases[] = {
        {"none text", ToCodePage("无"), SubfolderDepth::None},
        {"first level text", ToCodePage("第一层"), SubfolderDepth::FirstLevel},
        {"all text", ToCodePage("所有"), SubfolderDepth::All},
        {"empty cell", "", SubfolderDepth::None},
        {"trailing blank", ToCodePage("所有 "), SubfolderDepth::None},
        {"text repeated", ToCodePage("第一层第一层"), SubfolderDepth::None},
        {"text cut short", ToCodePage("第一"), SubfolderDepth::None},
        {"same text in UTF-8", "所有", SubfolderDepth::None},
        {"other text", "All", SubfolderDepth::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubfolderDepthFromText(c.text), c.expected) << c.behaviour;
}

TEST(SubfolderDepth, EachDepthIsWrittenAsItsCodePageText) {
    EXPECT_EQ(SubfolderDepthText(SubfolderDepth::None), ToCodePage("无"));
    EXPECT_EQ(SubfolderDepthText(SubfolderDepth::FirstLevel), ToCodePage("第一层"));
    EXPECT_EQ(SubfolderDepthText(SubfolderDepth::All), ToCodePage("所有"));
    // For None the round trip proves little, since unknown text reads as None too; the comparisons
    // above pin the exact bytes.
    for (const SubfolderDepth depth : {SubfolderDepth::None, SubfolderDepth::FirstLevel, SubfolderDepth::All})
        EXPECT_EQ(SubfolderDepthFromText(SubfolderDepthText(depth)), depth);
}

} // namespace
