/*
 * Puts malformed, oversized and odd definition files before a loader program and checks that it
 * survives each one. HostileCases is the table: a case has either a function that builds its bytes
 * or a special kind of directory entry. The test walks the table in order; Make puts a case on
 * disk, RunProcess loads it in a child, and the entry is removed before the next. The bytes are
 * built only when Make asks for them, so the large texts are not all in memory at once.
 */
#include "ChildProcess.h"
#include "FileState.h"
#include "ScratchFolder.h"
#include "batch/DefinitionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 262144 KiB, the unit of MaxResidentKb. The test compares the child's peak with it afterwards; it
// is not set as a limit on the child.
constexpr long kMemoryLimitKb = 256 * 1024;
constexpr double kTimeLimitSeconds = 20;
// Files are built up to this size: the reader takes no larger file.
constexpr std::size_t kLargest = MaxDefinitionFileBytes;

// The counts are text, not numbers, so that a case can write "0x3", "-3" or twenty digits that fit
// no integer type.
std::string Header(const std::string& section, const std::string& width, const std::string& height) {
    return "[" + section + "]\r\nGridWidth=" + width + "\r\nGridHeight=" + height + "\r\n";
}

// Lines made by `line(n)` for n = 0, 1, ... until the text reaches `bytes`.
std::string LinesUpTo(std::size_t bytes, const std::function<std::string(std::size_t)>& line,
                      const std::string& head = "") {
    // `line` must never return an empty string for good, or the text would stop growing and the
    // loop would not end.
    std::string text = head;
    for (std::size_t n = 0; text.size() < bytes; ++n)
        text += line(n);
    // The last line usually overshoots, so the text is cut to exactly `bytes`, often in the middle
    // of a line.
    text.resize(std::min(text.size(), bytes));
    return text;
}

std::string ShortName(std::size_t n) {
    // Distinct names of two to four bytes that are never blank, "=", "[" or a line end.
    std::string name;
    // Writes n in base 26 with the lowest digit first: 0 gives "a", 25 "z", 26 "ab" and 27 "bb".
    // The highest digit comes last and is never 'a' except for n = 0, which keeps the names
    // distinct.
    do {
        name += static_cast<char>('a' + n % 26);
        n /= 26;
    } while (n > 0);
    return name + "=\n";
}

// The fixed seed makes the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The base text that many cases spoil through Replaced. They search for its "\r\n", "=", "[", "]"
// and "Value" literally, so a change of its form can turn such a case into a plain valid file.
const std::string kValid = Header("Directories", "2", "1") + "Value1=/data\r\nValue2=x\r\n" +
                           Header("FileTypes", "2", "1") + "Value1=*.txt\r\nValue2=\r\n" +
                           Header("ExcludeFileTypes", "2", "0") + Header("Strings", "3", "1") +
                           "Value1=a\r\nValue2=b\r\nValue3=c\r\n[Options]\r\nBackup=2\r\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. Otherwise a replacement that contains `from`,
    // such as "Value1=again" for "Value1=", would be found again without end. `from` must not be
    // empty.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

struct HostileCase {
    const char* Name;
    std::function<std::string()> Bytes; // the file's contents; unused for the special kinds below
    // Entries of the table that give no kind are ordinary files. For the others Bytes is an empty
    // function and calling it would throw, so Make looks at Kind first.
    enum class Special { None, Folder, Fifo, DeviceLink, LinkLoop, Missing } Kind = Special::None;
};

