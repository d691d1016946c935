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

void RunPair(benchmark::State& bench, const std::string& text, const std::string& find,
             const std::string& replace, const std::string& letters) {
    QuietServices services;
    RunState runState;
    runState.Reset(false);
    long long occurrences = 0;
    long long replacements = 0;
    std::string buffer;
    for (auto _ : bench) {
        bench.PauseTiming();
        buffer = text;
        occurrences = 0;
        replacements = 0;
        bench.ResumeTiming();
        ReplaceInBuffer(buffer, find, replace, letters, "/bench.txt", occurrences, replacements, runState,
                        services);
        benchmark::DoNotOptimize(buffer.data());
    }
    const double bytes = static_cast<double>(text.size()) * static_cast<double>(bench.iterations());
    bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    bench.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    bench.counters["occurrences"] = static_cast<double>(occurrences);
    bench.counters["replacements"] = static_cast<double>(replacements);
}

void NoMatch(benchmark::State& bench) {
    RunPair(bench, PlainText(), "seated", "x", "c");
}
void OnePercentOfLines(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "target", "goal", "c");
}
void EverySixteenBytes(benchmark::State& bench) {
    RunPair(bench, EverySixteenBytesText(), "KEY", "value", "c");
}
// The same on a quarter of the buffer: a quarter of the time when the cost is linear.
void EverySixteenBytesQuarterBuffer(benchmark::State& bench) {
    RunPair(bench, EverySixteenBytesQuarterText(), "KEY", "value", "c");
}
void EverySixteenBytesSameLength(benchmark::State& bench) {
    RunPair(bench, EverySixteenBytesText(), "KEY", "LCK", "c");
}
void EverySixteenBytesShorter(benchmark::State& bench) {
    RunPair(bench, EverySixteenBytesText(), "KEY", "k", "c");
}
void WhiteSpaceMode(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "old{TAB} target", "goal", "cn");
}
void WhiteSpaceModeNoMatch(benchmark::State& bench) {
    RunPair(bench, PlainText(), "seated  place", "x", "cn");
}
void WholeWordMode(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "target", "goal", "cw");
}
void WholeWordModeNoMatch(benchmark::State& bench) {
    RunPair(bench, PlainText(), "seated", "x", "cw");
}
void CaseInsensitive(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "TARGET", "goal", "");
}
void CaseInsensitiveNoMatch(benchmark::State& bench) {
    RunPair(bench, PlainText(), "SEATED", "x", "");
}
void AllModesTogether(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "OLD  TARGET", "goal", "nw");
}
void LineBreaksAndWordBounds(benchmark::State& bench) {
    RunPair(bench, OnePercentText(), "target", "goal", "clb");
}

