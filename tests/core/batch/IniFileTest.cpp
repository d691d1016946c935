/*
 * Checks the ini store on its own: how text is split into sections, keys and values, how values
 * are written back, and how typed reads treat missing or unreadable ones. Most tests parse a
 * literal text and look values up by section and key; the writing tests go through Serialise and,
 * where it succeeds, may parse the result again. The last test covers ParseIniInteger directly.
 */
#include "batch/IniFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Find returns a null pointer for a key that does not exist. Turning that into a marker text lets
// the tests tell a missing key from one with an empty value.
std::string ValueOf(const IniFile& ini, const char* section, const char* key) {
    const std::string* value = ini.Find(section, key);
    return value ? *value : "<missing>";
}

TEST(IniFile, EveryKindOfLineEndSeparatesLines) {
    // Each text holds the same two keys, so the one pair of checks below fits all. A line end left
    // in a value would make it differ from 1 or 2.
    const struct {
        const char* behaviour;
        std::string text;
    } cases[] = {
        {"CR LF", "[S]\r\na=1\r\nb=2\r\n"},
        {"LF", "[S]\na=1\nb=2\n"},
        {"lone CR", "[S]\ra=1\rb=2\r"},
        {"mixed, no end at the last line", "[S]\r\na=1\rb=2"},
        {"blank lines between", "\r\n[S]\r\n\r\n\ra=1\n\nb=2"},
    };
    for (const auto& c : cases) {
        const IniFile ini = IniFile::Parse(c.text);
        EXPECT_EQ(ValueOf(ini, "S", "a"), "1") << c.behaviour;
        EXPECT_EQ(ValueOf(ini, "S", "b"), "2") << c.behaviour;
    }
}

TEST(IniFile, ValueIsEverythingAfterTheFirstEqualsSign) {
    // Blanks are trimmed around names but kept in values. The s suffix applies to the whole joined
    // literal, and the separate "\0"s keeps the zero byte, at which a plain C string would end.
    const IniFile ini = IniFile::Parse("[S]\r\n"
                                       "spaces=  two before, two after  \r\n"
                                       "quoted=\"in quotes\"\r\n"
                                       "equals==a=b\r\n"
                                       "empty=\r\n"
                                       "  blanks around name\t=x\r\n"
                                       "bytes=\x01\xff\xa1\xa1"s + "\0"s + "end\r\n");
    EXPECT_EQ(ValueOf(ini, "S", "spaces"), "  two before, two after  ");
    EXPECT_EQ(ValueOf(ini, "S", "quoted"), "\"in quotes\"");
    EXPECT_EQ(ValueOf(ini, "S", "equals"), "=a=b");
    EXPECT_EQ(ValueOf(ini, "S", "empty"), "");
    EXPECT_EQ(ValueOf(ini, "S", "blanks around name"), "x");
    EXPECT_EQ(ValueOf(ini, "S", "bytes"), "\x01\xff\xa1\xa1"s + "\0"s + "end");
}

TEST(IniFile, NamesIgnoreLetterCaseAndTheFirstOfARepeatCounts) {
    // Both spellings of [Strings] form one section, and the first value of a repeated key stays.
    // "[unclosed" has no closing bracket, so it does not end the section before it and Value3
    // still lands there.
    const IniFile ini = IniFile::Parse("orphan=before any section\r\n"
                                       "[Strings]\r\nValue1=first\r\nVALUE1=second\r\n"
                                       "[Other]\r\nValue1=other\r\n"
                                       "[strings]\r\nValue1=third\r\nValue2=later section\r\n"
                                       "no equals sign here\r\n"
                                       "[unclosed\r\nValue3=still in strings\r\n");
    EXPECT_EQ(ValueOf(ini, "STRINGS", "value1"), "first");
    EXPECT_EQ(ValueOf(ini, "Strings", "Value2"), "later section");
    EXPECT_EQ(ValueOf(ini, "Strings", "Value3"), "still in strings");
    EXPECT_EQ(ValueOf(ini, "Other", "Value1"), "other");
    // A key ahead of the first section is dropped, not stored under an empty section name.
    EXPECT_EQ(ini.Find("", "orphan"), nullptr);
    // The repeated Value1 is not listed again, which leaves Value1, Value2 and Value3. ASSERT
    // stops here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(ini.KeysOf("strings").size(), 3u);
    EXPECT_EQ(ini.KeysOf("strings")[0].Name, "Value1");
    EXPECT_EQ(ini.KeysOf("strings")[2].Name, "Value3");
    EXPECT_TRUE(ini.KeysOf("missing").empty());
}

