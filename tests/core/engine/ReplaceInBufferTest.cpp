/*
 * Checks the plain-text replace on buffers in memory: the bytes it leaves, its counts and return
 * value, the questions it asks and how often it lets messages through. Tables cover matching,
 * encodings, answers, the context shown in a question and the pumps. At the end a second,
 * deliberately simple implementation of the same rules runs on random cases, and both must agree
 * down to the log of service calls. RunState carries the asking and stopping flags into a scan and
 * out of it again, so tests that span several calls share one, while ScriptedRunServices supplies
 * the answers and records the calls.
 */
#include "engine/ReplaceInBuffer.h"

#include "batch/CellText.h"
#include "engine/CharacterRules.h"
#include "engine/ModalAnswer.h"
#include "engine/RunState.h"
#include "platform/CodePage.h"
#include "support/ScriptedRunServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The expected logs below spell this path out, so they have to change with it.
const std::string kFileName = "/data/notes.txt";

// Returned is kept apart from the counts because it reports whether something was replaced, not
// whether something was found.
struct Outcome {
    std::string Buffer;
    long long Occurrences = 0;
    long long Replacements = 0;
    bool Returned = false;
};

// Runs one pair over `buffer`; find and replace are given as plain texts and passed in cell form.
Outcome Replace(std::string buffer, const std::string& find, const std::string& replace,
                const std::string& letters, RunState& state, ScriptedRunServices& services) {
    // State and services come from the caller, so a test can inspect them afterwards or carry them
    // into a second call. The buffer is taken by value and comes back only in the outcome; a test
    // that expects an exception must therefore call the engine directly to see what became of the
    // buffer.
    Outcome outcome;
    outcome.Returned = ReplaceInBuffer(buffer, EncodeCellText(find), EncodeCellText(replace), letters,
                                       kFileName, outcome.Occurrences, outcome.Replacements, state, services);
    outcome.Buffer = std::move(buffer);
    return outcome;
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    // A count of zero or less gives an empty text.
    for (int count = 0; count < times; ++count)
        repeated += text;
    return repeated;
}

// With true, the engine asks before each replacement until an answer ends the asking; an
// unattended run ignores the flag.
RunState StateAskingEachReplace(bool ask) {
    RunState state;
    state.Reset(ask);
    return state;
}

// --- Matching and replacing, nothing asked -----------------------------------------------------------

struct MatchCase {
    // The name also becomes part of the test name, so it must be unique and made of letters,
    // digits and underscores.
    const char* Name;
    std::string Buffer;
    std::string Find;
    std::string Replace;
    std::string Letters;
    std::string Expected;
    // Nothing is asked in these rows, so this is the expected number of replacements too, and a
    // value above zero means that the call returns true.
    long long Occurrences;

    // Lets GoogleTest print the name of a failing row instead of the bytes of its strings.
    friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.Name; }
};

// Rows where the changing buffer matters are best traced by hand.
// "RunAfterReplacedFirstByteStartsAgain": a final run takes one byte, and once that is "_", the
// next space has no whitespace before it and begins a run of its own, which makes five
// occurrences. "RunBegunByTheReplaceTextHidesTheNextStart": " a a" becomes "x  a", and the second
// space now follows the inserted one, so it starts nothing.
// "RejectedCandidateLetsTheFollowingBytesStart": "ab " at 0 is followed by "a" and rejected, while
// "ab " at 3 is followed by a space and accepted.
const MatchCase kMatchCases[] = {
    // Letter case
    {"CaseSensitiveComparesBytesExactly", "abc ABC aBc", "abc", "x", "c", "x ABC aBc", 1},
    {"CaseInsensitiveFoldsAsciiLetters", "abc ABC aBc", "abc", "x", "", "x x x", 3},
    {"CaseInsensitiveFindTextInUpperCase", "abc", "ABC", "x", "", "x", 1},
    {"CaseInsensitiveFoldsNoPunctuation", "`{~^", "@[^~", "x", "", "`{~^", 0},
    {"CaseInsensitiveKeepsCodePageBytesExact", ToCodePage("鲳中"), ToCodePage("中"), "x", "",
     ToCodePage("鲳") + "x", 1},
    {"ReplaceTextIsNeitherUpperCasedNorCollapsed", "abc", "ABC", "x  y\tz", "n", "x  y\tz", 1},
    {"UpperCaseOptionLettersSwitchNothingOn", "abc ABC", "abc", "x", "CNW", "x x", 2},

    // Scanning order
    {"InsertedTextIsNeverScannedAgain", "aaa", "a", "aa", "c", "aaaaaa", 3},
    {"ReplacingByNothingRemovesEveryOccurrence", "ababab", "ab", "", "c", "", 3},
    {"OccurrencesDoNotOverlap", "aaaa", "aa", "b", "c", "bb", 2},
    {"FailedPartialMatchResumesAfterItsStart", "aab", "ab", "x", "c", "ax", 1},
    {"FailedLongerPartialMatchResumesAfterItsStart", "aaab", "aab", "x", "c", "ax", 1},
    {"PartialMatchOverlappingTheOccurrence", "abaabab", "abab", "X", "c", "abaX", 1},
    {"FoundAfterSpaceToo", "a ab", "ab", "x", "c", "a x", 1},
    {"FindTextLongerThanTheBuffer", "ab", "abc", "x", "c", "ab", 0},
    {"OccurrenceAtTheVeryEnd", "xxab", "ab", "X", "c", "xxX", 1},
    {"NoOccurrenceLeavesTheBufferAsItWas", "hello world", "xyz", "X", "c", "hello world", 0},
    // The same for find texts that the automaton matches byte by byte: long ones, runs, characters.
    {"LongFindTextAfterAFailedPartialMatch", std::string(41, 'a') + "b", std::string(40, 'a') + "b", "X", "c",
     "aX", 1},
    {"RunsAfterAFailedPartialMatch", "a a a b", "a a b", "X", "n", "a X", 1},
    {"CharactersAfterAFailedPartialMatch", ToCodePage("中中中文"), ToCodePage("中中文"), "X", "c", ToCodePage("中") + "X",
     1},

    // Whitespace runs
    {"RunInFindTextMatchesAnyRun", "a\t\r\n b", "a  b", "X", "n", "X", 1},
    {"RunInFindTextMatchesASingleByte", "a b", "a\t\tb", "X", "n", "X", 1},
    {"ByteZeroIsWhiteSpace", "a\0b"s, "a b", "X", "n", "X", 1},
    {"WithoutRunModeWhiteSpaceIsAPlainByte", "a  b a\tb", "a b", "X", "c", "a  b a\tb", 0},
    {"TrailingWhiteSpaceTakesOnlyTheRunsFirstByte", "a   b", "a ", "X", "n", "X  b", 1},
    {"LeadingWhiteSpaceStartsAtTheRunsFirstByte", "a   b", " b", "X", "n", "aX", 1},
    {"CollapsedFindTextLosesItsOuterRuns", "x\t b", "\t\tb", "X", "n", "xX", 1},
    {"BufferEndingInsideARunEndsTheScan", "ab   ", "b x", "X", "n", "ab   ", 0},
    {"OccurrenceAtTheFirstByteOfAFinalRun", "ab   ", "b ", "X", "n", "aX  ", 1},
    {"RunAfterReplacedFirstByteStartsAgain", "a  b\t\nc ", " ", "_", "n", "a__b__c_", 5},
    {"RunsAndLetterCaseTogether", "A \t B", "a b", "X", "n", "X", 1},
    {"CodePageBytesAreNoWhiteSpace", ToCodePage("中 文"), ToCodePage("中  文"), "X", "n", "X", 1},

    // Line breaks
    {"LineBreakPairMatchesOnlyThatPair", "a\nb a\r\nb", "a\r\nb", "X", "c", "a\nb X", 1},
    {"LineBreakPairMatchesAnyRunInRunMode", "a\nb a\r\nb a \t b", "a\r\nb", "X", "n", "X X X", 3},

    // Whole words
    {"WholeWordBetweenSpaces", "x abc y", "abc", "X", "w", "x X y", 1},
    {"WholeWordAtTheBufferStartAndEnd", "abc x abc", "abc", "X", "w", "X x X", 2},
    {"PunctuationBoundsNoWord", "(abc) xabc abcx", "abc", "X", "w", "(abc) xabc abcx", 0},
    {"EveryWhiteSpaceByteBoundsAWord", "\tabc\r\nabc\0"s, "abc", "X", "w", "\tX\r\nX\0"s, 2},
    {"RejectedCandidateLetsTheFollowingBytesStart", "ab ab  x", "ab ", "X", "w", "ab X x", 1},
    {"OccurrenceInsideARejectedCandidateIsFound", "ab ab a", "ab a", "X", "w", "ab X", 1},
    {"WholeWordAfterAFailedPartialMatch", "aab ab", "ab", "X", "w", "aab X", 1},
    {"WholeWordsWithRuns", "x a \t b y xa b", "a b", "X", "nw", "x X y xa b", 1},

    // The buffer as it stands, earlier replacements included, decides where words and runs begin
    {"WholeWordStartSeesTheReplaceTextBeforeIt", " a a", " a", "x ", "w", "x x ", 2},
    {"DeletedTextMakesTheNextByteTheBufferStart", " a a", " a", "", "w", "", 2},
    {"RunBegunByTheReplaceTextHidesTheNextStart", " a a", " a", "x ", "n", "x  a", 1},

    // Letter case at the ends of the letter range, and the bytes next to them
    {"CaseFoldingAtTheEndsOfTheLetterRange", "size SIZE Size azAZ", "SIZE", "x", "", "x x x azAZ", 3},
    {"BothEndLettersFoldBothWays", "azAZ AZaz", "aZAz", "x", "", "x x", 2},
    {"NeighboursOfTheLetterRangeNeverFold", "@[`{ `{@[", "`{@[", "x", "", "@[`{ x", 1},

    // Code-page characters are never split
    {"TrailByteThatIsALetterIsNeverFolded", "\x81\x41 \x81\x61", "\x81\x61", "x", "", "\x81\x41 x", 1},
    {"LetterThatIsATrailByteStartsNoOccurrence", "\x81\x61" "a", "A", "x", "", "\x81\x61" "x", 1},
    {"FourByteCharacterHoldsItsDigits", "\x81\x30\x81\x30" "0", "0", "x", "c", "\x81\x30\x81\x30" "x", 1},
    {"FourByteCharacterMatchesWhole", "a\x81\x30\x81\x30" "b", "\x81\x30\x81\x30", "x", "c", "axb", 1},
    {"OccurrenceEndsOnACharacterBoundary", "\xB5\xC4\xD1\xA7", "\xB5\xC4\xD1", "x", "c", "\xB5\xC4\xD1\xA7", 0},
    {"InvalidLeadByteIsACharacterOfItsOwn", "\x81 \xFF\x81", "\x81", "x", "c", "x \xFFx", 2},

    // Line breaks of any kind
    {"AnyLineBreakMatchesEveryKind", "a\r\nb a\nb a\rb a\n\rb", "a\r\nb", "x", "l", "x x x a\n\rb", 3},
    {"LoneLineFeedInFindTextMatchesCrLf", "a\r\nb", "a\nb", "x", "l", "x", 1},
    {"NoOccurrenceStartsInsideACrLf", "\r\n\n", "\nx", "y", "l", "\r\n\n", 0},
    {"ReplaceTextTakesTheOccurrencesLineBreak", "a\nb a\rb", "a\r\nb", "1\r\n2", "l", "1\n2 1\r2", 2},
    {"ReplaceTextTakesTheFilesLineBreak", "x\r\na\n", "a", "1\n2", "l", "x\r\n1\r\n2\n", 1},
    {"ReplaceTextKeepsItsLineBreaksInAFileWithout", "a", "a", "1\r\n2", "l", "1\r\n2", 1},
    {"WithoutTheLetterLineBreaksAreKept", "a\nb", "a", "1\r\n2", "", "1\r\n2\nb", 1},

    // Word bounds at punctuation
    {"WordBoundsAtPunctuation", "count(y) xcount count_ count9 (count)", "count", "n", "b",
     "n(y) xcount count_ count9 (n)", 2},
    {"WordBoundsAtTheBufferEnds", "count+count", "count", "n", "b", "n+n", 2},
    {"WordBoundSeesTheReplaceTextBeforeIt", "-a-a", "-a", "+", "b", "++", 2},
    {"WordBoundSeesAWordCharacterPutBeforeIt", "++ ", "+", "b", "b", "b+ ", 1},
    {"WordBoundAfterADeletionSeesTheTextBefore", "xa-a-", "a-", "", "b", "xa-", 1},
};

class ReplaceInBufferMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(ReplaceInBufferMatching, ReplacesEveryOccurrence) {
    const MatchCase& c = GetParam();
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    const Outcome outcome = Replace(c.Buffer, c.Find, c.Replace, c.Letters, state, services);
    EXPECT_EQ(outcome.Buffer, c.Expected);
    EXPECT_EQ(outcome.Occurrences, c.Occurrences);
    EXPECT_EQ(outcome.Replacements, c.Occurrences);
    // The return value follows the replacements; with no questions asked, these equal the
    // occurrences.
    EXPECT_EQ(outcome.Returned, c.Occurrences > 0);
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 0u);
}

INSTANTIATE_TEST_SUITE_P(ReplaceInBuffer, ReplaceInBufferMatching, testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- The same text in each encoding --------------------------------------------------------------------

// Texts in UTF-8; the buffer is converted to the encoding tried, the pair's texts come in the code page.
struct TextCase {
    const char* Name;
    std::string Buffer;
    std::string Find;
    std::string Replace;
    std::string Letters;
    // Converted in the same way as Buffer, so a single row states the result for both encodings.
    // Occurrences has to hold for both without change.
    std::string Expected;
    long long Occurrences;

    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }
};

// The first row depends on how the code page lays out its bytes: "的学" is B5 C4 D1 A7, and the
// middle two bytes, C4 D1, are "难". A search by bytes would find one occurrence too many there,
// while in UTF-8 the question does not arise.
const TextCase kTextCases[] = {
    {"StraddlingPairOfCharactersIsNoOccurrence", "我的学生说：这题不难。", "难", "易", "c", "我的学生说：这题不易。", 1},
    {"PunctuationAndChineseLetters", "中count，count。count_ (count)", "count", "n", "b", "中count，n。count_ (n)", 2},
    {"ChineseCharactersAreWordCharacters", "学生 学生们 的学生", "学生", "同学", "b", "同学 学生们 的学生", 1},
    {"OnlyAsciiLettersFold", "Éé size SIZE", "é", "x", "", "Éx size SIZE", 1},
    {"WhiteSpaceRunsBetweenChinese", "中 \t 文 中文", "中 文", "x", "n", "x 中文", 1},
    {"WholeWordsBetweenChinese", "中文 中文字 中文", "中文", "x", "w", "x 中文字 x", 2},
    {"LineBreaksBetweenChinese", "中\n文 中\r\n文", "中\r\n文", "甲\r\n乙", "l", "甲\n乙 甲\r\n乙", 2},
    {"CharactersBeyondGb2312", "한국어 €5 😀 😀s", "😀", "☺", "b", "한국어 €5 ☺ 😀s", 1},
    {"LettersBeyondGb2312BoundWords", "어size size€", "SIZE", "x", "b", "어size x€", 1},
};

class ReplaceInBufferEncodings : public testing::TestWithParam<TextCase> {};

