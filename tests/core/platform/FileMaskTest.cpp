/*
 * Checks MatchesMask with a table of names and masks, then with a mask made to be slow. The mask
 * must cover the whole name, and both are read as code-page text, character by character, so a
 * two-byte character counts as one and its trail byte is never taken for a letter.
 */
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

namespace {

// Name and mask are code-page bytes, which is why the Chinese entries go through ToCodePage first.
struct MaskCase {
    const char* behaviour;
    std::string name;
    std::string mask;
    bool matches;
};

TEST(MatchesMask, FollowsTheWildcardsOfTheDirectorySearch) {
    // In the several-stars case, *a*b*d takes "ab" from the start of abcabcabd, the last star
    // takes "cabcab" and d meets the final character. A final .* may match nothing at all, but in
    // read*.t* the dot must really occur. In the last entry 0x41 is the code of A, but here it is
    // the second half of a character, so *A finds no letter.
    const MaskCase cases[] = {
        {"an exact name", "readme.txt", "readme.txt", true},
        {"letter case is ignored", "ReadMe.TXT", "readme.txt", true},
        {"a star takes any run", "page.html", "*.html", true},
        {"a star takes nothing", ".html", "*.html", true},
        {"the end must match", "page.htm", "*.html", false},
        {"no alias for a longer extension", "page.html", "*.htm", false},
        {"a question mark takes one character", "a1.txt", "a?.txt", true},
        {"a question mark needs one character", "a.txt", "a?.txt", false},
        {"a star in the middle", "report-2023-final.doc", "report*final.doc", true},
        {"several stars", "abcabcabd", "*a*b*d", true},
        {"stars in a row", "abc", "a**c", true},
        {"a name longer than the mask", "readme.txt.bak", "readme.txt", false},
        {"a mask longer than the name", "readme", "readme.txt", false},
        {"star dot star matches every name", "Makefile", "*.*", true},
        {"a final dot star also without extension", "readme", "readme.*", true},
        {"a final dot star with an extension", "readme.md", "readme.*", true},
        {"only a final dot star is special", "readme", "read*.t*", false},
        {"a list of masks is one name", "a.txt", "*.txt;*.htm", false},
        {"an empty mask matches nothing", "a.txt", "", false},
        {"a lone star matches every name", "a.txt", "*", true},
        {"a Chinese character is one for the question mark", ToCodePage("文件1.txt"), "??1.txt", true},
        {"a Chinese character is not two", ToCodePage("文1.txt"), "???.txt", false},
        {"Chinese characters compare exactly", ToCodePage("文件.txt"), ToCodePage("文件.TXT"), true},
        // 0x81 0x41 and 0x81 0x61 are two different characters whose trail bytes look like A and a.
        {"a trail byte that looks like a letter keeps its case", "\x81\x41.txt", "\x81\x61.txt", false},
        {"a star does not stop inside a character", "\x81\x41" "A", "*A", true},
        {"a star does not end inside a character", "\x81\x41", "*A", false},
    };
    // The matcher gets the name first and the mask second; swapping them would turn the wildcards
    // into plain name characters.
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.behaviour;
}

TEST(MatchesMask, PathologicalStarsTakeLinearlyManySteps) {
    // A backtracking matcher needs exponential time here; this one finishes at once.
    const std::string name(5000, 'a');
    std::string mask;
    // Each of the 200 pieces needs one a and the name has 5000, so there are very many ways to
    // place them. The closing *b alone decides the result: without a b all placements fail, and
    // with one added at the end the same mask matches.
    for (int i = 0; i < 200; ++i)
        mask += "*a";
    EXPECT_FALSE(MatchesMask(name, mask + "*b"));
    EXPECT_TRUE(MatchesMask(name + "b", mask + "*b"));
}

} // namespace