// Lines of Chinese words in the code page; the find text is a character pair found nowhere, made of a
// word's second character and the next word's first, so that every straddling candidate is refused.
const std::string& ChineseText() {
    static const std::string text = [] {
        const std::string words[] = {ToCodePage("我们"), ToCodePage("学生"), ToCodePage("的"), ToCodePage("问题"),
                                     ToCodePage("中文"), ToCodePage("文件"), ToCodePage("，"), ToCodePage("。\n")};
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
void ChineseNoMatch(benchmark::State& bench) {
    RunPair(bench, ChineseText(), ToCodePage("世界"), "x", "c");
}
void ChineseCaseInsensitiveWordBounds(benchmark::State& bench) {
    RunPair(bench, ChineseText(), ToCodePage("学生"), ToCodePage("同学"), "b");
}

// The worst case of matching that tries each start in turn: a find text of 1 MB whose first half begins
// at every position of 2 MB, and which fails in its middle.
void LongFindTextOverTwoMegabytes(benchmark::State& bench) {
    static const std::string text(2u << 20, 'a');
    static const std::string find = std::string(1u << 19, 'a') + "b" + std::string(1u << 19, 'a');
    RunPair(bench, text, find, "x", "c");
}

// A pair with "x" as a run applies it: compiled once, then applied to the buffer.
void RunRegexPair(benchmark::State& bench, const std::string& text, const std::string& find,
                  const std::string& replace, const std::string& letters) {
    QuietServices services;
    RunState runState;
    runState.Reset(false);
    RegexPairs pairs;
    const RegexPairs::Entry& entry = pairs.Get(find, replace, letters + "x", RegexEncoding::CodePage);
    if (!entry.Pair) {
        bench.SkipWithError("the pattern cannot be used");
        return;
    }
    long long occurrences = 0;
    long long replacements = 0;
    std::string buffer;
    for (auto _ : bench) {
        bench.PauseTiming();
        buffer = text;
        occurrences = 0;
        replacements = 0;
        bench.ResumeTiming();
        const RegexPassResult result = ReplaceRegexInBuffer(buffer, *entry.Pair, "/bench.txt", occurrences,
                                                            replacements, runState, services);
        if (!result.Failure.empty())
            bench.SkipWithError(result.Failure.c_str());
        benchmark::DoNotOptimize(buffer.data());
    }
    const double bytes = static_cast<double>(text.size()) * static_cast<double>(bench.iterations());
    bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    bench.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    bench.counters["occurrences"] = static_cast<double>(occurrences);
    bench.counters["replacements"] = static_cast<double>(replacements);
}

// The regular-expression matcher beside the plain one on the same buffer: plain text (which goes to the
// plain matcher), a class and an alternation.
void RegexPlainText(benchmark::State& bench) {
    RunRegexPair(bench, OnePercentText(), "target", "goal", "c");
}
void RegexPlainTextNoMatch(benchmark::State& bench) {
    RunRegexPair(bench, PlainText(), "seated", "x", "c");
}
void RegexClass(benchmark::State& bench) {
    RunRegexPair(bench, OnePercentText(), "tar[a-z]et", "goal", "c");
}
void RegexAlternation(benchmark::State& bench) {
    RunRegexPair(bench, OnePercentText(), "target|seated", "goal", "c");
}
void RegexGroupsInTheReplacement(benchmark::State& bench) {
    RunRegexPair(bench, OnePercentText(), "(old) (target)", "$2 $1", "c");
}

// On a shared machine the fastest of several repetitions says most about the code itself.
double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

} // namespace

#define SORVANE_BENCHMARK(name)                                                                              \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest)

SORVANE_BENCHMARK(NoMatch);
SORVANE_BENCHMARK(OnePercentOfLines);
SORVANE_BENCHMARK(EverySixteenBytes);
SORVANE_BENCHMARK(EverySixteenBytesQuarterBuffer);
SORVANE_BENCHMARK(EverySixteenBytesSameLength);
SORVANE_BENCHMARK(EverySixteenBytesShorter);
SORVANE_BENCHMARK(WhiteSpaceMode);
SORVANE_BENCHMARK(WhiteSpaceModeNoMatch);
SORVANE_BENCHMARK(WholeWordMode);
SORVANE_BENCHMARK(WholeWordModeNoMatch);
SORVANE_BENCHMARK(CaseInsensitive);
SORVANE_BENCHMARK(CaseInsensitiveNoMatch);
SORVANE_BENCHMARK(AllModesTogether);
SORVANE_BENCHMARK(RegexPlainText);
SORVANE_BENCHMARK(RegexPlainTextNoMatch);
SORVANE_BENCHMARK(RegexClass);
SORVANE_BENCHMARK(RegexAlternation);
SORVANE_BENCHMARK(RegexGroupsInTheReplacement);
SORVANE_BENCHMARK(LineBreaksAndWordBounds);
SORVANE_BENCHMARK(ChineseNoMatch);
SORVANE_BENCHMARK(ChineseCaseInsensitiveWordBounds);
SORVANE_BENCHMARK(LongFindTextOverTwoMegabytes);

BENCHMARK_MAIN();
