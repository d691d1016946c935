/*
 * Runs regular-expression replacements over buffers in memory and compares the resulting bytes,
 * counts and messages with expected ones. A table row goes through ApplyRegex, which asks
 * RegexPairs for the compiled pair and hands it to ReplaceRegexInBuffer together with a new
 * RunState and scripted services. Pairs that do not compile are checked twice, through
 * CheckRegexPair and through the entry that a run would get. The confirmation tests skip
 * ApplyRegex, because they need a state that asks and answers queued in the services before the
 * scan begins.
 */
#include "engine/RegexReplace.h"

#include "batch/CellText.h"
#include "engine/ModalAnswer.h"
#include "engine/RunState.h"
#include "platform/CodePage.h"
#include "support/ScriptedRunServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

// The engine passes this path on to each question, and the expected logs below spell it out, so
// both have to change together.
const std::string kFileName = "/src/main.cpp";

// Both counters start at zero, so they can be compared directly with a row's totals. Usable tells
// a pair that did not compile from one that compiled and found nothing.
struct Outcome {
    std::string Buffer;
    long long Occurrences = 0;
    long long Replacements = 0;
    std::string Failure;
    bool Usable = true;
};

// Runs one pair with "x" over the buffer; texts are plain (code page), passed in cell form.
Outcome ApplyRegex(std::string buffer, const std::string& find, const std::string& replace,
                   const std::string& letters, RegexEncoding encoding = RegexEncoding::CodePage) {
    // The entry is held by reference, so the collection is declared here and lives until the scan
    // is over.
    RegexPairs pairs;
    // The letter "x" is appended here, which is why the rows leave it out. Find and replace texts
    // are encoded first because Get takes them in cell form.
    RegexPairs::Entry& entry =
        pairs.Get(EncodeCellText(find), EncodeCellText(replace), letters + "x", encoding);
    Outcome outcome;
    // A pair that did not compile has a null Pair. The buffer is handed back unchanged and the
    // scan is skipped, as it would dereference that pointer.
    if (!entry.Pair) {
        outcome.Usable = false;
        outcome.Buffer = buffer;
        return outcome;
    }
    RunState state;
    // False switches off the question before each replacement, so no answers have to be queued.
    state.Reset(false);
    ScriptedRunServices services;
    // The scan changes the buffer in place and reports the counts through the two references. Only
    // afterwards may the buffer be moved into the outcome.
    const RegexPassResult result = ReplaceRegexInBuffer(buffer, *entry.Pair, kFileName, outcome.Occurrences,
                                                        outcome.Replacements, state, services);
    outcome.Failure = result.Failure;
    outcome.Buffer = std::move(buffer);
    return outcome;
}

// One row of the table. Occurrences is also the expected number of replacements, since nothing is
// asked. Encoding stands last with a default so that code-page rows can omit it.
struct RegexCase {
    const char* Name;
    std::string Buffer;
    std::string Find;
    std::string Replace;
    std::string Letters; // "x" is added
    std::string Expected;
    long long Occurrences;
    RegexEncoding Encoding = RegexEncoding::CodePage;

    // GoogleTest finds this function by argument-dependent lookup and prints the row's name
    // instead of its raw bytes.
    friend void PrintTo(const RegexCase& c, std::ostream* out) { *out << c.Name; }
};