TEST(IniFile, SerialisesInWritingOrderWithCrLfAndReadsItBack) {
    IniFile ini;
    ini.WriteString("B", "k", " padded \"value\" ");
    ini.WriteInteger("A", "n", -12);
    ini.WriteBool("B", "yes", true);
    // The names differ from the first write in letter case alone, so this replaces that value. The
    // key keeps its first spelling and its place ahead of yes, as the expected text shows.
    ini.WriteString("b", "K", "replaced");
    const std::string text = ini.Serialise().value();
    EXPECT_EQ(text, "[B]\r\nk=replaced\r\nyes=1\r\n[A]\r\nn=-12\r\n");
    EXPECT_EQ(IniFile::Parse(text).Serialise().value(), text);
}

// A break would split the value on reading: a\nb would come back as a, with b as a stray line.
// Serialise therefore returns no text at all.
TEST(IniFile, RefusesToSerialiseALineBreakInsideAValue) {
    for (const char* value : {"a\nb", "a\rb", "\r\n"}) {
        IniFile ini;
        ini.WriteString("S", "k", value);
        EXPECT_FALSE(ini.Serialise().has_value()) << value;
    }
}

TEST(IniFile, LongValuesComeBackWhole) {
    // 3 << 20 is 3145728 bytes.
    const std::string value(3 << 20, 'x');
    IniFile ini;
    ini.WriteString("S", "long", value);
    EXPECT_EQ(IniFile::Parse(ini.Serialise().value()).ReadString("S", "long", ""), value);
}

TEST(IniFile, TypedReadsFallBackOnlyWhereTheRulesSay) {
    // The value of bad ends in the letter O, not a zero, so it is no number. The empty text is a
    // valid string but also no number, which is why ReadString returns it and ReadInteger falls
    // back to 7.
    const IniFile ini = IniFile::Parse("[S]\r\ntext=\r\nnumber=0x10\r\nbad=1O\r\nno=0\r\nyes=-3\r\n");
    EXPECT_EQ(ini.ReadString("S", "text", "default"), "");
    EXPECT_EQ(ini.ReadString("S", "missing", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("S", "number", 7), 16);
    EXPECT_EQ(ini.ReadInteger("S", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "text", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Missing", "number", 7), 7);
    EXPECT_FALSE(ini.ReadBool("S", "no", true));
    // Any number other than 0 is true, negative ones included; -3 must not fall back to the
    // default false.
    EXPECT_TRUE(ini.ReadBool("S", "yes", false));
    EXPECT_TRUE(ini.ReadBool("S", "bad", true));
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
}

TEST(IniFile, WholeNumbers) {
    // The whole text must be one number that fits an int, apart from blanks around it. A sign is
    // accepted for decimal but not before a hexadecimal prefix. 0x80000000 is 2147483648, one too
    // many, and is refused rather than wrapped to a negative number. The smallest value is spelled
    // -2147483647 - 1 because 2147483648 by itself does not fit an int.
    const struct {
        const char* behaviour;
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"decimal", "12", 12},
        {"negative", "-3", -3},
        {"plus sign", "+4", 4},
        {"blanks around", " \t5 ", 5},
        {"leading zeros", "007", 7},
        {"hexadecimal 0x", "0x1F", 31},
        {"hexadecimal 0X", "0X10", 16},
        {"hexadecimal $", "$ff", 255},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", -2147483647 - 1},
        {"largest in hexadecimal", "0x7fffffff", 2147483647},
        {"empty", "", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"digits then letters", "12abc", std::nullopt},
        {"blank inside", "1 2", std::nullopt},
        {"sign alone", "-", std::nullopt},
        {"hex prefix alone", "0x", std::nullopt},
        {"dollar alone", "$", std::nullopt},
        {"sign before hex prefix", "-0x10", std::nullopt},
        {"hex digits without prefix", "1F", std::nullopt},
        {"one beyond largest", "2147483648", std::nullopt},
        {"one beyond smallest", "-2147483649", std::nullopt},
        {"far too large", "99999999999999999999999", std::nullopt},
        {"hexadecimal beyond largest", "0x80000000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.expected) << c.behaviour;
}

} // namespace
