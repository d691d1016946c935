#include "StartUp.h"

#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "DesignedFont.h"
#include "Main.h"
#include "QtFileDialogs.h"
#include "QtMessageBoxes.h"
#include "engine/DryRun.h"
#include "guidance/Wizard.h"
#include "platform/ConnectionState.h"

#include <QApplication>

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

} // namespace

int RunSorvane(int argc, char** argv) {
    const CommandLine commandLine(ArgumentsInCodePage(argc, argv));
    if (commandLine.Arguments().size() == 1 && commandLine.HasSwitch("/CheckInternet"))
        return InternetConnectionState() == kConnected ? 1 : 0;
    // Undo needs no window: the last run's files are put back and the report goes to the terminal.
    if (commandLine.HasSwitch("--undo"))
        return PrintUndoLastRun(stderr);

    // Qt is given none of the arguments: its own options would be taken for the program's switches
    // ("-reverse" counts as "-r") and the other way round.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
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
