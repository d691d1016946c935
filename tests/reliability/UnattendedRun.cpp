// Runs a definition file unattended through the engine, as "sorvane -f:<file> -r -s" does, for the
// reliability tests: the definition is loaded, the files collected and the batch run; messages and
// questions go to standard error (UnattendedServices); the exit code is the run's.
//
//   sorvane_unattended_run [--answer=N] [--truncating-writer] [--journal=FOLDER] <definition file>
//   sorvane_unattended_run --journal=FOLDER --undo
//
// --answer=N           the answer to every four-answer question (default 2, cancel all)
// --truncating-writer  rewrite files in place by truncating them (a deliberately bad writer)
// --journal=FOLDER     keep the run's journal for undo in FOLDER
// --undo               undo the run whose journal is in FOLDER; exit code 2 when files were left

#include "TruncatingRun.h"
#include "UnattendedServices.h"
#include "batch/DefinitionFile.h"
#include "engine/BatchEngine.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/RunJournal.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    int answer = 2;
    bool truncatingWriter = false;
    bool undo = false;
    std::string journalFolder;
    std::string definition;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--answer="))
            answer = std::atoi(argv[i] + 9);
        else if (argument == "--truncating-writer")
            truncatingWriter = true;
        else if (argument.starts_with("--journal="))
            journalFolder = std::string(argument.substr(10));
        else if (argument == "--undo")
            undo = true;
        else
            definition = argument;
    }
    if (undo) {
        const UndoOutcome outcome = UndoLastRun(journalFolder);
        for (const auto* list : {&outcome.ChangedSince, &outcome.Missing, &outcome.Failed})
            for (const std::string& path : *list)
                std::fprintf(stderr, "left: %s\n", path.c_str());
        return outcome.ChangedSince.empty() && outcome.Missing.empty() && outcome.Failed.empty() ? 0 : 2;
    }
    if (definition.empty()) {
        std::fputs("usage: sorvane_unattended_run [--answer=N] [--truncating-writer] <file>\n", stderr);
        return 2;
    }

    UnattendedServices services(answer);
    if (!FileExists(definition)) {
        services.ShowInfo(ToCodePage("文件 \"") + definition + ToCodePage("\" (命令行中所指定的)并不存在."));
        return 0;
    }
    BatchDefinition batch;
    LoadDefinitionFile(batch, definition);
    BatchEngine engine(batch, services);
    RunJournal journal(journalFolder);
    if (!journalFolder.empty())
        engine.SetUndoJournal(&journal);

    // The find-and-replace command, or its collection followed by the bad writer.
    if (!truncatingWriter) {
        engine.FindAndReplaceMnuClick();
    } else if (engine.CollectFiles(false)) {
        RunWithTruncatingWriter(batch, engine.FileList(), services);
    }
    return engine.ExitCode();
}