// Some literals are split because a hex escape takes every hex digit after it: "\xAD" directly
// followed by "b" would be read as one escape. The suffix s keeps the zero bytes of the UTF-16
// rows, which a plain literal would end at. For counting empty matches, take "abc" with "x*": the
// pattern matches nothing at positions 0, 1, 2 and 3, so four dashes go in and give "-a-b-c-".
const RegexCase kRegexCases[] = {
    // Groups in the replace text
    {"NumberedGroupsSwapped", "key=value; a=b", "(\\w+)=(\\w+)", "$2=$1", "c", "value=key; b=a", 2},
    {"GroupTenAndAbove", "abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11$10$1", "c", "kja", 1},
    {"GroupInBracesBeforeADigit", "ab", "(a)(b)", "${1}0", "c", "a0", 1},
    {"NamedGroups", "count(y) + count(z)", "(?<name>count)\\((?<arg>\\w)\\)", "${arg}.${name}()", "c",
     "y.count() + z.count()", 2},
    {"WholeMatchAsGroupZero", "ab", "b+", "[$0]", "c", "a[b]", 1},
    {"DoubleDollarIsOneDollar", "price 5", "(\\d)", "$$$1", "c", "price $5", 1},
    {"DollarBeforeOtherTextStays", "a", "a", "$x $", "c", "$x $", 1},
    {"UnsetGroupGivesNothing", "ac", "a(b)?c", "[$1]", "c", "[]", 1},
    {"LiteralPatternWithDollarEscape", "cost: 5", "cost:", "$$:", "c", "$: 5", 1},

    // Letter case: "c" as without "x"
    {"WithoutCaseLettersFold", "Count COUNT count", "count", "n", "", "n n n", 3},
    {"CaseSensitive", "Count COUNT count", "count", "n", "c", "Count COUNT n", 1},
    {"CaseFoldLeavesCodePageBytes", ToCodePage("中a 中A"), ToCodePage("中a"), "x", "", "x x", 2},
    {"CaseFoldInUtf8FoldsUnicodeLetters", "\xD0\x9C\xD0\x98\xD0\xA0 \xD0\xBC\xD0\xB8\xD1\x80",
     ToCodePage("мир"), "x", "", "x x", 2, RegexEncoding::Utf8},

    // "n": a run of whitespace in the pattern's literal text takes any run
    {"WhiteSpaceRunTakesAnyRun", "int  \t\r\nx;", "int x", "long x", "n", "long x;", 1},
    {"WhiteSpaceRunBeforeAQuantifierStaysAsTyped", "a  b", "a +b", "c", "n", "c", 1},
    {"WhiteSpaceInAClassStaysAsTyped", "a\tb", "a[ ]b", "c", "n", "a\tb", 0},
    {"WithoutNWhiteSpaceIsExact", "int  x", "int x", "y", "", "int  x", 0},

    // "w": whole match between whitespace or the buffer's ends
    {"WholeWordsAtTheEnds", "cat cats cat", "cats?", "dog", "w", "dog dog dog", 3},
    {"WholeWordsRejectPunctuationBounds", "(cat) cat.", "cat", "dog", "w", "(cat) cat.", 0},
    {"WholeWordsFindALaterShorterMatch", "cats cat", "cat\\w*", "dog", "w", "dog dog", 2},
    {"WholeWordsWithAlternation", "ab a b", "a|b", "x", "w", "ab x x", 2},
    {"WholeWordsRejectPunctuationBoundsOfAPattern", "(cat) cat. cat", "ca[t]", "dog", "w", "(cat) cat. dog",
     1},

    // "b": no word character right before or after the match, in the file's characters
    {"WordBoundsAtPunctuationAndTheEnds", "count(y) recount counts count_x count", "coun[t]", "n", "b",
     "n(y) recount counts count_x n", 2},
    {"WordBoundsTryTheShorterWaysOfAMatch", "cat.sx", "cat(?:\\.s)?", "dog", "b", "dog.sx", 1},
    {"WordBoundsNextToCodePageCharacters", ToCodePage("，count， 中count 丂count"), "coun[t]", "n", "b",
     ToCodePage("，n， 中count 丂count"), 1},
    {"WordBoundsNextToUtf8Letters",
     "\xE5\x8F\x98"
     "count \xEF\xBC\x8C"
     "count",
     "coun[t]", "n", "b",
     "\xE5\x8F\x98"
     "count \xEF\xBC\x8C"
     "n",
     1, RegexEncoding::Utf8},
    {"WordBoundsAroundAnEmptyMatch", "a  b", "(?= )", "|", "b", "a | b", 1},

    // "l": a typed line break takes any kind; those of the replace text take the occurrence's kind
    {"AnyLineBreakInThePatternMatchesEveryKind", "a\nb a\r\nb a\rb", "a\r\nb|zz", "X", "l", "X X X", 3},
    {"AnyLineBreakReplaceTakesTheOccurrencesKind", "k1\nv1", "(k\\d)\\n(v\\d)", "$2\r\n$1", "l", "v1\nk1", 1},
    {"AnyLineBreakReplaceTakesTheFilesKindWithoutOneInTheMatch", "x=1\n", "(x)=", "$1\r\n", "l", "x\n1\n", 1},
    {"WithoutAnyLineBreakTheReplaceTextStaysAsTyped", "x=1\n", "(x)=", "$1\r\n", "", "x\r\n1\n", 1},

    // "^" and "$" at every line, whatever the line ends
    {"CaretAtEveryLine", "a\nb\r\nc", "^", "> ", "", "> a\n> b\r\n> c", 3},
    {"DollarBeforeEveryLineEnd", "a\r\nb\nc", "$", ";", "", "a;\r\nb;\nc;", 3},
    {"DotDoesNotCrossALineEnd", "a1\r\na2", "a.*", "x", "", "x\r\nx", 2},

    // Empty matches and the scan
    {"EmptyMatchesBetweenCharacters", "abc", "x*", "-", "", "-a-b-c-", 4},
    {"InsertedTextIsNeverScannedAgain", "aaa", "a", "aa", "c", "aaaaaa", 3},
    {"ClassOfDigits", "v1.22.333", "[0-9]+", "N", "", "vN.N.N", 3},
    {"EmptyBufferFindsNothing", "", "a", "b", "", "", 0},
    {"EmptyBufferFindsNothingEvenWhereTheEmptyTextMatches", "", "^", "b", "", "", 0},

    // Code-page text: a double-byte character is one character and is never cut
    {"QuantifierRepeatsAWholeCharacter", ToCodePage("中中中x"), ToCodePage("中+"), "y", "", "yx", 1},
    {"DotTakesAWholeCharacter", ToCodePage("a中b ab"), "a.b", "x", "", "x ab", 1},
    {"ClassOfChineseCharacters", ToCodePage("中x文y"), ToCodePage("[中文]"), "_", "", "_x_y", 2},
    {"ClassOfChineseAndAsciiMembers", ToCodePage("a中]文-"), ToCodePage("[]a中-]+"), "_", "",
     ToCodePage("_文_"), 2},
    {"NegatedClassTakesAWholeCharacter", ToCodePage("\"中\" \"文\""), ToCodePage("\"[^\"文]\""), "q", "",
     ToCodePage("q \"文\""), 1},
    {"NegatedClassOfAChineseCharacter", ToCodePage("中文a"), ToCodePage("[^文]"), "_", "", ToCodePage("_文_"),
     2},
    // In the code page's order: 一 D2BB .. 中 D6D0 (over several lead bytes) holds 一, 中 and 帧 D6A1, not
    // 重 D6D8 nor 文 CEC4.
    {"RangeOfChineseCharactersInTheCodePageOrder", ToCodePage("一中帧重文"), ToCodePage("[一-中]+"), "_", "",
     ToCodePage("_重文"), 1},
    // "形" is the bytes D0 CE that stand in the middle of "中文" (D6 D0 CE C4).
    {"NoMatchStartsInsideACharacter", ToCodePage("中文 形"), ToCodePage("形|x"), "y", "",
     ToCodePage("中文 y"), 1},

    // UTF-8 text is matched as characters
    {"Utf8DotTakesAWholeCharacter",
     "a\xE4\xB8\xAD"
     "b",
     "a.b", "x", "", "x", 1, RegexEncoding::Utf8},
    {"Utf8PatternInCodePageMatchesUtf8File", "x\xE4\xB8\xAD\xE6\x96\x87y", ToCodePage("中文"),
     ToCodePage("汉字"), "", "x\xE6\xB1\x89\xE5\xAD\x97y", 1, RegexEncoding::Utf8},
    {"Utf8WordCharactersAreUnicode", "\xE5\x8F\x98\xE9\x87\x8F=1", "\\w+=", "v=", "", "v=1", 1,
     RegexEncoding::Utf8},
    {"Utf16LittleEndianWrittenBackInItsOrder",
     "\xFF\xFE"
     "a\0b\0"s,
     "b", "c", "",
     "\xFF\xFE"
     "a\0c\0"s,
     1, RegexEncoding::Utf16LittleEndian},
    {"Utf16BigEndianWrittenBackInItsOrder", "\xFE\xFF\0a\0b"s, "(a)(b)", "$2$1", "", "\xFE\xFF\0b\0a"s, 1,
     RegexEncoding::Utf16BigEndian},
};