TEST_P(ReplaceInBufferEncodings, GiveTheSameOccurrencesInEveryEncoding) {
    const TextCase& c = GetParam();
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8}) {
        SCOPED_TRACE(encoding == TextEncoding::Utf8 ? "UTF-8" : "code page");
        // Buffers and expected texts are written in UTF-8 and only need converting for the
        // code-page round.
        const auto inEncoding = [&](const std::string& utf8) {
            return encoding == TextEncoding::Utf8 ? utf8 : ToCodePage(utf8);
        };
        // Both texts are given in the code page in either round, because only the buffer changes
        // its encoding. The last argument tells the pair which encoding it will be matched
        // against.
        const PreparedPair pair(EncodeCellText(ToCodePage(c.Find)), EncodeCellText(ToCodePage(c.Replace)), c.Letters,
                                encoding);
        ScriptedRunServices services;
        RunState state = StateAskingEachReplace(false);
        std::string buffer = inEncoding(c.Buffer);
        long long occurrences = 0, replacements = 0;
        // This overload takes the prepared pair in place of the cell texts and letters.
        ReplaceInBuffer(buffer, pair, kFileName, occurrences, replacements, state, services);
        EXPECT_EQ(buffer, inEncoding(c.Expected));
        EXPECT_EQ(occurrences, c.Occurrences);
        EXPECT_EQ(replacements, c.Occurrences);
    }
}

INSTANTIATE_TEST_SUITE_P(ReplaceInBuffer, ReplaceInBufferEncodings, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReplaceInBuffer, ConfirmationShowsAUtf8ContextInTheCodePage) {
    const PreparedPair pair(EncodeCellText(ToCodePage("难")), EncodeCellText(ToCodePage("易")), "", TextEncoding::Utf8);
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerYes};
    RunState state = StateAskingEachReplace(true);
    std::string buffer = "这题不难。";
    long long occurrences = 0, replacements = 0;
    ReplaceInBuffer(buffer, pair, kFileName, occurrences, replacements, state, services);
    EXPECT_EQ(buffer, "这题不易。");
    ASSERT_EQ(services.CallCount("ConfirmReplacement"), 1u);
    // A question is followed by a message pump, which is the last call recorded here, so the
    // question is the last but one.
    const ServiceCall& call = services.Calls()[services.Calls().size() - 2];
    EXPECT_EQ(call.Arguments[0], ToCodePage("这题不难。"));
    // The offset counts bytes of the converted context: three characters before the occurrence
    // take 6 bytes in the code page, where the UTF-8 buffer has 9. In the same way the length is 2
    // and not 3.
    EXPECT_EQ(call.Arguments[1], std::to_string(ToCodePage("这题不").size()));
    EXPECT_EQ(call.Arguments[2], "2");
    EXPECT_EQ(call.Arguments[3], ToCodePage("易"));
}

TEST(ReplaceInBuffer, ContextReachLeavesOutCharactersItWouldCut) {
    // Two-byte characters around the occurrence, one byte off its position: the reach of 512 bytes ends
    // inside a character at both ends.
    const std::string character = ToCodePage("中");
    // 300 characters take 600 bytes, so with the "x" the "F" stands at 601. Going 512 back gives
    // 89, the second byte of a character, and the context starts at 90 instead: 255 whole
    // characters and the "x", hence offset 511. Going 512 forward gives 1113, the first byte of a
    // character whose second byte lies out of reach, so again 255 characters remain.
    const std::string characters = Repeated(character, 300);
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerNo};
    RunState state = StateAskingEachReplace(true);
    Replace(characters + "xFy" + characters, "F", "R", "c", state, services);
    ASSERT_EQ(services.CallCount("ConfirmReplacement"), 1u);
    const auto call = *std::find_if(services.Calls().begin(), services.Calls().end(),
                                    [](const ServiceCall& made) { return made.Name == "ConfirmReplacement"; });
    EXPECT_EQ(call.Arguments[0], Repeated(character, 255) + "xFy" + Repeated(character, 255));
    EXPECT_EQ(call.Arguments[1], "511");
}

TEST(ReplaceInBuffer, LongFindTextIsMatchedInOnePass) {
    // Every position of the buffer begins the find text's first half, so trying each start in turn would
    // compare up to half a megabyte at each of two million positions.
    const std::string half(512 * 1024, 'a');
    // The single "b" makes the occurrence unique, and the spaces placed around it in the buffer
    // let it count as a whole word too. The same result therefore holds for every set of letters
    // tried.
    const std::string find = half + "b" + half;
    const std::string around(1024 * 1024, 'a');
    const std::string buffer = around + " " + find + " " + around;
    for (const char* letters : {"", "c", "n", "w", "l", "b", "cnwlb"}) {
        SCOPED_TRACE(letters);
        ScriptedRunServices services;
        RunState state = StateAskingEachReplace(false);
        const Outcome outcome = Replace(buffer, find, "x", letters, state, services);
        EXPECT_EQ(outcome.Occurrences, 1);
        // The comparison is made inside EXPECT_TRUE so that a failure does not print texts several
        // megabytes long.
        EXPECT_TRUE(outcome.Buffer == around + " x " + around);
    }
    // The same with runs of whitespace in the find text and the buffer.
    std::string spaced;
    // In run mode each " \t" of the buffer matches one space of the find text. Every "a" thus
    // begins a long partial match, which can never be completed because the buffer holds no "b".
    while (spaced.size() < 2 * 1024 * 1024)
        spaced += "a \t";
    std::string spacedFind;
    while (spacedFind.size() < 1024 * 1024)
        spacedFind += "a ";
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    EXPECT_EQ(Replace(spaced, spacedFind + "b", "x", "n", state, services).Occurrences, 0);
}

TEST(ReplaceInBuffer, EmptyFindTextFindsNothingAndCallsNothing) {
    for (const char* letters : {"", "cnw"}) {
        ScriptedRunServices services;
        RunState state = StateAskingEachReplace(true);
        std::string buffer = "abc";
        // The counters start at values other than zero so that a reset would show as well as an
        // addition. The state asks, so a question would appear among the calls.
        long long occurrences = 5, replacements = 7;
        EXPECT_FALSE(
            ReplaceInBuffer(buffer, "", "x", letters, kFileName, occurrences, replacements, state, services));
        EXPECT_EQ(buffer, "abc");
        EXPECT_EQ(occurrences, 5);
        EXPECT_EQ(replacements, 7);
        EXPECT_TRUE(services.Calls().empty());
    }
}

TEST(ReplaceInBuffer, CountersAreAddedTo) {
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    std::string buffer = "a a";
    // Two occurrences turn 10 into 12 and 4 into 6. The engine never sets the counters to zero;
    // that is left to a caller who wants separate totals.
    long long occurrences = 10, replacements = 4;
    EXPECT_TRUE(ReplaceInBuffer(buffer, "a", "b", "", kFileName, occurrences, replacements, state, services));
    EXPECT_EQ(occurrences, 12);
    EXPECT_EQ(replacements, 6);
}

TEST(ReplaceInBuffer, FindAndReplaceTextsAreReadFromCellForm) {
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    std::string buffer = "x a\tb{c x";
    long long occurrences = 0, replacements = 0;
    // The texts go in as written, without EncodeCellText, because decoding them is what is tested:
    // {TAB} stands for a tab, {{} for a single brace, and {CR}{LF} for a line break. The text
    // searched for is therefore a, tab, b, brace, c.
    ReplaceInBuffer(buffer, "a{TAB}b{{}c", "{CR}{LF}", "c", kFileName, occurrences, replacements, state,
                    services);
    EXPECT_EQ(buffer, "x \r\n x");
    EXPECT_EQ(occurrences, 1);
}

