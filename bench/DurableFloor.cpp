// The durable floor of a whole run: reads every file of a tree once and writes the files that change by
// the same safe protocol as a run (flushed before the rename, flushes overlapped as a run overlaps them),
// with no search at all: the new contents are taken from a finished copy of the tree.
//   bench_durable_floor <tree> <finished copy>
#include "engine/CommitQueue.h"
#include "platform/FileSystem.h"
#include "platform/OpenedFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s tree finished-copy\n", argv[0]);
        return 2;
    }
    const fs::path tree = argv[1];
    const fs::path finished = argv[2];

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    const auto start = std::chrono::steady_clock::now();
    CommitQueue commits(16);
    int written = 0;
    for (const fs::path& file : files) {
        std::string contents;
        OpenedFile opened;
        if (OpenFileBeneath(tree.string(), file.string(), {tree.string()}, opened) != OpenOutcome::Opened ||
            ReadOpenedFile(opened, contents) != ReadResult::Ok)
            return 1;
        std::string result;
        if (ReadWholeFile((finished / fs::relative(file, tree)).string(), result) != ReadResult::Ok)
            return 1;
        if (result == contents)
            continue;
        ++written;
        if (!commits.Accepts(result.size())) {
            if (commits.Drain() || RewriteOpenedFile(opened, result, {}) != RewriteOutcome::Done)
                return 1;
        } else if (commits.Submit(file.string(), std::move(opened), std::move(result), {}, 0)) {
            return 1;
        }
        if (commits.FinishReady())
            return 1;
    }
    if (commits.Drain())
        return 1;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%zu files, %d written, %.3f s\n", files.size(), written, elapsed.count());
    return 0;
}