// Name also becomes the file name on disk, so names must be distinct and hold no slash. The cell
// number in HugeWidthAndHeight is 2147483647 * 2147483647, the last cell of that grid, which fits
// 64 bits but not 32.
std::vector<HostileCase> HostileCases() {
    using S = HostileCase::Special;
    return {
        {"HugeGridHeight", [] { return Header("Strings", "3", "2147483647") + "Value1=a\r\nValue2147483647=b\r\n"; }},
        {"HugeGridWidth", [] { return Header("Strings", "2147483647", "3") + "Value1=a\r\nValue9=b\r\n"; }},
        {"HugeWidthAndHeight",
         [] { return Header("Directories", "2147483647", "2147483647") + "Value4611686014132420609=x\r\n"; }},
        {"NegativeCounts", [] { return Header("Strings", "-3", "-2147483648") + "Value1=a\r\n"; }},
        {"HexadecimalCounts",
         [] { return Header("Strings", "0x3", "$7FFFFFFF") + Header("FileTypes", "0X2", "0xFFFFFFFF") + "Value1=a\r\n"; }},
        {"CountsBeyondAnyNumber",
         [] { return Header("Strings", "99999999999999999999", "-99999999999999999999999") + "Value1=a\r\n"; }},
        {"OptionsAtTheLimits",
         [] {
             // Values at the edges of 32 bits stand beside texts that begin like a number but
             // bring no digits, such as "0x" after a blank and a lone "+".
             return std::string("[Options]\r\nBinaryFiles=-2147483648\r\nReadOnlyFiles=0xFFFFFFFF\r\n"
                                "Backup=$7fffffff\r\nPreserveDateTime=garbage\r\nShowFileList= 0x\r\n"
                                "PromptEachReplace=+\r\nShowFinalStats=-0\r\n");
         }},
        {"CellNumbersAtTheLimits",
         [] {
             // The long numbers lie around powers of two: 4611686018427387904 is 2^62, the one
             // before it one less, and 18446744073709551616 is 2^64, one more than an unsigned
             // 64-bit integer holds.
             return Header("Strings", "3", "1000") +
                    "Value0=a\r\nValue-1=b\r\nValue00001=c\r\nvalue1=d\r\nVALUE2=e\r\nValue4611686018427387903=f\r\n"
                    "Value4611686018427387904=g\r\nValue18446744073709551616=h\r\nValue=i\r\nValue1x=j\r\n";
         }},
        {"ValueOfSevenMegabytes",
         [] { return Header("Strings", "3", "1") + "Value1=" + std::string(7u << 20, 'x') + "\r\n"; }},
        {"EveryCellOfMegabytes",
         [] {
             // Nine cells of a tenth of the limit each leave the last tenth for the header and the
             // key names, so the file stays within the size the reader takes. Each cell has its
             // own letter, 'b' to 'j'.
             std::string text = Header("Strings", "3", "3");
             for (int cell = 1; cell <= 9; ++cell)
                 text += "Value" + std::to_string(cell) + "=" + std::string(kLargest / 10, static_cast<char>('a' + cell)) + "\r\n";
             return text;
         }},
        {"FileBeyondTheLimit", [] { return kValid + std::string(kLargest, ' '); }},
        {"MillionCellsOfOneTable",
         [] {
             return LinesUpTo(kLargest, [](std::size_t n) { return "Value" + std::to_string(n + 1) + "=\n"; },
                              Header("Strings", "3", "1000000"));
         }},
        {"CellsForEveryEntryOfAHugeTable",
         [] {
             // Consecutive lines lie one whole GridHeight apart: 1, 2147483648, 4294967295. The
             // ull suffix keeps the product from being computed in 32 bits.
             return LinesUpTo(kLargest, [](std::size_t n) { return "Value" + std::to_string(n * 2147483647ull + 1) + "=x\n"; },
                              Header("Directories", "2", "2147483647"));
         }},
        // The most entries a file of this size can give: GridHeight about its number of lines, so that
        // every line names the first cell of an entry of its own with the shortest numbers.
        {"AnEntryForEveryShortLine",
         [] {
             // A line of 18 bytes is seven for "Value", "=" and the line feed plus eleven digits,
             // so this quotient comes near the number of lines.
             const std::size_t height = kLargest / 18;
             return LinesUpTo(kLargest, [=](std::size_t n) { return "Value" + std::to_string(n * height + 1) + "=\n"; },
                              Header("Strings", "3", std::to_string(height)));
         }},
        {"MillionsOfDistinctTinyKeys", [] { return LinesUpTo(kLargest, ShortName, "[Strings]\n"); }},
        {"MillionsOfDistinctSections",
         [] { return LinesUpTo(kLargest, [](std::size_t n) { return "[" + ShortName(n).substr(0, ShortName(n).size() - 2) + "]\n"; }); }},
        {"OneSectionRepeatedAMillionTimes", [] { return LinesUpTo(kLargest, [](std::size_t) { return "[Strings]\n"; }); }},
        {"OneKeyRepeatedAMillionTimes",
         [] { return LinesUpTo(kLargest, [](std::size_t) { return std::string("Value1=abc\n"); }, "[Strings]\n"); }},
        {"SectionsAndKeysRepeated", [] { return kValid + kValid + Replaced(kValid, "Value1=", "Value1=again"); }},
        {"ByteZeroEverywhere", [] { return Replaced(Replaced(kValid, "=", std::string("\0=\0", 3)), "[", std::string("[\0", 2)); }},
        {"Byte255Everywhere", [] { return Replaced(Replaced(kValid, "\r\n", "\xFF\r\n"), "Value", "\xFFValue"); }},
        {"NoLineEnds", [] { return Replaced(kValid, "\r\n", ""); }},
        {"NoLineEndInEightMegabytes", [] { return "[Strings]Value1=" + std::string(kLargest - 20, 'v'); }},
        {"CarriageReturnsOnly", [] { return Replaced(kValid, "\r\n", "\r"); }},
        {"LineFeedsThenCarriageReturns", [] { return Replaced(kValid, "\r\n", "\n\r"); }},
        {"LineBreaksOnly", [] { return std::string(kLargest, '\n'); }},
        {"EqualsSignsOnly", [] { return "[Strings]\n" + std::string(kLargest - 16, '='); }},
        {"KeyNameOfSevenMegabytes", [] { return "[Strings]\n" + std::string(7u << 20, 'k') + "=v\n"; }},
        {"SectionNameOfSevenMegabytes", [] { return "[" + std::string(7u << 20, 's') + "]\nValue1=a\n"; }},
        {"UnclosedSectionLines", [] { return Replaced(kValid, "]", ""); }},
        {"KeysBeforeAnySection", [] { return "Value1=a\r\nGridHeight=5\r\n" + kValid; }},
        {"OnlyTheOptions", [] { return std::string("[Options]\r\nBackup=3\r\n"); }},
        {"EmptyFile", [] { return std::string(); }},
        {"Utf16WithByteOrderMark",
         [] {
             std::string text = "\xFF\xFE";
             // Each character is followed by a zero byte, which is UTF-16 in little-endian order
             // for ASCII text. The braces matter: std::string(c, '\0') would make a string of c
             // zero bytes.
             for (char c : kValid)
                 text += std::string{c, '\0'};
             return text;
         }},
        {"BinaryFile", [] { return RandomBytes(4u << 20, 7); }},
        {"BlanksAroundEverything", [] { return Replaced(Replaced(kValid, "=", " \t = \t "), "[", " \t[ "); }},
        {"AFolderInsteadOfAFile", {}, S::Folder},
        {"ANamedPipe", {}, S::Fifo},
        {"ALinkToADevice", {}, S::DeviceLink},
        {"ALinkLoop", {}, S::LinkLoop},
        {"NoFileAtAll", {}, S::Missing},
    };
}

