/*
 * Tests stored strings and lists through the file they end up in. Values go in through
 * WriteStoredString and WriteStoredList, or as raw text through WriteStoreFile; they come back
 * through ReadText and ReadList, or as raw bytes through ReadStoreFile. The key name chooses the
 * file, and a prefix is put before each value name inside it. The later tests damage, oversize or
 * block the file: reads then give what they can or nothing, while writes to a store that cannot be
 * used must report failure.
 */
#include "PreferencesFixture.h"

#include "batch/StoredValues.h"
#include "platform/CodePage.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::vector<std::string> ReadList(const std::string& name) {
    // Filled beforehand, so that a read which succeeds without clearing its output shows up as a
    // wrong result.
    std::vector<std::string> texts{"left over"};
    const StoreOutcome outcome = ReadStoredList(name, texts);
    EXPECT_TRUE(outcome.Ok()) << outcome.Error;
    return texts;
}

std::string ReadText(const std::string& name) {
    std::string text = "left over";
    const StoreOutcome outcome = ReadStoredString(name, text);
    EXPECT_TRUE(outcome.Ok()) << outcome.Error;
    return text;
}

std::string AllBytesFrom(int first) {
    std::string bytes;
    // The counter is an int because a char could not reach 256 to end the loop. Starting from 1
    // gives 255 bytes.
    for (int b = first; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

} // namespace

TEST(ApplicationKeyNameTest, IsTheTitleWithoutSpacesAndTheMajorVersion) {
    EXPECT_EQ(MakeApplicationKeyName("Sorvane", "2"), "Sorvane2");
    EXPECT_EQ(MakeApplicationKeyName(" Sor vane ", "3"), "Sorvane3");
    EXPECT_EQ(MakeApplicationKeyName("Sorvane", ""), "Sorvane"); // version unreadable
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // that leaves the version open.
    EXPECT_EQ(ApplicationKeyName().rfind("Sorvane", 0), 0u);
}

TEST_F(PreferencesTest, AFreshAccountReadsAnEmptyListAndCreatesTheKey) {
    ASSERT_FALSE(std::filesystem::exists(StoreFile()));
    // Reading a store that does not exist succeeds, and it is this read that creates the file
    // checked next.
    EXPECT_THAT(ReadList("FileHistoryList"), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_regular_file(StoreFile()));
    EXPECT_EQ(PreferencesFilePath(ApplicationKeyName()), StoreFile());
}

TEST_F(PreferencesTest, AListIsACountAndItemsUnderTheDefaultGroup) {
    ASSERT_TRUE(WriteStoredList("FileHistoryList", {"/jobs/a.ini", "/jobs/b.ini"}).Ok());
    EXPECT_EQ(ReadStoreFile(), "[Default]\n"
                               "Sorvane.FileHistoryList.Item0=/jobs/a.ini\n"
                               "Sorvane.FileHistoryList.Item1=/jobs/b.ini\n"
                               "Sorvane.FileHistoryList.ItemsCount=2\n");
    EXPECT_THAT(ReadList("FileHistoryList"), ElementsAre("/jobs/a.ini", "/jobs/b.ini"));

    // A shorter list leaves the higher items behind; the count keeps them from being read.
    ASSERT_TRUE(WriteStoredList("FileHistoryList", {"/jobs/c.ini"}).Ok());
    EXPECT_THAT(ReadStoreFile(), HasSubstr("Sorvane.FileHistoryList.Item1=/jobs/b.ini\n"));
    EXPECT_THAT(ReadList("FileHistoryList"), ElementsAre("/jobs/c.ini"));
}

struct StoredCountCase {
    const char* Behaviour;
    const char* CountLine; // nullptr: no count value
    std::size_t ExpectedItems;
};

// Through the fixture base each case gets its own folder, so no count is left over from the case
// before.
class StoredCountTest : public PreferencesTest, public ::testing::WithParamInterface<StoredCountCase> {};

TEST_P(StoredCountTest, BoundsTheListRead) {
    // Only Item0 is stored. A count of 3 therefore gives "first" and two empty texts, as items
    // missing below the count read as empty.
    std::string file = "[Default]\nSorvane.L.Item0=first\n";
    if (GetParam().CountLine)
        file += std::string("Sorvane.L.ItemsCount=") + GetParam().CountLine + "\n";
    WriteStoreFile(file);
    const std::vector<std::string> texts = ReadList("L");
    ASSERT_EQ(texts.size(), GetParam().ExpectedItems);
    if (!texts.empty()) {
        EXPECT_EQ(texts[0], "first");
        for (std::size_t i = 1; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], "") << i;
    }
}

