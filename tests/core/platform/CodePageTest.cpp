/*
 * Checks conversion between UTF-8 and code-page text, and between disk names and code-page text,
 * against iconv's GB2312 output, fixed byte strings and round trips. Ordinary text may lose what
 * cannot be converted: ToCodePage puts '?' in its place and ToUtf8 the replacement character,
 * while ToCodePageExact gives nothing. Disk names may lose nothing, so a byte that is not valid
 * UTF-8 travels as an escape and must come back as the same byte.
 */
#include "common/CodePageCharacter.h"
#include "platform/CodePage.h"
#include "platform/DiskNameEscape.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <random>

namespace {

// The shift binds tighter than the bitwise or, so the top bits land in the lead byte: 0x20AC gives
// E2 82 AC. Surrogates are not rejected here; the callers skip D800 to DFFF themselves.
std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The bytes the system's own GB2312 converter gives, as the old rules stored them.
std::string Gb2312Bytes(const std::string& utf8) {
    iconv_t handle = iconv_open("GB2312", "UTF-8");
    // Twice the input is always enough: a character takes at least one byte in UTF-8 and at most
    // two in GB2312.
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(handle, &in, &inLeft, &to, &outLeft), static_cast<size_t>(-1)) << utf8;
    iconv_close(handle);
    // iconv lowers outLeft by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(CodePage, EveryGb2312TextKeepsItsBytes) {
    for (const char* text : {"所有", "第一层", "无", "文件夹名:", "ＡＢｃ１", "αΩжЯ", "①⑩㈠", "ā ü ㄅ", "、。〃々"}) {
        EXPECT_EQ(ToCodePage(text), Gb2312Bytes(text)) << text;
        EXPECT_EQ(ToUtf8(Gb2312Bytes(text)), text) << text;
    }
    EXPECT_EQ(ToCodePage("C:/a b.txt"), "C:/a b.txt");
}

TEST(CodePage, BytesThatCodePage936ReadOtherwiseKeepTheirMeaning) {
    // 0x80 was the euro sign; GB18030 leaves it unassigned and spells the euro A2E3, which reads as well.
    EXPECT_EQ(ToUtf8("\x80" "5"), "€5");
    // Writing picks the single byte 0x80, so A2 E3 is read as the euro but does not come back as
    // the same bytes. The literal is split because the hex escape would otherwise take the 5 as
    // another digit.
    EXPECT_EQ(ToCodePage("€5"), "\x80" "5");
    EXPECT_EQ(ToUtf8("\xA2\xE3"), "€");
    // 0x80 as the trail byte of a two-byte character is that character.
    EXPECT_EQ(ToUtf8("\x81\x80"), ToUtf8(ToCodePage(ToUtf8("\x81\x80"))));
    // The comparison before this could also hold if both sides were the replacement character, EF
    // BF BD.
    EXPECT_NE(ToUtf8("\x81\x80"), "\xEF\xBF\xBD");
}

TEST(CodePage, HoldsEveryCharacterButAFewPrivateOnesAndNeverProducesAnEscape) {
    std::string all;
    for (char32_t c = 1; c < 0x110000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all += Utf8Of(c);
    const std::string held = ToCodePage(all);
    // The walk goes by whole characters, so an escape is looked for where a character begins and
    // not at a trail byte.
    for (std::size_t at = 0; at < held.size(); at += CodePageCharacterLength(held, at))
        ASSERT_FALSE(EscapedDiskByte(std::string_view(held).substr(at))) << at;

    std::string refused;
    for (char32_t c = 0x80; c < 0x110000; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && !ToCodePageExact(Utf8Of(c)))
            refused += Utf8Of(c);
    // Code points whose GB18030 bytes were given to standard characters in 2005: no encoding holds them.
    EXPECT_EQ(ToCodePage(refused).find_first_not_of('?'), std::string::npos);
    // Each refused character becomes one '?', so the length is the number of characters refused.
    EXPECT_EQ(ToCodePage(refused).size(), 24u);
    for (const char* text : {"한국어", "emoji😀", "naïve", "€5", "𠀀"}) {
        ASSERT_TRUE(ToCodePageExact(text)) << text;
        EXPECT_EQ(ToUtf8(*ToCodePageExact(text)), text) << text;
    }
}

TEST(CodePage, WhatCannotBeConvertedIsMarked) {
    struct Case {
        const char* behaviour;
        std::string codePage;
        std::string shown;
    };
    // A damaged byte shows as U+FFFD, but an escaped name byte shows as '?'.
    const Case cases[] = {
        {"a byte no character starts with", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a lead byte cut short", "a\xCB", "a\xEF\xBF\xBD"},
        {"an escaped name byte", "a" + EscapeDiskByte(0xE9) + "b", "a?b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(c.codePage), c.shown) << c.behaviour;
    EXPECT_EQ(ToCodePage("a\xFF" "b"), "a?b");
    // E0 80 begins a three-byte sequence that b breaks off; both bytes together give one mark.
    EXPECT_EQ(ToCodePage("a\xE0\x80" "b"), "a?b");
    EXPECT_FALSE(ToCodePageExact("a\xFF"));
}

TEST(DiskNames, ComeBackExactlyWhateverTheirBytes) {
    // Besides valid names these hold an encoded surrogate (ED A0 80), an overlong slash (C0 AF), a
    // value above 10FFFF (F4 90 80 80), a stray byte after a whole character and a character cut
    // short.
    const std::string fixed[] = {"中文", "한국어", "\xF0\x9F\x98\x80", "\xC4\xE3\xBA\xC3", "\xE9t\xE9",
                                 "\xEE\x9E\x8D", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\x84\x39\x81\x30",
                                 "€\x80", "a\xE2\x82"};
    for (const std::string& name : fixed)
        EXPECT_EQ(CodePageToDiskName(DiskNameToCodePage(name)), name);
    // The fixed seed makes a failing name come up again on the next run.
    std::mt19937 random(15);
    // Zero is left out because a file name cannot contain it.
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string name(1 + round % 12, 'x');
        for (char& c : name)
            c = static_cast<char>(byte(random));
        ASSERT_EQ(CodePageToDiskName(DiskNameToCodePage(name)), name);
    }
    // A valid name is just its code-page text.
    EXPECT_EQ(DiskNameToCodePage("所有.txt"), ToCodePage("所有.txt"));
    EXPECT_EQ(DiskNameToCodePage("\xE9"), EscapeDiskByte(0xE9));
    // A code-page byte that is neither a character nor an escape passes through unchanged.
    EXPECT_EQ(CodePageToDiskName("\xFF"), "\xFF");
}

} // namespace
