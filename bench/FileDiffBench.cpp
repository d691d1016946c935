// The time to show one file's changes in the preview: its changes computed from its contents, and the
// hunks the preview window shows (the first 300), or all of them for a unified diff, on 100 MB of text.
#include "batch/BatchDefinition.h"
#include "engine/ChangeHunks.h"
#include "engine/FileChanges.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kSize = 100u << 20;

// Lines of 64 bytes; every `spacing`-th line holds the find text.
std::string Text(std::size_t spacing) {
    std::string text;
    text.reserve(kSize + 64);
    for (std::size_t line = 0; text.size() < kSize; ++line)
        text += line % spacing == 0 ? "a line with the needle in it, and some more words to fill it.\n"
                                    : "a plain line of text, with nothing to find in it at all, ok.\n";
    return text;
}

Table Pair() {
    Table strings = BatchDefinition().Strings;
    GridAppendRow(strings);
    strings.SetCell(1, 0, "needle");
    strings.SetCell(1, 1, "pin");
    strings.SetCell(1, 2, "c");
    return strings;
}

void ChangesAndShownHunks(benchmark::State& state) {
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    const Table strings = Pair();
    for (auto _ : state) {
        const FileChanges changes = ComputeFileChanges(text, strings);
        benchmark::DoNotOptimize(MakeDiffHunks(changes, ShownEncoding::CodePage, 3, 301));
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void WholeUnifiedDiff(benchmark::State& state) {
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    const Table strings = Pair();
    for (auto _ : state) {
        const FileChanges changes = ComputeFileChanges(text, strings);
        benchmark::DoNotOptimize(UnifiedDiffText(changes, ShownEncoding::CodePage, "a/f", "b/f"));
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

} // namespace

// One line in a hundred, and every line.
BENCHMARK(ChangesAndShownHunks)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeUnifiedDiff)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