TEST(ReplaceInBuffer, EmptyBufferOrStopAlreadyRequestedDoesNothing) {
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(true);
    EXPECT_FALSE(Replace("", "a", "b", "", state, services).Returned);

    // A stop requested before the call holds even for the pump that otherwise comes at the first
    // byte, so no service call of that kind is made.
    state.StopRequested = true;
    const Outcome outcome = Replace("a a", "a", "b", "", state, services);
    EXPECT_EQ(outcome.Buffer, "a a");
    EXPECT_EQ(outcome.Occurrences, 0);
    EXPECT_EQ(services.CallCount("PumpMessages"), 0u);
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 0u);
}

TEST(ReplaceInBuffer, LongBuffersGrowAndShrinkWhole) {
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    // Each line grows from 16 to 34 bytes, so the whole buffer goes from 1.6 to 3.4 million bytes
    // and back. Two keys in each of 100,000 lines make 200,000 replacements.
    const std::string line = "key one key two\n";
    const std::string buffer = Repeated(line, 100000);
    const Outcome grown = Replace(buffer, "key", "a longer key", "c", state, services);
    EXPECT_EQ(grown.Buffer, Repeated("a longer key one a longer key two\n", 100000));
    EXPECT_EQ(grown.Replacements, 200000);
    const Outcome shrunk = Replace(grown.Buffer, "a longer key", "key", "c", state, services);
    EXPECT_EQ(shrunk.Buffer, buffer);
}

// A confirmation that fails on its second question, as a window might.
class FailingServices : public ScriptedRunServices {
public:
    int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                           const std::string& replaceText, const std::string& fileName) override {
        // The base class records a question when it is passed on, so a count of 1 here means that
        // one question has already been answered and this is the second. Throwing before the call
        // to the base class leaves this second question out of the record.
        if (CallCount("ConfirmReplacement") == 1)
            throw std::runtime_error("no window");
        return ScriptedRunServices::ConfirmReplacement(context, offset, length, replaceText, fileName);
    }
};

TEST(ReplaceInBuffer, AFailureOnTheWayLeavesTheBufferWhole) {
    struct {
        const char* Replace;
        const char* Expected;
    } const cases[] = {
        {"x", "x ab ab"},    // written over the buffer: the first replacement stays, the rest follows
        {"xyz", "ab ab ab"}, // written apart: the buffer is as it was
    };
    // The call is made on a buffer owned by the test, since the Replace helper works on a copy
    // that would be lost with the exception.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Replace);
        FailingServices services;
        services.ConfirmAnswers = {AnswerYes};
        RunState state = StateAskingEachReplace(true);
        std::string buffer = "ab ab ab";
        long long occurrences = 0, replacements = 0;
        EXPECT_THROW(ReplaceInBuffer(buffer, "ab", c.Replace, "c", kFileName, occurrences, replacements,
                                     state, services),
                     std::runtime_error);
        EXPECT_EQ(buffer, c.Expected);
        // The second occurrence is counted before its question is asked, so it stays counted when
        // the question throws. Neither counter is rolled back, even in the row where the buffer
        // ends up unchanged.
        EXPECT_EQ(occurrences, 2);
        EXPECT_EQ(replacements, 1);
    }
}

// --- Confirmation ------------------------------------------------------------------------------------

struct AnswerCase {
    const char* Name;
    // Must hold exactly as many answers as there are questions, since the test checks both the
    // number of questions and that no answer is left over.
    std::vector<int> Answers;
    std::string Expected;
    long long Occurrences;
    long long Replacements;
    // The value of AskEachReplace after the call; only Yes to all clears it. Stopped is likewise
    // the value of StopRequested, which only Cancel sets.
    bool StillAsking;
    bool Stopped;

    friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.Name; }
};

// An occurrence counts as soon as it is found, even if its question is cancelled. With Yes and
// then Cancel, the first "a" is replaced, the second is counted but kept, and the third is never
// reached: two occurrences, one replacement.
const AnswerCase kAnswerCases[] = {
    {"NoToEveryQuestionReplacesNothing", {AnswerNo, AnswerNo, AnswerNo}, "a a a", 3, 0, true, false},
    {"YesReplacesOnlyThatOccurrence", {AnswerYes, AnswerNo, AnswerYes}, "b a b", 3, 2, true, false},
    {"YesToAllReplacesTheRestWithoutAsking", {AnswerNo, AnswerYesToAll}, "a b b", 3, 2, false, false},
    {"CancelKeepsWhatWasDoneAndStops", {AnswerYes, AnswerCancel}, "b a a", 2, 1, true, true},
    {"CancelAtTheFirstQuestion", {AnswerCancel}, "a a a", 1, 0, true, true},
};

class ReplaceInBufferAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ReplaceInBufferAnswers, ActOnTheAnswer) {
    const AnswerCase& c = GetParam();
    ScriptedRunServices services;
    services.ConfirmAnswers.assign(c.Answers.begin(), c.Answers.end());
    RunState state = StateAskingEachReplace(true);
    const Outcome outcome = Replace("a a a", "a", "b", "", state, services);
    EXPECT_EQ(outcome.Buffer, c.Expected);
    EXPECT_EQ(outcome.Occurrences, c.Occurrences);
    EXPECT_EQ(outcome.Replacements, c.Replacements);
    // Declined occurrences do not make the call return true.
    EXPECT_EQ(outcome.Returned, c.Replacements > 0);
    EXPECT_EQ(state.AskEachReplace, c.StillAsking);
    EXPECT_EQ(state.StopRequested, c.Stopped);
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), c.Answers.size());
    EXPECT_TRUE(services.ConfirmAnswers.empty());
}

INSTANTIATE_TEST_SUITE_P(ReplaceInBuffer, ReplaceInBufferAnswers, testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReplaceInBuffer, EachQuestionFollowsWizardStepNineAndIsFollowedByAPump) {
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerYes, AnswerNo, AnswerYes};
    RunState state = StateAskingEachReplace(true);
    Replace("a a a", "a", "bc", "", state, services);
    // The first pump belongs to the scan's first byte, the later ones each follow a question.
    // Offsets refer to the buffer as it stands: after "a" has become "bc", the second "a" has
    // moved from 2 to 3 and the third from 4 to 5. Declining the second moves nothing.
    EXPECT_EQ(services.Log({"GoToStep", "ConfirmReplacement", "PumpMessages"}),
              (std::vector<std::string>{
                  "PumpMessages()",
                  "GoToStep(9)",
                  "ConfirmReplacement(\"a a a\", 0, 1, \"bc\", \"/data/notes.txt\")",
                  "PumpMessages()",
                  "GoToStep(9)",
                  "ConfirmReplacement(\"bc a a\", 3, 1, \"bc\", \"/data/notes.txt\")",
                  "PumpMessages()",
                  "GoToStep(9)",
                  "ConfirmReplacement(\"bc a a\", 5, 1, \"bc\", \"/data/notes.txt\")",
                  "PumpMessages()",
              }));
}

TEST(ReplaceInBuffer, YesToAllHoldsForLaterFilesOfTheRun) {
    ScriptedRunServices services;
    // One answer has to do for two calls. The first call clears AskEachReplace in the shared
    // state, so the second asks nothing.
    services.ConfirmAnswers = {AnswerYesToAll};
    RunState state = StateAskingEachReplace(true);
    EXPECT_EQ(Replace("a a", "a", "b", "", state, services).Buffer, "b b");
    EXPECT_EQ(Replace("a a", "a", "b", "", state, services).Buffer, "b b");
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 1u);
}

TEST(ReplaceInBuffer, UnattendedRunAsksNothingAndReplacesEverything) {
    ScriptedRunServices services;
    services.Unattended = true;
    RunState state = StateAskingEachReplace(true);
    const Outcome outcome = Replace("a a a", "a", "b", "", state, services);
    EXPECT_EQ(outcome.Buffer, "b b b");
    EXPECT_EQ(outcome.Replacements, 3);
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 0u);
    EXPECT_EQ(services.CallCount("GoToStep"), 0u);
    // Running unattended overrides the flag without clearing it, so the state keeps what the user
    // chose.
    EXPECT_TRUE(state.AskEachReplace);
}