class RegexMatching : public testing::TestWithParam<RegexCase> {};

TEST_P(RegexMatching, FindsCountsAndReplaces) {
    const RegexCase& c = GetParam();
    const Outcome outcome = ApplyRegex(c.Buffer, c.Find, c.Replace, c.Letters, c.Encoding);
    // This has to stop the test. An unusable pair returns the buffer unchanged with zero counts,
    // which would otherwise satisfy the count and buffer checks of rows that expect no occurrence.
    ASSERT_TRUE(outcome.Usable);
    EXPECT_EQ(outcome.Buffer, c.Expected);
    EXPECT_EQ(outcome.Occurrences, c.Occurrences);
    EXPECT_EQ(outcome.Replacements, c.Occurrences);
    EXPECT_EQ(outcome.Failure, "");
}

// The row's name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Regex, RegexMatching, testing::ValuesIn(kRegexCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ProblemCase {
    const char* Name;
    std::string Find;
    std::string Replace;
    std::string Message; // part of PCRE2's message, or of ours for the replace text
    std::size_t Position;
    bool InReplaceText;
};

TEST(RegexProblems, InvalidPairsAreRefusedWithMessageAndPlace) {
    // Position counts characters, not bytes. In "中文[a-" five characters stand before the end of
    // the pattern, though they take seven bytes in the code page; in "中文)" the parenthesis is
    // character 2 but byte 4. For the last two rows the position lies in the replace text, where
    // "$2" and "${y}" begin at 0.
    const ProblemCase cases[] = {
        {"UnclosedGroup", "count(", "", "missing closing parenthesis", 6, false},
        {"QuantifierWithNothingBefore", "*a", "", "quantifier does not follow", 0, false},
        {"UnclosedClass", ToCodePage("中文[a-"), "", "missing terminating ]", 5, false},
        {"PositionCountsCharactersNotBytes", ToCodePage("中文)"), "", "unmatched closing parenthesis", 2,
         false},
        {"GroupNumberBeyondThePattern", "(a)", "$2", "$2", 0, true},
        {"UnknownGroupName", "(?<x>a)", "${y}", "${y}", 0, true},
    };
    for (const ProblemCase& c : cases) {
        // CheckRegexPair takes the texts as plain text, unlike Get below, which needs them in cell
        // form.
        const std::optional<RegexProblem> problem = CheckRegexPair(c.Find, c.Replace, PairOptions{});
        // Stops here if there is no problem, because the next checks dereference the optional.
        ASSERT_TRUE(problem.has_value()) << c.Name;
        EXPECT_NE(problem->Message.find(c.Message), std::string::npos) << c.Name << ": " << problem->Message;
        EXPECT_EQ(problem->Position, c.Position) << c.Name;
        EXPECT_EQ(problem->InReplaceText, c.InReplaceText) << c.Name;
        // In a run such a pair finds nothing and keeps its problem, for the run to report.
        RegexPairs pairs;
        RegexPairs::Entry& entry =
            pairs.Get(EncodeCellText(c.Find), EncodeCellText(c.Replace), "x", RegexEncoding::CodePage);
        EXPECT_EQ(entry.Pair, nullptr) << c.Name;
        EXPECT_TRUE(entry.Problem.has_value()) << c.Name;
    }
    // The counterpart to the rows above: a group that exists and an escaped dollar sign must raise
    // no problem.
    EXPECT_FALSE(CheckRegexPair("(\\w+)", "$1$$", PairOptions{}).has_value());
}

