// Runs one whole batch through the engine with services that never ask, as an unattended run does:
//   bench_batch_run <folder> <masks> <exclusions> <find> <replace> [collect]
// Masks and exclusions are lists separated by ";" (one table row each; "-" for none). With "collect" only
// the file list is gathered. Prints the number of files and the wall time.
#include "QuietRunServices.h"
#include "batch/BatchDefinition.h"
#include "batch/SubfolderDepth.h"
#include "engine/BatchEngine.h"
#include "platform/RunJournal.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void SetRow(Table& table, std::initializer_list<std::string> cells) {
    int col = 0;
    for (const std::string& cell : cells)
        table.SetCell(1, col++, cell);
}

void SetMasks(Table& table, const std::string& list) {
    if (list == "-")
        return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(';', start);
        GridAppendRow(table);
        table.SetCell(table.RowCount() - 1, 0, list.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: %s folder masks exclusions find replace "
                     "[collect | collect-no-ignore-files | preview | journal=FOLDER]\n",
                     argv[0]);
        return 2;
    }
    const bool withoutIgnoreFiles = argc > 6 && std::strcmp(argv[6], "collect-no-ignore-files") == 0;
    const bool collectOnly = argc > 6 && (std::strcmp(argv[6], "collect") == 0 || withoutIgnoreFiles);
    // A preview collects and matches as the run does and writes nothing.
    const bool previewOnly = argc > 6 && std::strcmp(argv[6], "preview") == 0;
    // With a journal the run keeps what undoing it needs, as the program does.
    const std::string journalFolder =
        argc > 6 && std::strncmp(argv[6], "journal=", 8) == 0 ? argv[6] + 8 : "";

    BatchDefinition batch;
    SetRow(batch.Directories, {argv[1], SubfolderDepthText(SubfolderDepth::All)});
    SetMasks(batch.FileTypes, argv[2]);
    SetMasks(batch.ExcludeFileTypes, argv[3]);
    SetRow(batch.Strings, {argv[4], argv[5], "c"});
    batch.Options.Backup = BackupMode::None;
    batch.Options.PromptEachReplace = false;
    batch.Options.UseIgnoreFiles = !withoutIgnoreFiles;

    QuietRunServices services(true);
    BatchEngine engine(batch, services);
    RunJournal journal(journalFolder);
    if (!journalFolder.empty())
        engine.SetUndoJournal(&journal);
    const auto start = std::chrono::steady_clock::now();
    RunPreview preview;
    if (collectOnly)
        engine.CollectFiles(false);
    else if (previewOnly)
        engine.PreviewBatch(preview);
    else
        engine.FindAndReplaceMnuClick();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%d files, %d with occurrences, %.3f s\n", GridEntryCount(engine.FileList()),
                previewOnly ? static_cast<int>(preview.Files.size()) : GridEntryCount(engine.Statistics()),
                elapsed.count());
    return engine.ExitCode();
}