TEST(ReplaceInBuffer, ConfirmationGivesTheOccurrenceLengthInTheBuffer) {
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerYes};
    RunState state = StateAskingEachReplace(true);
    const Outcome outcome = Replace("x a \t b y", "a b", "Z", "n", state, services);
    EXPECT_EQ(outcome.Buffer, "x Z y");
    ASSERT_EQ(services.CallCount("ConfirmReplacement"), 1u);
    // The occurrence is "a \t b", five bytes, although the find text has only three. The offset
    // and length must cover what really stands in the buffer, or the question would mark too
    // little.
    EXPECT_EQ(services.Log({"ConfirmReplacement"})[0],
              "ConfirmReplacement(\"x a \\t b y\", 2, 5, \"Z\", \"/data/notes.txt\")");
}

// --- Confirmation context ------------------------------------------------------------------------------

std::string Lines(int from, int to, const std::string& lineEnd) {
    // Adding 100 gives every label the same width, four bytes for the line numbers used here. A
    // line then takes 5 bytes with a line feed and 6 with a carriage return and line feed, which
    // the expected offsets rely on.
    std::string text;
    for (int line = from; line <= to; ++line)
        text += "L" + std::to_string(100 + line) + lineEnd;
    return text;
}

struct ContextCase {
    const char* Name;
    std::string Buffer;
    std::string Find;
    std::string Context;
    // Counted from the start of Context, not from the start of the buffer.
    std::size_t Offset;

    friend void PrintTo(const ContextCase& c, std::ostream* out) { *out << c.Name; }
};

// The limit of eight counts line-break bytes, not lines. With "\n" that shows eight lines, and the
// offset is 8 * 5 + 1 = 41; with "\r\n" it shows four, and the offset is 4 * 6 + 1 = 25. The
// forward reach starts at the occurrence's first byte and ends 512 bytes further on, so an
// occurrence of 512 bytes leaves room for one more byte and one of 513 for none.
const ContextCase kContextCases[] = {
    {"FirstLineShowsFromTheFirstByte", std::string(300, 'x') + "F" + std::string(100, 'y') + "\nz", "F",
     std::string(300, 'x') + "F" + std::string(100, 'y') + "\nz", 300},
    {"ReachesBackAtMost512Bytes", std::string(600, 'x') + "F", "F", std::string(512, 'x') + "F", 512},
    {"ReachesForwardAtMost512BytesFromTheStart", "F" + std::string(600, 'y'), "F",
     "F" + std::string(512, 'y'), 0},
    {"OccurrenceOf513BytesShowsNothingAfterIt", "b" + std::string(513, 'a') + " tail", std::string(513, 'a'),
     "b" + std::string(513, 'a'), 1},
    {"OccurrenceOf512BytesShowsOneByteAfterIt", "b" + std::string(512, 'a') + " tail", std::string(512, 'a'),
     "b" + std::string(512, 'a') + " ", 1},
    {"EightLinesBeforeWithLineFeeds", Lines(1, 10, "\n") + "xF", "F", Lines(3, 10, "\n") + "xF", 41},
    {"FourLinesBeforeWithCarriageReturnsAndLineFeeds", Lines(1, 10, "\r\n") + "xF", "F",
     Lines(7, 10, "\r\n") + "xF", 25},
    {"EightLinesAfterWithoutTheFinalLineBreaks", "xF\n" + Lines(1, 10, "\n"), "F",
     "xF\n" + Lines(1, 8, "\n").substr(0, 8 * 5 - 1), 1},
    {"ControlBytesAreShownAsDots", "a\x01\x1f\0F\t\x7f\r\n"s, "F", "a...F\t\x7f", 4},
};

class ReplaceInBufferContext : public testing::TestWithParam<ContextCase> {};

TEST_P(ReplaceInBufferContext, CutsTheLinesAroundTheOccurrence) {
    const ContextCase& c = GetParam();
    ScriptedRunServices services;
    services.ConfirmAnswers = {AnswerNo};
    RunState state = StateAskingEachReplace(true);
    Replace(c.Buffer, c.Find, "R", "c", state, services);
    ASSERT_EQ(services.CallCount("ConfirmReplacement"), 1u);
    // The last call is the pump after the question, so the question itself is the one before it.
    // The name is checked next in case that order changes.
    const ServiceCall& call = services.Calls()[services.Calls().size() - 2];
    ASSERT_EQ(call.Name, "ConfirmReplacement");
    EXPECT_EQ(call.Arguments[0], c.Context);
    EXPECT_EQ(call.Arguments[1], std::to_string(c.Offset));
    // Without "n" or "l" an occurrence is exactly as long as its find text.
    EXPECT_EQ(call.Arguments[2], std::to_string(c.Find.size()));
}

