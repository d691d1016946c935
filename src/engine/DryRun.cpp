/*
 * Turns the engine's preview of a batch into a unified diff and a summary, and prints them on
 * separate streams. The preview must succeed before the changes of its files are asked for one by
 * one. The summary travels in the code page and goes through UTF-8 to the locale's encoding when
 * printed, the same way as the undo report.
 */
#include "DryRun.h"

#include "ChangeHunks.h"
#include "UndoReport.h"
#include "platform/CodePage.h"
#include "platform/LocaleText.h"
#include "platform/RunJournal.h"

namespace {

// Drops one leading slash, so "a/" and "/home/x.txt" give "a/home/x.txt".
std::string DiffLabel(const char* side, const std::string& path) {
    const std::string utf8 = ToUtf8(path);
    return side + (utf8.starts_with("/") ? utf8.substr(1) : utf8);
}

void Print(std::FILE* stream, const std::string& utf8) {
    const std::string text = Utf8ToLocale(utf8);
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

DryRunOutput DryRunBatch(BatchEngine& engine) {
    DryRunOutput output;
    RunPreview preview;
    if (!engine.PreviewBatch(preview)) {
        output.ExitCode = engine.ExitCode();
        output.Summary = ToCodePage("预览: 没有可以预览的内容.");
        return output;
    }
    int writing = 0;
    long long replacements = 0;
    for (const PreviewFile& file : preview.Files) {
        if (!file.Writable || file.Replacements == 0)
            continue;
        // A file whose changes cannot be had, or come out empty, is counted in neither total, so
        // the summary agrees with the diff.
        const auto changes = engine.ChangesOf(file);
        if (!changes || changes->Changes.empty())
            continue;
        ++writing;
        replacements += file.Replacements;
        output.Diff += UnifiedDiffText(*changes, DetectShownEncoding(changes->Old),
                                       DiffLabel("a/", file.Path), DiffLabel("b/", file.Path));
    }
    output.Summary = ToCodePage("预览: 共 ") + std::to_string(preview.FilesCollected) +
                     ToCodePage(" 个文件, 其中 ") + std::to_string(writing) +
                     ToCodePage(" 个文件会被修改, 共 ") + std::to_string(replacements) +
                     ToCodePage(" 处替换; 没有写入任何文件.");
    output.ExitCode = writing > 0 ? 3 : 0;
    return output;
}

int PrintDryRun(BatchEngine& engine, std::FILE* out, std::FILE* err) {
    const DryRunOutput output = DryRunBatch(engine);
    Print(out, output.Diff);
    // Flushed before the summary is written, so that the diff comes first when both streams end at
    // one terminal.
    std::fflush(out);
    Print(err, ToUtf8(output.Summary) + "\n");
    return output.ExitCode;
}

int PrintUndoLastRun(std::FILE* err) {
    const UndoOutcome outcome = UndoLastRun(UndoJournalFolder());
    Print(err, ToUtf8(UndoReportText(outcome)) + "\n");
    return UndoExitCode(outcome);
}
