// Takes the pictures of docs/desktop: Qt's open dialog in Chinese, and the main window, the replace
// confirmation, the help and the wizard under a dark palette:
//   sorvane_desktop_screenshots <folder>
// Run it on a real display server (xvfb-run); it is not a test.
#include "batch/BatchDefinition.h"
#include "batch/CommandLine.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpViewer.h"
#include "guidance/Wizard.h"
#include "platform/CodePage.h"
#include "shell/BatchGrid.h"
#include "shell/DesignedFont.h"
#include "shell/DesktopSession.h"
#include "shell/Main.h"
#include "shell/QtFileDialogs.h"
#include "shell/QtMessageBoxes.h"
#include "shell/ReplaceConfirm.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <functional>

namespace {

bool Save(QWidget* widget, const QString& file) {
    return SaveScreenshot(widget, file, 200);
}

// Saves the next modal dialog once it is up, then closes it.
void SaveModal(const QString& file, bool& ok) {
    // Must be called before the dialog is opened: the opening call blocks, and the timer fires
    // inside the dialog's own event loop. The file name is copied, but ok is held by reference and
    // has to outlive the timer.
    QTimer::singleShot(800, [file, &ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Save stands before ok so that the picture is still taken after an earlier failure; no
        // dialog at all counts as a failure.
        ok = dialog && Save(dialog, file) && ok;
        // Rejecting lets the blocked call that opened the dialog return, so the program can go on.
        if (dialog)
            dialog->reject();
    });
}

QPalette DarkPalette() {
    QPalette palette;
    const QColor window(49, 54, 59), text(239, 240, 241);
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, QColor(35, 38, 41));
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    palette.setColor(QPalette::Link, QColor(41, 128, 185));
    // Light to Shadow step down around the window colour, so that raised and sunken edges still
    // show: red goes 80, 64, then 49 for the window, 40, 30 and 10.
    palette.setColor(QPalette::Light, QColor(80, 86, 92));
    palette.setColor(QPalette::Midlight, QColor(64, 70, 76));
    palette.setColor(QPalette::Mid, QColor(40, 44, 48));
    palette.setColor(QPalette::Dark, QColor(30, 33, 36));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
    // The disabled colours come last, because setColor without a group sets the role for all
    // groups and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return palette;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PrepareDesktopSession(application);
    QApplication::setFont(DesignedFont());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = true;

    // Qt's own dialog, in Chinese like the rest of the program.
    QtFileDialogs dialogs;
    // Holds the sample folder and definition files the dialog lists; it is removed when main
    // returns.
    QTemporaryDir scratch;
    const QString jobs = scratch.path() + QStringLiteral("/任务");
    QDir().mkpath(jobs + QStringLiteral("/旧批处理"));
    for (const QString& name :
         {QStringLiteral("网站更新.ini"), QStringLiteral("版权年份.ini"), QStringLiteral("换行符.ini")}) {
        QFile file(jobs + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("[Directories]\r\n");
    }
    SaveModal(folder + "/open-dialog-chinese.png", ok);
    dialogs.ChooseFileToOpen(nullptr, jobs);

    // Set only now, so the open dialog above keeps the session's own palette. Tool tips have a
    // separate palette and need their own call.
    QApplication::setPalette(DarkPalette());
    QToolTip::setPalette(DarkPalette());
    QtMessageBoxes boxes;
    // boxes and dialogs are declared before the window, so they are destroyed after it.
    TSorvaneFrm window(CommandLine({"screenshots"}), boxes, dialogs);
    BatchDefinition& batch = window.Batch();
    AppendRow(batch.Directories, {"/home/li/网站/html", "所有"});
    AppendRow(batch.Directories, {"/home/li/网站/模板", "第一层"});
    AppendRow(batch.Strings, {"版权所有 2003", "版权所有 2004", "c"});
    window.DefinitionFileName = ToCodePage("/home/li/任务/网站更新.ini");
    window.show();
    // Without an exposed window there is nothing to picture, so the program gives up here.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.activateWindow();
    window.ShowPage(0);
    window.AddDirBtn->setFocus(Qt::TabFocusReason);
    ok = Save(&window, folder + "/main-dark.png") && ok;

    SaveModal(folder + "/replace-confirm-dark.png", ok);
    // Position and length count bytes in the code page, from 0: "<p>" takes 3, so the match starts
    // at 3; four Chinese characters of two bytes, a space and four digits make 13.
    window.ReplaceConfirmFrm->ConfirmReplacement(ToCodePage("<p>版权所有 2003 某某公司</p>"), 3, 13,
                                                 ToCodePage("版权所有 2004"),
                                                 ToCodePage("/home/li/网站/html/index.htm"));

    // The help, at the page with a table, from the built help file.
    QTemporaryDir program;
    // The copy is named sorvane.chm to go with the program folder and the name "sorvane" passed to
    // ShowHelpFor.
    QFile::copy(QStringLiteral(SORVANE_BUILT_HELP_FILE), program.path() + "/sorvane.chm");
    ShowHelpFor(nullptr, ToCodePage((program.path() + "/").toStdString()), "sorvane", "File Types.htm");
    // The viewer is looked up among the top-level windows; the visibility test passes over one
    // that is not showing.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewerFrm*>(shown); viewer && viewer->isVisible()) {
            ok = Save(viewer, folder + "/help-dark.png") && ok;
            viewer->close();
        }

    TWizardFrm wizard(&window, window.PageControl1);
    wizard.GoToStep(2);
    wizard.ShowWizard();
    ok = Save(&wizard, folder + "/wizard-dark.png") && ok;
    // Once a save has failed ok stays false, so a later success cannot hide it.
    return ok ? 0 : 1;
}