// Behaviour becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The 20-digit count does not fit in 64 bits, yet is cut to the bound like the
// billion, while text that is not a whole number counts as zero.
INSTANTIATE_TEST_SUITE_P(Counts, StoredCountTest,
                         ::testing::Values(StoredCountCase{"ThreeWithOnlyItem0AddsTwoEmptyTexts", "3", 3},
                                           StoredCountCase{"ALetterIsNoNumber", "a", 0},
                                           StoredCountCase{"DigitsFollowedByALetterAreNoNumber", "2x", 0},
                                           StoredCountCase{"AMissingCountIsZero", nullptr, 0},
                                           StoredCountCase{"ANegativeCountIsZero", "-4", 0},
                                           StoredCountCase{"ABillionReadsOnlyTheBound", "1000000000",
                                                           static_cast<std::size_t>(MaxStoredListItems)},
                                           StoredCountCase{"BeyondTheWholeNumbersReadsOnlyTheBound",
                                                           "99999999999999999999",
                                                           static_cast<std::size_t>(MaxStoredListItems)}),
                         [](const auto& info) { return std::string(info.param.Behaviour); });

TEST_F(PreferencesTest, TextsAndNamesAreCutTo255BytesAndListItemsKeptWhole) {
    // A list item is a path: cut, it would name another file.
    const std::string path300 = "/" + std::string(295, 'p') + ".ini";
    // Exactly at the limit: one slash and MaxStoredItemBytes - 1 letters. One more byte, as added
    // below, is too many.
    const std::string longest = "/" + std::string(MaxStoredItemBytes - 1, 'q');
    ASSERT_TRUE(WriteStoredList("FileHistoryList", {path300, longest}).Ok());
    EXPECT_THAT(ReadList("FileHistoryList"), ElementsAre(path300, longest));
    // Longer than any path the system opens (edited by hand): left out rather than cut.
    ASSERT_TRUE(WriteStoredList("FileHistoryList", {longest + "q", "/b.ini"}).Ok());
    // The list closes up over the item left out, so no empty text stands in its place.
    EXPECT_THAT(ReadList("FileHistoryList"), ElementsAre("/b.ini"));

    ASSERT_TRUE(WriteStoredString("Text", path300).Ok());
    // The same 300 bytes that survive as a list item lose 45 as a plain string.
    EXPECT_EQ(ReadText("Text"), path300.substr(0, 255));

    // A name is cut after the prefix is put in front of it, so two names that agree in the first
    // 255 bytes of the value name reach the same value.
    const std::string longName(300, 'n');
    ASSERT_TRUE(WriteStoredString(longName, "v").Ok());
    // The prefix "Sorvane." takes 8 of the 255 bytes, which leaves 247 for the name. "different"
    // starts right after those and is cut off entirely.
    EXPECT_EQ(ReadText(longName.substr(0, 255 - 8) + "different"), "v");
    EXPECT_THAT(ReadStoreFile(), HasSubstr("Sorvane." + std::string(247, 'n') + "=v\n"));
}

TEST_F(PreferencesTest, NamesAndValuesComeBackByteForByte) {
    const std::string value = AllBytesFrom(1); // 255 bytes: every byte but zero
    // The first 200 byte values include line breaks, '=', '[' and ']', which would break the
    // file's syntax if written raw. With its prefix the name has 212 bytes, so the cut at 255
    // plays no part here.
    const std::string name = AllBytesFrom(1).substr(0, 200) + "/end";
    ASSERT_TRUE(WriteStoredString(name, value).Ok());
    EXPECT_EQ(ReadText(name), value);

    // The file itself holds ASCII only: escaped bytes, no raw code-page or control bytes.
    for (const char c : ReadStoreFile())
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(static_cast<unsigned char>(c));

    const std::string chinese = ToCodePage("定义文件");
    ASSERT_TRUE(WriteStoredString("Chinese", chinese).Ok());
    EXPECT_EQ(ReadText("Chinese"), chinese);
    // Each character is two code-page bytes, and each byte becomes one %XX group: eight groups for
    // four characters.
    EXPECT_THAT(ReadStoreFile(), HasSubstr("Sorvane.Chinese=%B6%A8%D2%E5%CE%C4%BC%FE\n"));
}

TEST_F(PreferencesTest, AValueEndsAtItsFirstZeroByte) {
    // The explicit length is needed to get the zero byte and "cd" into the string; from the
    // literal alone it would end at "ab".
    ASSERT_TRUE(WriteStoredString("Z", std::string("ab\0cd", 5)).Ok());
    EXPECT_EQ(ReadText("Z"), "ab");
}

TEST_F(PreferencesTest, AnotherMajorVersionDoesNotSeeTheValues) {
    // The scopes differ only in their first text, which names the file; the second is the same for
    // both.
    const StoreScope version2{"Sorvane2", "Sorvane"};
    const StoreScope version3{"Sorvane3", "Sorvane"};
    ASSERT_TRUE(WriteStoredList("FileHistoryList", {"/jobs/a.ini"}, version2).Ok());

    std::vector<std::string> texts;
    ASSERT_TRUE(ReadStoredList("FileHistoryList", texts, version3).Ok());
    EXPECT_THAT(texts, IsEmpty());
    ASSERT_TRUE(ReadStoredList("FileHistoryList", texts, version2).Ok());
    EXPECT_THAT(texts, ElementsAre("/jobs/a.ini"));
    EXPECT_TRUE(std::filesystem::exists(StoreFolder() + "/Sorvane2.ini"));
    // Nothing was written under version 3: the read alone created this file.
    EXPECT_TRUE(std::filesystem::exists(StoreFolder() + "/Sorvane3.ini"));
}