// Expects that nothing exists at `path` yet; the Missing case depends on it, as it creates nothing
// and just hands the path back.
std::string Make(const HostileCase& c, const std::string& path) {
    using S = HostileCase::Special;
    switch (c.Kind) {
    case S::None:
        WriteBytes(path, c.Bytes());
        break;
    case S::Folder:
        std::filesystem::create_directory(path);
        // A valid definition inside the folder keeps it from being empty.
        WriteBytes(path + "/inside.ini", kValid);
        break;
    case S::Fifo:
        ::mkfifo(path.c_str(), 0644);
        // Nobody opens this pipe for writing, so a loader that waits for a writer runs into the
        // time limit.
        break;
    case S::DeviceLink:
        // /dev/zero never reports an end of file, so a loader that reads until the end would not
        // finish.
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case S::LinkLoop:
        // The two links point at each other, and opening either fails after too many links. A link
        // may be made before its target exists, so the first call succeeds.
        std::filesystem::create_symlink(path + ".other", path);
        std::filesystem::create_symlink(path, path + ".other");
        break;
    case S::Missing:
        break;
    }
    return path;
}

// Every case loads in a process of its own, within the time limit and the memory limit, and ends normally.
TEST(HostileDefinitionFiles, LoadWithoutCrashHangOrMoreThan256MegabytesOfMemory) {
    ScratchFolder scratch("hostile");
    const std::vector<HostileCase> cases = HostileCases();
    // Stops the test if the table has shrunk, since a short or empty one would pass with little
    // tested.
    ASSERT_GE(cases.size(), 30u);
    int withinBounds = 0;
    long largestKb = 0;
    std::string largestCase;
    for (const HostileCase& c : cases) {
        const std::string path = Make(c, scratch.Path(std::string(c.Name) + ".ini"));
        ProcessOptions options;
        options.TimeLimitSeconds = kTimeLimitSeconds;
        const ProcessOutcome outcome = RunProcess({SORVANE_LOAD_DEFINITION, path}, options);
        // EXPECT rather than ASSERT, so one failing case doesn't keep the later ones from running.
        EXPECT_FALSE(outcome.TimedOut) << c.Name << " hangs";
        // Exit code 0 is asked of every case, even the missing file and the link loop. What the
        // loader made of the contents is not checked here.
        EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0)
            << c.Name << " ended with signal " << outcome.Signal << ": " << outcome.Errors;
        EXPECT_LE(outcome.MaxResidentKb, kMemoryLimitKb) << c.Name << " took " << outcome.MaxResidentKb / 1024 << " MiB";
        // Repeats the conditions above because the EXPECT macros return no result to count.
        if (!outcome.TimedOut && outcome.Exited && outcome.ExitCode == 0 && outcome.MaxResidentKb <= kMemoryLimitKb)
            ++withinBounds;
        if (outcome.MaxResidentKb > largestKb) {
            largestKb = outcome.MaxResidentKb;
            largestCase = c.Name;
        }
        std::error_code ignored;
        // Frees the disk space before the next large file. A symbolic link is removed itself, not
        // its target, so /dev/zero is left alone.
        std::filesystem::remove_all(path, ignored);
    }
    std::cout << "hostile definition files: " << withinBounds << " of " << cases.size()
              << " within bounds; the most memory: " << largestKb / 1024 << " MiB (" << largestCase << ")\n";
}

} // namespace