INSTANTIATE_TEST_SUITE_P(ReplaceInBuffer, ReplaceInBufferContext, testing::ValuesIn(kContextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReplaceInBuffer, ContextShowsTheBufferWithEarlierReplacements) {
    ScriptedRunServices services;
    // The 600 Yes answers double the first 600 letters, and the 100 No answers keep the rest, so
    // the last question looks back over both kinds of text.
    services.ConfirmAnswers.assign(600, AnswerYes);
    services.ConfirmAnswers.insert(services.ConfirmAnswers.end(), 100, AnswerNo);
    RunState state = StateAskingEachReplace(true);
    const Outcome outcome = Replace(std::string(700, 'a'), "a", "XY", "c", state, services);

    std::vector<ServiceCall> questions;
    for (const ServiceCall& call : services.Calls()) {
        if (call.Name == "ConfirmReplacement")
            questions.push_back(call);
    }
    ASSERT_EQ(questions.size(), 700u);
    // The occurrence stands at 2, so only the two inserted bytes come before it. From its own
    // first byte on, the reach of 512 shows 513 letters.
    EXPECT_EQ(questions[1].Arguments[0], "XY" + std::string(513, 'a'));
    EXPECT_EQ(questions[1].Arguments[1], "2");
    // The last question reaches 512 bytes back into the replacements made before it.
    EXPECT_EQ(questions[699].Arguments[0], "Y" + Repeated("XY", 206) + std::string(100, 'a'));
    // The last "a" stands at 600 * 2 + 99 = 1299, and 512 bytes before it is 787, an odd position
    // and therefore a "Y". From there to 1200 come 206 more pairs, then 99 kept letters and the
    // occurrence itself.
    EXPECT_EQ(questions[699].Arguments[1], "512");

    EXPECT_EQ(outcome.Buffer, Repeated("XY", 600) + std::string(100, 'a'));
}

// --- Letting messages through --------------------------------------------------------------------------

struct PumpCase {
    const char* Name;
    std::string Buffer;
    std::string Find;
    std::string Replace;
    // One pump for every 1024 bytes begun, measured on the buffer as it was handed in. Questions
    // would add pumps of their own, but these cases ask none.
    std::size_t Pumps;

    friend void PrintTo(const PumpCase& c, std::ostream* out) { *out << c.Name; }
};

// The last three rows separate the original size from the work done. 2048 letters give 2 pumps
// although the result has 8192 bytes, and 4096 deleted bytes still give 4. In the final row 5002
// bytes need 5 pumps, even though most of them are one run that a partial match passes over.
const PumpCase kPumpCases[] = {
    {"EmptyBufferNone", "", "a", "b", 0},
    {"OneByteOne", "x", "a", "b", 1},
    {"Exactly1024BytesOne", std::string(1024, 'x'), "a", "b", 1},
    {"1025BytesTwo", std::string(1025, 'x'), "a", "b", 2},
    {"3000BytesThree", std::string(3000, 'x'), "a", "b", 3},
    {"GrowingReplacementsCountTheBufferAsFound", std::string(2048, 'a'), "a", "aaaa", 2},
    {"DeletionsCountTheBufferAsFound", Repeated("ab", 2048), "ab", "", 4},
    {"LongWhiteSpaceRunsCountEveryBlock", "a" + std::string(5000, ' ') + "b", "a x", "X", 5},
};

class ReplaceInBufferPumps : public testing::TestWithParam<PumpCase> {};

TEST_P(ReplaceInBufferPumps, OncePerStarted1024Bytes) {
    const PumpCase& c = GetParam();
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    Replace(c.Buffer, c.Find, c.Replace, "n", state, services);
    EXPECT_EQ(services.CallCount("PumpMessages"), c.Pumps);
}

INSTANTIATE_TEST_SUITE_P(ReplaceInBuffer, ReplaceInBufferPumps, testing::ValuesIn(kPumpCases),
                         [](const auto& info) { return "Pumps" + std::string(info.param.Name); });

TEST(ReplaceInBuffer, StopRequestedWhileMessagesPassEndsTheScan) {
    ScriptedRunServices services;
    RunState state = StateAskingEachReplace(false);
    // The count already includes the pump under way, so the stop falls in the second one, at byte
    // 1024. By then exactly 1024 letters have been replaced, and the letter at that position is no
    // longer looked at.
    services.OnPumpMessages = [&] {
        if (services.CallCount("PumpMessages") == 2)
            state.StopRequested = true;
    };
    const Outcome outcome = Replace(std::string(3000, 'a'), "a", "b", "c", state, services);
    EXPECT_EQ(outcome.Buffer, std::string(1024, 'b') + std::string(3000 - 1024, 'a'));
    EXPECT_EQ(outcome.Occurrences, 1024);
    // Work done before a stop is kept and reported, so the call still returns true.
    EXPECT_TRUE(outcome.Returned);
}

// --- Against a plain reference ---------------------------------------------------------------------------

// The matching rules written as plainly as possible, on a buffer changed in place and compared character
// by character. The engine must give the same bytes, counts, questions, pumps and state.
class Reference {
public:
    // Walks the buffer one byte at a time and tries a match at each position, at a cost that does
    // not matter for small cases. Its parameters are those RunRandomCase passes to the function it
    // is given; the file name is taken from the constant above.
    static bool Replace(std::string& buffer, const std::string& findCell, const std::string& replaceCell,
                        const std::string& letters, long long& occurrences, long long& replacements,
                        RunState& state, RunServices& services) {
        // The object keeps a reference to the buffer, so it sees each replacement made below. The
        // table of character starts is a copy of knowledge about that buffer and has to be updated
        // by hand through Splice.
        Reference reference(buffer, DecodeCellText(findCell), letters);
        // Returning before any service is used matches what the engine does for an empty find
        // text.
        if (reference.find_.empty())
            return false;
        const std::string replacement = DecodeCellText(replaceCell);
        const bool unattended = services.IsUnattended();
        long position = 0;
        long shift = 0; // how much longer the buffer has become
        long nextPump = 0;
        bool replaced = false;
        while (position < Size(buffer) && !state.StopRequested) {
            // Subtracting the shift turns the position back into an offset in the original buffer.
            // If 1024 letters have each become four, position is 4096 and shift 3072, so the
            // second pump comes at 1024 as it should. The loop catches up when one occurrence has
            // passed several blocks.
            while (nextPump <= position - shift && !state.StopRequested) {
                services.PumpMessages();
                nextPump += 1024;
            }
            // A stop requested during the pump ends the scan before this position is examined.
            if (state.StopRequested)
                break;
            const long last = reference.MatchAt(position);
            if (last < 0) {
                ++position;
                continue;
            }
            ++occurrences;
            // Taken from the buffer rather than the find text, since a run or a line break may
            // have another length there.
            const long length = last - position + 1;
            bool asked = false;
            int answer = 0;
            if (state.AskEachReplace && !unattended) {
                asked = true;
                const auto [context, offset] = reference.Context(position, last);
                services.GoToStep(9);
                answer = services.ConfirmReplacement(context, offset, length, replacement, kFileName);
                // This pump comes before the answer is acted on. If it requests a stop, the
                // condition below turns down even a Yes. It does not touch nextPump, so the pumps
                // tied to the position keep their own rhythm.
                services.PumpMessages();
                if (answer == AnswerYesToAll)
                    state.AskEachReplace = false;
                if (answer == AnswerCancel)
                    state.StopRequested = true;
            }
            if (unattended ||
                (!state.StopRequested && (!asked || answer == AnswerYes || answer == AnswerYesToAll))) {
                // Has to be worked out before the buffer changes, because it reads the line break
                // inside the occurrence.
                const std::string put = reference.WithLineBreakOf(replacement, position, last);
                buffer.replace(position, length, put);
                // Must follow each change of the buffer; otherwise the starts would describe bytes
                // that have since moved.
                reference.Splice(position, length, put);
                ++replacements;
                replaced = true;
                shift += Size(put) - length;
                // Continuing behind the inserted text is what keeps it from being searched again:
                // "aaa" with "a" to "aa" ends as "aaaaaa".
                position += Size(put);
            } else {
                // A declined occurrence is passed over as a whole, so no other can begin inside
                // it.
                position = last + 1;
            }
        }
        return replaced;
    }

private:
    Reference(const std::string& buffer, std::string find, const std::string& letters)
        : buffer_(buffer), starts_(Starts(buffer)), caseSensitive_(letters.find('c') != std::string::npos),
          runs_(letters.find('n') != std::string::npos), words_(letters.find('w') != std::string::npos),
          lines_(letters.find('l') != std::string::npos), bounds_(letters.find('b') != std::string::npos) {
        // In run mode each run of whitespace in the find text shrinks to a single space, which
        // MatchAt later takes as the sign for a run. "a\t\r\n b" becomes "a b".
        for (char c : find) {
            if (runs_ && White(c)) {
                if (find_.empty() || find_.back() != ' ')
                    find_ += ' ';
            } else {
                find_ += c;
            }
        }
        // Splits the find text into whole characters, the units that MatchAt compares. The inner
        // loop needs no bounds check, because the table has a final true entry at the text's end.
        const std::vector<bool> findStarts = Starts(find_);
        for (std::size_t at = 0; at < find_.size();) {
            std::size_t next = at + 1;
            while (!findStarts[next])
                ++next;
            // With "l" a carriage return and line feed become one unit, so that the pair can match
            // a single line-break byte in the buffer.
            if (lines_ && find_.compare(at, 2, "\r\n") == 0)
                next = at + 2;
            findCharacters_.push_back(find_.substr(at, next - at));
            at = next;
        }
        // The file's first line break is noted before anything is replaced and serves for
        // occurrences that contain none. It stays empty if the file has no line break.
        const std::size_t firstBreak = buffer.find_first_of("\r\n");
        if (firstBreak != std::string::npos)
            fileBreak_ = LineBreakAt(buffer, static_cast<long>(firstBreak));
    }

    // Signed sizes let positions be subtracted and compared with -1 without wrapping round.
    static long Size(const std::string& text) { return static_cast<long>(text.size()); }
    // Byte zero counts as whitespace, while vertical tab and form feed do not.
    static bool White(char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }
    static bool Between(unsigned char c, int low, int high) { return c >= low && c <= high; }
    // Where the characters of a code-page text begin, and its end.
    static std::vector<bool> Starts(const std::string& text) {
        // The table has one entry more than the text has bytes. The last one is true, which ends
        // every forward search for the next character.
        std::vector<bool> starts(text.size() + 1, false);
        // Reads past the end give zero, which lies in none of the ranges tested below.
        const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; };
        for (std::size_t at = 0; at < text.size();) {
            starts[at] = true;
            std::size_t length = 1;
            // A lead byte takes three more bytes if they alternate between digit and lead-byte
            // ranges, one more if that is a valid trail byte, and otherwise stands alone. 81 30 81
            // 30 followed by "0" thus has starts at 0 and 4, while 81 before a space is a
            // character of its own.
            if (Between(byte(at), 0x81, 0xFE)) {
                if (at + 3 < text.size() && Between(byte(at + 1), 0x30, 0x39) && Between(byte(at + 2), 0x81, 0xFE) &&
                    Between(byte(at + 3), 0x30, 0x39))
                    length = 4;
                else if (at + 1 < text.size() && (Between(byte(at + 1), 0x40, 0x7E) || Between(byte(at + 1), 0x80, 0xFE)))
                    length = 2;
            }
            at += length;
        }
        starts[text.size()] = true;
        return starts;
    }
    // A character folded: only a one-byte letter changes.
    std::string Folded(std::string character) const {
        // The size test protects two-byte characters whose second byte happens to be a letter: 81
        // 61 must not turn into 81 41, which is another character.
        if (!caseSensitive_ && character.size() == 1 && character[0] >= 'a' && character[0] <= 'z')
            character[0] = static_cast<char>(character[0] - 32);
        return character;
    }
    // The position must be the start of a character; the final entry of the table ends the search
    // for the next one.
    std::string CharacterAt(long at) const {
        long next = at + 1;
        while (!starts_[next])
            ++next;
        return buffer_.substr(at, next - at);
    }
    // This rule is not written out here: what counts as a word character comes from
    // engine/CharacterRules.h, so the random comparison takes it as given.
    bool WordCharacterAt(long at) const {
        return IsWordCharacter(CodePointOf(TextEncoding::CodePage, CharacterAt(at)));
    }
    // Call this only at a carriage return or line feed. The order matters: "\r\n" is one break,
    // but "\n\r" gives a line feed here and a separate carriage return at the next byte.
    static std::string LineBreakAt(const std::string& text, long at) {
        if (text[at] == '\n')
            return "\n";
        return at + 1 < Size(text) && text[at + 1] == '\n' ? "\r\n" : "\r";
    }

    // Swaps the flags of the removed bytes for those of the inserted text. The final entry of the
    // new flags is left out because the table already has one at its end; for a one-byte text, two
    // flags are computed and one is inserted. The table so stays one entry longer than the buffer.
    // The inserted text is divided into characters by itself, so its last byte never joins with
    // the byte that follows.
    void Splice(long at, long length, const std::string& put) {
        const std::vector<bool> starts = Starts(put);
        starts_.erase(starts_.begin() + at, starts_.begin() + at + length);
        starts_.insert(starts_.begin() + at, starts.begin(), starts.end() - 1);
        putEnd_ = at + Size(put);
    }

    std::string WithLineBreakOf(const std::string& replacement, long start, long last) const {
        if (!lines_)
            return replacement;
        // The file's kind is the fallback; the first line break inside the occurrence takes
        // precedence. If neither exists, the text goes in as typed. For the occurrence "a\nb", the
        // replace text "1\r\n2" becomes "1\n2".
        std::string lineBreak = fileBreak_;
        for (long at = start; at <= last; ++at)
            if (buffer_[at] == '\r' || buffer_[at] == '\n') {
                lineBreak = LineBreakAt(buffer_, at);
                break;
            }
        if (lineBreak.empty())
            return replacement;
        std::string put;
        for (std::size_t at = 0; at < replacement.size(); ++at) {
            if (replacement[at] == '\r' || replacement[at] == '\n') {
                put += lineBreak;
                // Skips the line feed of a pair, which would otherwise be turned into a second
                // line break.
                if (replacement.compare(at, 2, "\r\n") == 0)
                    ++at;
            } else {
                put += replacement[at];
            }
        }
        return put;
    }

    // The last position of the occurrence that starts at `start`, or -1.
    long MatchAt(long start) const {
        const std::string& b = buffer_;
        // A position inside a character starts nothing, even if the bytes from there on equal the
        // find text.
        if (!starts_[start])
            return -1;
        if (words_ && start > 0 && !White(b[start - 1]))
            return -1;
        // An occurrence that begins with whitespace has to begin at the first byte of a run. This
        // looks at the buffer as it stands, so whitespace at the end of an inserted text counts as
        // well.
        if (runs_ && start > 0 && White(b[start]) && White(b[start - 1]))
            return -1;
        // A line break of the file is one character; one that a replace text ends with is not the file's.
        if (lines_ && start > 0 && start != putEnd_ && b[start] == '\n' && b[start - 1] == '\r')
            return -1;
        // Steps back to the first byte of the preceding character before testing it. Its last byte
        // alone would mislead, since the trail byte of a two-byte character may look like an ASCII
        // letter.
        if (bounds_ && start > 0) {
            long before = start - 1;
            while (!starts_[before])
                --before;
            if (WordCharacterAt(before))
                return -1;
        }
        long at = start;
        long last = start;
        for (std::size_t k = 0; k < findCharacters_.size(); ++k) {
            if (at >= Size(b))
                return -1;
            const std::string& wanted = findCharacters_[k];
            if (runs_ && wanted == " ") {
                if (!White(b[at]))
                    return -1;
                // At the end of the find text a run takes just this one byte: "a " in "a   b"
                // covers two bytes, and replacing it with "X" leaves "X  b".
                last = at++;
                // A run inside the find text takes the whole run; one at its end only the run's first byte.
                if (k + 1 < findCharacters_.size())
                    while (at < Size(b) && White(b[at]))
                        last = at++;
                continue;
            }
            if (lines_ && (wanted == "\r\n" || wanted == "\r" || wanted == "\n")) {
                if (b[at] != '\r' && b[at] != '\n')
                    return -1;
                // One or two bytes, depending on what the buffer has here. The kind in the find
                // text no longer matters.
                const long length = Size(LineBreakAt(b, at));
                last = at + length - 1;
                at += length;
                continue;
            }
            // Comparing whole characters, not bytes, also keeps an occurrence from ending in the
            // middle of one.
            const std::string found = CharacterAt(at);
            if (Folded(found) != Folded(wanted))
                return -1;
            last = at + Size(found) - 1;
            at += Size(found);
        }
        // The end is tested only for the one way the text can match from this start. If the test
        // fails, the caller moves on by a single byte, so an occurrence that begins inside the
        // rejected one is still found.
        if (words_ && last + 1 < Size(b) && !White(b[last + 1]))
            return -1;
        if (bounds_ && last + 1 < Size(b) && WordCharacterAt(last + 1))
            return -1;
        return last;
    }

    // Takes the first and last byte of the occurrence and returns the text around it with the
    // occurrence's offset in that text. Both ends are found in three steps: move outwards to a
    // limit, drop line breaks at the edge, then drop a character that the limit has cut.
    std::pair<std::string, std::size_t> Context(long s, long i) const {
        const std::string& b = buffer_;
        const auto lineBreak = [&](long k) { return b[k] == 10 || b[k] == 13; };
        long k = s;
        int n = 0;
        while (!(k == 0 || (n >= 8 && lineBreak(k)) || s - k >= 512)) {
            n += lineBreak(k);
            --k;
        }
        while (k < s && lineBreak(k))
            ++k;
        long e = i;
        n = 0;
        // The line breaks are counted from the occurrence's last byte, but the reach is measured
        // from its first. A long occurrence thus uses up the room for the text after it.
        while (!(e == Size(b) - 1 || (n >= 8 && lineBreak(e)) || e - s >= 512)) {
            n += lineBreak(e);
            ++e;
        }
        // Stops at the occurrence's last byte, so line breaks that belong to the occurrence remain
        // visible.
        while (e > i && lineBreak(e))
            --e;
        // Characters cut by the reach are left out.
        const std::vector<bool> standing = Starts(b);
        // The starts are worked out anew from the whole buffer here, unlike starts_, which keeps
        // inserted texts divided by themselves.
        while (!standing[k])
            ++k;
        while (!standing[e + 1])
            --e;
        std::string context = b.substr(k, e - k + 1);
        // Other control bytes become dots, one for one, so the offset stays valid. The cast
        // matters where char is signed: bytes from 0x80 up would be negative and would turn into
        // dots too.
        for (char& c : context) {
            if (static_cast<unsigned char>(c) < 32 && c != 9 && c != 10 && c != 13)
                c = '.';
        }
        return {context, static_cast<std::size_t>(s - k)};
    }

    // Refers to the caller's string, which Replace changes directly; the object must not outlive
    // it.
    const std::string& buffer_;
    std::vector<bool> starts_; // of the buffer as it stands
    std::string find_;
    std::vector<std::string> findCharacters_;
    std::string fileBreak_;
    long putEnd_ = -1; // where the last replace text put in ends
    bool caseSensitive_;
    bool runs_;
    bool words_;
    bool lines_;
    bool bounds_;
};