TEST(RegexLimits, CatastrophicPatternsOnAMegabyteLineStopWithTheirMessage) {
    // The "!" keeps the run of 1,048,576 letters from reaching the line's end. The first three
    // patterns therefore try one way after another of dividing the run before they can give up;
    // the last one looks for a "b" that never comes.
    std::string line(1 << 20, 'a');
    line += "!\n";
    for (const char* pattern : {"(a|aa)*$", "(a+)+$", "^(\\w+\\s?)*$", "(?:a|a)*(?=b)"}) {
        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = ApplyRegex(line, pattern, "x", "c");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_NE(outcome.Failure.find("limit"), std::string::npos) << pattern << ": " << outcome.Failure;
        EXPECT_EQ(outcome.Buffer, line) << pattern; // left as it was
        // Not a timing test: without a limit such a pattern runs for longer than anyone waits.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 30) << pattern;
    }
}

TEST(RegexConfirmation, ShowsTheMatchAndItsExpandedReplacement) {
    RegexPairs pairs;
    // The letters include "x" here because this test calls Get itself rather than through
    // ApplyRegex.
    RegexPairs::Entry& entry = pairs.Get("(\\w+)\\(\\)", "call_$1()", "cx", RegexEncoding::CodePage);
    ASSERT_NE(entry.Pair, nullptr);
    RunState state;
    state.Reset(true);
    ScriptedRunServices services;
    // The first question gets No and the second Yes. Since the declined match changes nothing, the
    // second question still shows the original text: "g()" begins at 13, after the nine bytes of
    // the first line and "y = ".
    services.ConfirmAnswers = {AnswerNo, AnswerYes};
    std::string buffer = "x = f();\ny = g();";
    long long occurrences = 0, replacements = 0;
    const RegexPassResult result =
        ReplaceRegexInBuffer(buffer, *entry.Pair, kFileName, occurrences, replacements, state, services);
    EXPECT_TRUE(result.Replaced);
    EXPECT_EQ(buffer, "x = f();\ny = call_g();");
    EXPECT_EQ(occurrences, 2);
    EXPECT_EQ(replacements, 1);
    // The raw strings need the "~" delimiter because the logged text itself contains a parenthesis
    // followed by a quote, which would end a plain raw string. Inside them, \n is a backslash and
    // a letter, as the log writes a line feed.
    EXPECT_EQ(services.Log({"ConfirmReplacement"}),
              (std::vector<std::string>{
                  R"~(ConfirmReplacement("x = f();\ny = g();", 4, 3, "call_f()", "/src/main.cpp"))~",
                  R"~(ConfirmReplacement("x = f();\ny = g();", 13, 3, "call_g()", "/src/main.cpp"))~"}));
}

