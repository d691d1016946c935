#include "StartUp.h"

#include "ApplicationTitle.h"
#include "DesignedFont.h"
#include "DesktopSession.h"
#include "Main.h"
#include "QtFileDialogs.h"
#include "QtMessageBoxes.h"
#include "batch/CommandLine.h"
#include "batch/CommandRequest.h"
#include "engine/ConsoleRun.h"
#include "engine/ConsoleRunServices.h"
#include "engine/DryRun.h"
#include "guidance/Wizard.h"
#include "platform/CodePage.h"
#include "platform/ConnectionState.h"
#include "platform/DisplayServer.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

namespace {

constexpr int kOffScreenLeft = -30000;

// In unattended mode the main window exists, with its title in the desktop's task list, but is never on
// the screen: it is placed far to the left of every screen, and shown minimized for window managers that
// would pull a window back onto the screen.
void PlaceUnattended(TSorvaneFrm& window) {
    window.move(kOffScreenLeft, window.y());
    window.setWindowState(Qt::WindowMinimized);
    window.show();
}

// Where the platform is named, it is the one wanted; otherwise windows need a display server.
bool WindowsCanBeShown() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (platform != nullptr && *platform != '\0') || DisplayServerReachable();
}

// A run on the console: no window is made, so Qt's core is all it needs. Should anything reach for a
// screen all the same without a display, it gets the off-screen one rather than ending the process.
int RunBatchOnConsole(const CommandRequest& request, char* programName, bool displayReachable) {
    if (!displayReachable)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QCoreApplication application(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QString::fromStdString(kApplicationTitle));
    return RunOnConsole(request, std::cout, std::cerr);
}

} // namespace

int RunSorvane(int argc, char** argv) {
    const CommandLine commandLine(ArgumentsInCodePage(argc, argv));
    if (commandLine.Arguments().size() == 1 && commandLine.HasSwitch("/CheckInternet"))
        return InternetConnectionState() == kConnected ? 1 : 0;

    const CommandRequest request = ReadCommandRequest(ArgumentsOf(argc, argv));
    switch (request.What) {
    case CommandRequest::Action::Help:
        std::cout << CommandLineHelpText() << std::flush;
        return 0;
    case CommandRequest::Action::Version:
        std::cout << VersionText() << std::flush;
        return 0;
    case CommandRequest::Action::Batch:
        return RunBatchOnConsole(request, argv[0], WindowsCanBeShown());
    case CommandRequest::Action::Undo:
        // Undo needs no window: the last run's files are put back and the report goes to the console.
        if (request.Error.empty())
            return PrintUndoLastRun(stderr);
        return RunBatchOnConsole(request, argv[0], true);
    case CommandRequest::Action::Windows:
        break;
    }
    if (!request.Error.empty())
        return RunBatchOnConsole(request, argv[0], true);
    if (!WindowsCanBeShown()) {
        // Nobody could answer a window: an unattended run goes on without any.
        if (commandLine.IsUnattended()) {
            CommandRequest old = BatchOfOldSwitches(commandLine);
            old.DryRun = request.DryRun;
            return RunBatchOnConsole(old, argv[0], false);
        }
        std::cerr << ConsoleLine(kCommandName, ToCodePage("无法连接到显示 (DISPLAY 或 WAYLAND_DISPLAY). "
                                                          "不需要窗口的运行请用 --batch, 见 --help."));
        return 1;
    }

    // Qt is given none of the arguments: its own options would be taken for the program's switches
    // ("-reverse" counts as "-r") and the other way round.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    PrepareDesktopSession(application);
    QApplication::setApplicationName(QString::fromStdString(kApplicationTitle));
    QApplication::setFont(DesignedFont());
    // The program ends when the main window closes, whatever other window is still open.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageBoxes boxes;
    QtFileDialogs fileDialogs;
    TSorvaneFrm sorvaneFrm(commandLine, boxes, fileDialogs);
    sorvaneFrm.OnClosed = [] { QCoreApplication::exit(0); };
    // The main window has made its dialogs (TEditDirsFrm, TEditFileTypeFrm, TEditStringsFrm, TFileListFrm,
    // TReplaceConfirmFrm, TStatisticsFrm); the wizard follows them, the last of the long-lived windows.
    sorvaneFrm.WizardFrm = new TWizardFrm(&sorvaneFrm, sorvaneFrm.PageControl1);

    if (commandLine.IsUnattended())
        PlaceUnattended(sorvaneFrm);
    else
        sorvaneFrm.show();
    QApplication::exec();
    return sorvaneFrm.ExitCode();
}