struct RandomCase {
    // Everything that decides the course of one scan, so that the same case can be run twice, once
    // through each implementation.
    std::string Buffer;
    std::string Find;
    std::string Replace;
    std::string Letters;
    bool Ask = false;
    bool Unattended = false;
    std::vector<int> Answers;
    std::size_t StopAtPump = 0; // 0: never

    // The answers are left out of the text. They can still be recovered, because the trace also
    // names the round and the seed is fixed.
    std::string Describe() const {
        ServiceCall call{"Case", {Buffer, Find, Replace, Letters}, {true, true, true, true}};
        return call.Text() + " ask=" + std::to_string(Ask) + " unattended=" + std::to_string(Unattended) +
               " stopAtPump=" + std::to_string(StopAtPump);
    }
};

class RandomCases {
public:
    explicit RandomCases(unsigned seed) : random_(seed) {}

    RandomCase Next() {
        RandomCase c;
        // One case in ten may be up to 5999 bytes long and so crosses several pump blocks; the
        // others stay below 40 bytes, which keeps thousands of rounds cheap and failures readable.
        const std::size_t length = Chance(10) ? Pick(6000) : Pick(40);
        // Long buffers repeat a few short pieces so that occurrences and runs stay frequent.
        std::vector<std::string> pieces;
        for (int count = 0; count < 4; ++count)
            pieces.push_back(Text(1 + Pick(8)));
        while (c.Buffer.size() < length)
            c.Buffer += Chance(3) ? Text(1) : pieces[Pick(pieces.size())];
        // Cuts off what the last piece added too much, possibly in the middle of a character.
        c.Buffer.resize(length);

        // Half of the cases with a non-empty buffer take the find text from the buffer itself,
        // because a random text would seldom occur there. The test for an empty buffer comes first
        // since Pick cannot choose below zero.
        if (!c.Buffer.empty() && Chance(2)) {
            const std::size_t from = Pick(c.Buffer.size());
            c.Find = c.Buffer.substr(from, 1 + Pick(5));
            if (Chance(3))
                FlipCase(c.Find);
        } else {
            // The length may be zero, which also covers the early return for an empty find text.
            c.Find = Text(Pick(5));
        }
        c.Replace = Text(Pick(4));
        // Each letter is on in half of the cases, independently of the others, so combinations of
        // modes come up as well.
        for (char letter : std::string("cnwlb")) {
            if (Chance(2))
                c.Letters += letter;
        }
        c.Ask = Chance(2);
        c.Unattended = Chance(10);
        // The order matters: Pick(4) reaches only Yes and No, and only one draw in thirty uses all
        // six entries. Most questions therefore do not end the asking or the scan early.
        const int answers[] = {AnswerYes, AnswerYes, AnswerNo, AnswerNo, AnswerYesToAll, AnswerCancel};
        // One more answer than the buffer has bytes. An occurrence takes at least one byte and
        // inserted text is not searched, so the queue cannot run out.
        for (std::size_t count = 0; count <= c.Buffer.size(); ++count)
            c.Answers.push_back(Chance(30) ? answers[Pick(6)] : answers[Pick(4)]);
        if (Chance(8))
            c.StopAtPump = 1 + Pick(6);
        return c;
    }

private:
    // The argument must be at least 1: zero would wrap round to the largest value and give an
    // index far out of range. The C++ standard fixes the generator's numbers but not how the
    // distribution uses them, so the same seed may give other cases with another standard library.
    std::size_t Pick(std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_);
    }
    bool Chance(std::size_t oneIn) { return Pick(oneIn) == 0; }
    std::string Text(std::size_t length) {
        // The zero byte is appended as a single character because a C string would end there.
        // Bytes are drawn singly, so the two halves of "中" also turn up alone or joined with other
        // bytes: its lead byte followed by "a" makes a different two-byte character.
        static const std::string bytes = "aAbB (\t\n\r"s + '\0' + "\x01" + ToCodePage("中");
        std::string text;
        for (std::size_t count = 0; count < length; ++count)
            text += bytes[Pick(bytes.size())];
        return text;
    }
    void FlipCase(std::string& text) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
    }

    std::mt19937 random_;
};