TEST(RegexConfirmation, Utf8ContextIsShownInTheCodePage) {
    RegexPairs pairs;
    RegexPairs::Entry& entry =
        pairs.Get(ToCodePage("变(\\d)"), ToCodePage("量$1"), "cx", RegexEncoding::Utf8);
    ASSERT_NE(entry.Pair, nullptr);
    RunState state;
    state.Reset(true);
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerYes};
    // The literal is split before "1" because the digit would otherwise be read as part of the hex
    // escape.
    std::string buffer = "\xE4\xB8\xAD \xE5\x8F\x98"
                         "1";
    long long occurrences = 0, replacements = 0;
    ReplaceRegexInBuffer(buffer, *entry.Pair, kFileName, occurrences, replacements, state, services);
    EXPECT_EQ(buffer, "\xE4\xB8\xAD \xE9\x87\x8F"
                      "1");
    ASSERT_EQ(services.CallCount("ConfirmReplacement"), 1u);
    // The first recorded question is looked up by name; the check above guarantees that the search
    // finds one.
    const ServiceCall& call =
        *std::find_if(services.Calls().begin(), services.Calls().end(),
                      [](const ServiceCall& c) { return c.Name == "ConfirmReplacement"; });
    EXPECT_EQ(call.Arguments[0], ToCodePage("中 变1"));
    // Offset and length are measured in the code-page context, not in the UTF-8 buffer. "中 " takes
    // 2 + 1 = 3 bytes there but 4 in UTF-8, and "变1" takes 3 instead of 4.
    EXPECT_EQ(call.Arguments[1], "3");
    EXPECT_EQ(call.Arguments[2], "3");
    EXPECT_EQ(call.Arguments[3], ToCodePage("量1"));
}

} // namespace