TEST_F(PreferencesTest, AValueThatIsNotOneTextCannotBeRead) {
    // Item1 has a bare comma and so holds two texts, and Bytes holds a byte array. Neither is a
    // single text.
    WriteStoreFile("[Default]\n"
                   "Sorvane.L.ItemsCount=3\n"
                   "Sorvane.L.Item0=first\n"
                   "Sorvane.L.Item1=a, b\n"
                   "Sorvane.Bytes=@ByteArray(ab)\n");
    std::string text;
    EXPECT_EQ(ReadStoredString("Bytes", text).Error, ToCodePage("非法的 'Sorvane.Bytes' 数据类型"));
    EXPECT_EQ(text, "");

    std::vector<std::string> texts;
    // The error names the value that stopped the read, and Item0, read before it, stays in the
    // list.
    EXPECT_EQ(ReadStoredList("L", texts).Error, ToCodePage("非法的 'Sorvane.L.Item1' 数据类型"));
    EXPECT_THAT(texts, ElementsAre("first")); // the read goes no further
}

TEST_F(PreferencesTest, AStoreThatCannotBeCreatedReadsEmptyAndFailsToWrite) {
    // A file where the Harrowick folder should be.
    std::ofstream(StoreFolder()) << "not a folder";
    // ReadText also expects success, so a store that cannot be opened counts as empty for reading.
    // Only writing reports an error.
    EXPECT_EQ(ReadText("X"), "");
    EXPECT_THAT(ReadList("FileHistoryList"), IsEmpty());
    EXPECT_EQ(WriteStoredString("X", "1").Error, ToCodePage("未能设定 'Sorvane.X' 的数据"));
    EXPECT_EQ(WriteStoredList("FileHistoryList", {"/a.ini"}).Error,
              ToCodePage("未能设定 'Sorvane.FileHistoryList.ItemsCount' 的数据"));
}

TEST_F(PreferencesTest, AHandEditedValueOfAMegabyteReadsAsItsFirst255Bytes) {
    // 1,048,576 letters, still small enough for the file to be read; an oversized file would give
    // an empty text.
    WriteStoreFile("[Default]\nSorvane.Big=" + std::string(1 << 20, 'x') + "\n");
    EXPECT_EQ(ReadText("Big"), std::string(255, 'x'));
}

TEST_F(PreferencesTest, HandTypedTextIsTakenAsItStands) {
    WriteStoreFile("[Default]\n"
                   "Sorvane.Utf8=/定义/a.ini\n"
                   "Sorvane.Percent=100% sure %zz\n");
    // Raw UTF-8 typed into the file comes back in the code page.
    EXPECT_EQ(ReadText("Utf8"), ToCodePage("/定义/a.ini"));
    // A percent sign not followed by two hex digits is no escape and stays in the text.
    EXPECT_EQ(ReadText("Percent"), "100% sure %zz");
}

TEST_F(PreferencesTest, AFileOfBytesThatAreNotTextIsReadAsFarAsItGoesAndRepairedByTheNextWrite) {
    std::string garbage;
    // As 37 is odd, each run of 256 steps yields every byte value once, zero and line breaks
    // included; 4000 steps make over fifteen such runs.
    for (int i = 0; i < 4000; ++i)
        garbage.push_back(static_cast<char>((i * 37) % 256));
    WriteStoreFile("[Default]\nSorvane.Kept=yes\n" + garbage + "\n");
    EXPECT_EQ(ReadText("Kept"), "yes");
    ASSERT_TRUE(WriteStoredString("New", "1").Ok());
    EXPECT_EQ(ReadText("New"), "1");
    // The write must carry over the values read from the damaged file, not just add its own.
    EXPECT_EQ(ReadText("Kept"), "yes");
}

TEST_F(PreferencesTest, AnOversizedStoreFileIsNeitherReadNorReplaced) {
    // The filler alone reaches the limit, so the lines around it push the file over.
    const std::string big = "[Default]\nSorvane.X=1\n" + std::string(MaxPreferencesFileBytes, ';') + "\n";
    WriteStoreFile(big);
    EXPECT_EQ(ReadText("X"), "");
    EXPECT_FALSE(WriteStoredString("X", "2").Ok());
    // An unchanged size shows that the failed write did not replace the file with one holding just
    // the new value.
    EXPECT_EQ(ReadStoreFile().size(), big.size());
}

TEST_F(PreferencesTest, AFifoInPlaceOfTheStoreFileDoesNotBlock) {
    std::filesystem::create_directories(StoreFolder());
    // Opening a FIFO normally waits for the other end, and nobody opens it here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(StoreFile().c_str(), 0600), 0);
    EXPECT_EQ(ReadText("X"), "");
    EXPECT_FALSE(WriteStoredString("X", "1").Ok());
}