struct RandomRun {
    Outcome Result;
    RunState State;
    std::vector<std::string> Log;
};

// Both implementations pass through here, so they get the same starting state, answers and stop.
// The function passed in receives the texts in cell form.
template <typename Function> RandomRun RunRandomCase(const RandomCase& c, Function replace) {
    RandomRun run;
    run.State.Reset(c.Ask);
    ScriptedRunServices services;
    services.Unattended = c.Unattended;
    services.ConfirmAnswers.assign(c.Answers.begin(), c.Answers.end());
    // The stop is written into the state of this very run, to which the function below holds a
    // reference, so it takes effect while the scan is under way.
    services.OnPumpMessages = [&] {
        if (c.StopAtPump != 0 && services.CallCount("PumpMessages") == c.StopAtPump)
            run.State.StopRequested = true;
    };
    run.Result.Buffer = c.Buffer;
    run.Result.Returned =
        replace(run.Result.Buffer, EncodeCellText(c.Find), EncodeCellText(c.Replace), c.Letters,
                run.Result.Occurrences, run.Result.Replacements, run.State, services);
    // Keeps only the three calls that both sides must make alike, with their arguments and order;
    // other calls may differ.
    run.Log = services.Log({"GoToStep", "ConfirmReplacement", "PumpMessages"});
    return run;
}

TEST(ReplaceInBuffer, AgreesWithThePlainReferenceOnRandomCases) {
    RandomCases cases(20240611);
    // Ends after the first round that fails, so the output describes one case and not thousands.
    for (int round = 0; round < 4000 && !testing::Test::HasFailure(); ++round) {
        const RandomCase c = cases.Next();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + c.Describe());
        const RandomRun expected = RunRandomCase(c, Reference::Replace);
        // The lambda adds the file name, which the reference takes from the constant itself, and
        // so gives both sides the same signature.
        const RandomRun actual =
            RunRandomCase(c, [](std::string& buffer, const std::string& find, const std::string& replace,
                                const std::string& letters, long long& occurrences, long long& replacements,
                                RunState& state, RunServices& services) {
                return ReplaceInBuffer(buffer, find, replace, letters, kFileName, occurrences, replacements,
                                       state, services);
            });
        EXPECT_EQ(actual.Result.Buffer, expected.Result.Buffer);
        EXPECT_EQ(actual.Result.Occurrences, expected.Result.Occurrences);
        EXPECT_EQ(actual.Result.Replacements, expected.Result.Replacements);
        EXPECT_EQ(actual.Result.Returned, expected.Result.Returned);
        EXPECT_EQ(actual.State.StopRequested, expected.State.StopRequested);
        EXPECT_EQ(actual.State.AskEachReplace, expected.State.AskEachReplace);
        // The log holds each question's context, offset, length and replace text, so this line
        // also compares the whole context calculation and the places of the pumps.
        EXPECT_EQ(actual.Log, expected.Log);
    }
}

} // namespace
