/*
 * Carries a command request through to an exit code. A request in error ends at once; one that
 * only saves its batch ends after the save; otherwise the batch is taken from the request or
 * loaded from its file and given to the engine, as a preview or as a real run. During a real run a
 * signal handler sets a flag that the run services turn into a stop request, and the statistics
 * are written after the handlers are gone.
 */
#include "ConsoleRun.h"

#include "BatchEngine.h"
#include "ConsoleRunServices.h"
#include "DryRun.h"
#include "batch/DefinitionFile.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "platform/RunJournal.h"

#include <csignal>
#include <signal.h>
#include <iterator>
#include <string>

namespace {

// The handler does nothing but store here, as little else is allowed inside a signal handler.
volatile std::sig_atomic_t interruption = 0;

extern "C" void NoteInterruption(int signal) {
    interruption = signal;
}

// An interrupt, a hang-up or a termination ends the run after the file under way, as a stop does, so that
// the statistics and the exit code still say what was done; a second one ends the process at once (the
// first gives the signal back to its default). Files are never half-written either way.
class InterruptionScope {
public:
    InterruptionScope() {
        // Cleared before the handlers are installed, so that a signal arriving during the
        // installation is not lost.
        interruption = 0;
        struct sigaction action {};
        action.sa_handler = NoteInterruption;
        // SA_RESTART lets interrupted system calls resume where the system supports it, rather
        // than fail with EINTR in the middle of a file.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
    }
    // Puts back the earlier handling but leaves the flag set, because RunOnConsole reads it after
    // the scope has ended.
    ~InterruptionScope() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)]{};
};

// Empty, non-numeric or overflowing cells count as 0, since std::stoll throws for them; trailing
// text is ignored, so "12 x" gives 12.
long long Number(const std::string& cell) {
    try {
        return std::stoll(cell);
    } catch (...) {
        return 0;
    }
}

// Why a definition file cannot be run, or nothing.
std::string DefinitionFileProblem(const std::string& path) {
    if (!FileExists(path))
        return ToCodePage("文件 \"") + path + ToCodePage("\" (命令行中所指定的)并不存在.");
    // The contents are read only to learn whether they can be; the load afterwards reads the file
    // itself.
    std::string text;
    switch (ReadWholeFile(path, text, MaxDefinitionFileBytes)) {
    case ReadResult::Ok:
        return {};
    case ReadResult::TooLarge:
        return ToCodePage("设置文件太大, 无法载入.");
    case ReadResult::Failed:
        break;
    }
    return ToCodePage("无法读取设置文件.");
}

} // namespace

void WriteConsoleStatistics(const Table& statistics, int filesSearched, std::ostream& out) {
    int filesChanged = 0;
    long long occurrences = 0;
    long long replacements = 0;
    for (int row = 1; row <= GridEntryCount(statistics); ++row) {
        const std::string& note = statistics.Cell(row, StatisticsColumn::Note);
        const long long events = Number(statistics.Cell(row, StatisticsColumn::Events));
        const long long replaced = Number(statistics.Cell(row, StatisticsColumn::Replacements));
        occurrences += events;
        // Occurrences count for all rows, replacements only for rows without a note. Rows with 3
        // found and 3 replaced, and with 2 and 2 but a note, total 1 file changed, 5 occurrences
        // and 3 replacements.
        if (note.empty() && replaced > 0) {
            ++filesChanged;
            replacements += replaced;
        }
        out << ConsoleText(statistics.Cell(row, StatisticsColumn::FileName)) << '\t' << events << '\t'
            << replaced;
        if (!note.empty())
            out << '\t' << ConsoleText(note);
        out << '\n';
    }
    out << "总计\t" << filesSearched << '\t' << filesChanged << '\t' << occurrences << '\t' << replacements
        << '\n';
}

int RunOnConsole(const CommandRequest& request, std::ostream& out, std::ostream& errors) {
    if (!request.Error.empty()) {
        errors << ConsoleLine(kCommandName, request.Error);
        return ExitCode::NotRun;
    }

    BatchDefinition batch;
    std::string subject = kCommandName;
    if (request.Batch) {
        batch = *request.Batch;
        // Saving takes the place of running: the batch is written and the engine is never created.
        if (!request.SaveTo.empty()) {
            const std::string error = SaveDefinitionFile(batch, request.SaveTo);
            if (!error.empty()) {
                errors << ConsoleLine(request.SaveTo, error + ".");
                return ExitCode::NotRun;
            }
            return ExitCode::Done;
        }
    } else {
        subject = request.DefinitionFile;
        if (const std::string problem = DefinitionFileProblem(subject); !problem.empty()) {
            errors << ConsoleLine(subject, problem);
            return ExitCode::NotRun;
        }
        LoadDefinitionFile(batch, subject);
    }

    ConsoleRunServices services(errors, subject);
    BatchEngine engine(batch, services);
    // A preview returns before the journal and the signal handlers are set up, so a signal during
    // it acts as it did before.
    if (request.DryRun) {
        const DryRunOutput preview = DryRunBatch(engine);
        out << Utf8ToLocale(preview.Diff) << std::flush;
        errors << Utf8ToLocale(ConsoleLine(subject, preview.Summary));
        return preview.ExitCode;
    }
    // The run keeps what undoing it needs, as a run from the windows does.
    RunJournal journal(UndoJournalFolder());
    if (!UndoJournalFolder().empty())
        engine.SetUndoJournal(&journal);
    {
        // The flag must be cleared by this constructor before the services begin to watch it. The
        // block ends the scope right after the run, so the output below can be interrupted in the
        // usual way.
        InterruptionScope interruptions;
        services.StopWhen(interruption, engine.State());
        engine.FindAndReplaceMnuClick();
    }
    // Both are needed: a signal that came too late to be noticed stopped nothing, and a stop can
    // be requested without a signal.
    if (interruption != 0 && engine.State().StopRequested)
        errors << ConsoleLine(kCommandName, ToCodePage("批处理被停止."));
    if (engine.ExitCode() != ExitCode::NotRun)
        WriteConsoleStatistics(engine.Statistics(), engine.State().FilesSearched, out);
    out.flush();
    return engine.ExitCode();
}
