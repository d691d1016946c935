#include "QuietRunServices.h"
#include "engine/RegexReplace.h"
#include "engine/ReplaceInBuffer.h"
#include "engine/RunState.h"
#include "platform/CodePage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64u << 20;

// Letting messages through costs one virtual call, as it would in the program when nothing is pending.
class QuietServices : public QuietRunServices {
public:
    QuietServices() : QuietRunServices(false) {}
    void PumpMessages() override { benchmark::ClobberMemory(); }
};

// Lines of ten words of ordinary text; every `matchEvery`-th line (none when 0) holds "old target".
std::string WordText(std::size_t matchEvery) {
    static const char* const kWords[] = {
        "the",     "of",     "and",     "value",  "line",   "file",    "text",   "string",  "data",
        "order",   "market", "report",  "system", "number", "result",  "people", "water",   "house",
        "program", "little", "between", "never",  "before", "country", "should", "under",   "paper",
        "always",  "letter", "morning", "simple", "record", "channel", "reader", "nothing", "station",
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::string text;
    text.reserve(kBufferSize + 256);
    for (std::size_t line = 1; text.size() < kBufferSize; ++line) {
        for (int word = 0; word < 10; ++word) {
            if (word > 0)
                text += ' ';
            if (matchEvery != 0 && line % matchEvery == 0 && word == 4)
                text += "old target";
            else
                text += kWords[pick(random)];
        }
        text += '\n';
    }
    text.resize(kBufferSize);
    return text;
}

// A replacement every 16 bytes.
std::string DenseText(std::size_t size) {
    const std::string unit = "lorem ipsum KEY\n";
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += unit;
    return text;
}

const std::string& PlainText() {
    static const std::string text = WordText(0);
    return text;
}
const std::string& OnePercentText() {
    static const std::string text = WordText(100);
    return text;
}
const std::string& EverySixteenBytesText() {
    static const std::string text = DenseText(kBufferSize);
    return text;
}
const std::string& EverySixteenBytesQuarterText() {
    static const std::string text = DenseText(kBufferSize / 4);
    return text;
}

// Lines of Chinese words in the code page; the find text is a character pair found nowhere, made of a
// word's second character and the next word's first, so that every straddling candidate is refused.
const std::string& ChineseText() {
    static const std::string text = [] {
        const std::string words[] = {ToCodePage("我们"), ToCodePage("学生"), ToCodePage("的"),
                                     ToCodePage("问题"), ToCodePage("中文"), ToCodePage("文件"),
                                     ToCodePage("，"),   ToCodePage("。\n")};
        std::mt19937 random(11);
        std::string built;
        built.reserve(kBufferSize + 16);
        while (built.size() < kBufferSize)
            built += words[random() % std::size(words)];
        built.resize(kBufferSize);
        return built;
    }();
    return text;
}
// The worst case of matching that tries each start in turn: a find text of 1 MB whose first half begins
// at every position of 2 MB, and which fails in its middle.
const std::string& TwoMegabytesOfOneLetter() {
    static const std::string text(2u << 20, 'a');
    return text;
}

struct Case {
    const char* Name;
    const std::string& (*Text)();
    std::string Find;
    std::string Replace;
    std::string Letters;
    // A pair with "x" goes through the regular-expression matcher: compiled once, then applied.
    bool Regex = false;
};

std::vector<Case> Cases() {
    const std::string longFind = std::string(1u << 19, 'a') + "b" + std::string(1u << 19, 'a');
    return {
        {"NoMatch", PlainText, "seated", "x", "c"},
        {"OnePercentOfLines", OnePercentText, "target", "goal", "c"},
        {"EverySixteenBytes", EverySixteenBytesText, "KEY", "value", "c"},
        // The same on a quarter of the buffer: a quarter of the time when the cost is linear.
        {"EverySixteenBytesQuarterBuffer", EverySixteenBytesQuarterText, "KEY", "value", "c"},
        {"EverySixteenBytesSameLength", EverySixteenBytesText, "KEY", "LCK", "c"},
        {"EverySixteenBytesShorter", EverySixteenBytesText, "KEY", "k", "c"},
        {"WhiteSpaceMode", OnePercentText, "old{TAB} target", "goal", "cn"},
        {"WhiteSpaceModeNoMatch", PlainText, "seated  place", "x", "cn"},
        {"WholeWordMode", OnePercentText, "target", "goal", "cw"},
        {"WholeWordModeNoMatch", PlainText, "seated", "x", "cw"},
        {"CaseInsensitive", OnePercentText, "TARGET", "goal", ""},
        {"CaseInsensitiveNoMatch", PlainText, "SEATED", "x", ""},
        {"AllModesTogether", OnePercentText, "OLD  TARGET", "goal", "nw"},
        // The regular-expression matcher beside the plain one on the same buffer: plain text (which goes
        // to the plain matcher), a class and an alternation.
        {"RegexPlainText", OnePercentText, "target", "goal", "c", true},
        {"RegexPlainTextNoMatch", PlainText, "seated", "x", "c", true},
        {"RegexClass", OnePercentText, "tar[a-z]et", "goal", "c", true},
        {"RegexAlternation", OnePercentText, "target|seated", "goal", "c", true},
        {"RegexGroupsInTheReplacement", OnePercentText, "(old) (target)", "$2 $1", "c", true},
        {"LineBreaksAndWordBounds", OnePercentText, "target", "goal", "clb"},
        {"ChineseNoMatch", ChineseText, ToCodePage("世界"), "x", "c"},
        {"ChineseCaseInsensitiveWordBounds", ChineseText, ToCodePage("学生"), ToCodePage("同学"), "b"},
        {"LongFindTextOverTwoMegabytes", TwoMegabytesOfOneLetter, longFind, "x", "c"},
    };
}

void RunCase(benchmark::State& bench, const Case& pair) {
    QuietServices services;
    RunState runState;
    runState.Reset(false);
    RegexPairs regexPairs;
    const RegexPairs::Entry* regex = nullptr;
    if (pair.Regex) {
        regex = &regexPairs.Get(pair.Find, pair.Replace, pair.Letters + "x", RegexEncoding::CodePage);
        if (!regex->Pair) {
            bench.SkipWithError("the pattern cannot be used");
            return;
        }
    }
    const std::string& text = pair.Text();
    long long occurrences = 0;
    long long replacements = 0;
    std::string buffer;
    for (auto _ : bench) {
        bench.PauseTiming();
        buffer = text;
        occurrences = 0;
        replacements = 0;
        bench.ResumeTiming();
        if (regex) {
            const RegexPassResult result = ReplaceRegexInBuffer(
                buffer, *regex->Pair, "/bench.txt", occurrences, replacements, runState, services);
            if (!result.Failure.empty())
                bench.SkipWithError(result.Failure.c_str());
        } else {
            ReplaceInBuffer(buffer, pair.Find, pair.Replace, pair.Letters, "/bench.txt", occurrences,
                            replacements, runState, services);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    const double bytes = static_cast<double>(text.size()) * static_cast<double>(bench.iterations());
    bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    bench.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    bench.counters["occurrences"] = static_cast<double>(occurrences);
    bench.counters["replacements"] = static_cast<double>(replacements);
}

// On a shared machine the fastest of several repetitions says most about the code itself.
double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    for (const Case& pair : Cases())
        benchmark::RegisterBenchmark(pair.Name, [pair](benchmark::State& bench) { RunCase(bench, pair); })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", Fastest);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
