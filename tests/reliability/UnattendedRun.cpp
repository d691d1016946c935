// Runs a definition file unattended through the engine, as "sorvane -f:<file> -r -s" does, for the
// reliability tests: the definition is loaded, the files collected and the batch run; messages and
// questions go to standard error (UnattendedServices); the exit code is the run's.
//
//   sorvane_unattended_run [--answer=N] [--truncating-writer] <definition file>
//
// --answer=N           the answer to every four-answer question (default 2, cancel all)
// --truncating-writer  rewrite files in place by truncating them (a deliberately bad writer)

#include "TruncatingRun.h"
#include "UnattendedServices.h"
#include "batch/DefinitionFile.h"
#include "engine/BatchEngine.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    int answer = 2;
    bool truncatingWriter = false;
    std::string definition;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--answer="))
            answer = std::atoi(argv[i] + 9);
        else if (argument == "--truncating-writer")
            truncatingWriter = true;
        else
            definition = argument;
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

    // The find-and-replace command, or its collection followed by the bad writer.
    if (!truncatingWriter) {
        engine.FindAndReplaceMnuClick();
    } else if (engine.CollectFiles(false)) {
        RunWithTruncatingWriter(batch, engine.FileList(), services);
    }
    return engine.ExitCode();
}
