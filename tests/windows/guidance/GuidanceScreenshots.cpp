// Takes the review pictures of the guidance windows under a real X server (xvfb-run): the wizard over the
// main window, the help viewer at "Strings.htm" and the About box. Not a test; run by hand with the output
// folder as its argument, on a screen of 1024 x 640 so that the wizard overlaps the main window.
#include "batch/CommandLine.h"
#include "guidance/AboutDialog.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpViewer.h"
#include "guidance/Wizard.h"
#include "platform/CodePage.h"
#include "shell/DesignedFont.h"
#include "shell/Main.h"
#include "shell/QtFileDialogs.h"
#include "shell/QtMessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

namespace {

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool SaveScreenArea(const QRect& area, const QString& path) {
    const QImage picture = QGuiApplication::primaryScreen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage();
    return !picture.isNull() && picture.save(path);
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setFont(DesignedFont());
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(output);
    bool saved = true;

    {
        // An argument that is no switch keeps the start-up tip away.
        QtMessageBoxes boxes;
        QtFileDialogs fileDialogs;
        TSorvaneFrm sorvaneFrm(CommandLine({"screenshots"}), boxes, fileDialogs);
        sorvaneFrm.WizardFrm = new TWizardFrm(&sorvaneFrm, sorvaneFrm.PageControl1);
        sorvaneFrm.show();
        Wait(300);
        sorvaneFrm.Wizard1Click();
        sorvaneFrm.WizardFrm->NextLblClick();
        sorvaneFrm.WizardFrm->NextLblClick();
        Wait(600);
        saved &= SaveScreenArea(QGuiApplication::primaryScreen()->geometry(),
                                output + "/wizard-over-main-window.png");
        // The step before the run, which tells of the preview.
        sorvaneFrm.WizardFrm->GoToStep(7);
        Wait(300);
        saved &= sorvaneFrm.WizardFrm->grab().save(output + "/wizard-step-7.png");
        sorvaneFrm.WizardFrm->HideWizard();
        sorvaneFrm.hide();
    }

    const QFileInfo help(QStringLiteral(SORVANE_BUILT_HELP_FILE));
    ShowHelpFor(nullptr, QDir::toNativeSeparators(help.absolutePath() + "/").toStdString(), "sorvane",
                "Strings.htm");
    Wait(500);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewerFrm*>(window)) {
            saved &= viewer->grab().save(output + "/help-viewer-strings.png");
            viewer->close();
        }

    TAboutBox box(nullptr);
    box.show();
    box.activateWindow();
    Wait(2500);
    saved &= SaveScreenArea(box.frameGeometry(), output + "/about-box.png");
    box.close();
    return saved ? 0 : 1;
}
