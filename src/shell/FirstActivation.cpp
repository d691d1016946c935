#include "Main.h"

#include "batch/CommandRequest.h"
#include "engine/ConsoleRunServices.h"
#include "engine/ExitCodes.h"
#include "guidance/StickyMessage.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

// Runs once per process, also when the window is activated again while it is still under way (a box
// closing during the command-line run activates the main window anew).
void TSorvaneFrm::FormActivate() {
    if (Activated || firstActivationStarted_)
        return;
    firstActivationStarted_ = true;

    if (commandLine_.Arguments().empty())
        ShowStickyMessage(StartupTipText(), this);

    const std::string definition = commandLine_.SwitchValue("-f");
    if (!definition.empty()) {
        if (FileExists(definition))
            OpenDefinitionFile(definition);
        else
            ShowInfoAbout(definition,
                          ToCodePage("文件 \"") + definition + ToCodePage("\" (命令行中所指定的)并不存在."));
    }
    // The run asked for cannot happen; the window stays, but the exit code says so.
    if (DefinitionFileName.empty() && IsUnattended()) {
        engine_.SetExitCode(ExitCode::NotRun);
        if (definition.empty())
            Report(kCommandName, BatchOfOldSwitches(commandLine_).Error);
    }

    if (!DefinitionFileName.empty() && commandLine_.HasSwitch("-r")) {
        // A dry run shows what the run would do, on the terminal, and writes nothing.
        const auto& arguments = commandLine_.Arguments();
        if (std::find(arguments.begin(), arguments.end(), "--dry-run") != arguments.end()) {
            DryRunToTerminal();
        } else {
            FindAndReplaceMnuClick();
        }
        while (RunInProgress())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The program ends whatever the outcome, without the question about unsaved changes.
        endingAfterCommandLineRun_ = true;
        close();
    }
    Activated = true;
}
