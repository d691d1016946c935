// Takes the review pictures of the guidance windows under a real X server (xvfb-run): the help viewer at
// "Strings.htm" and the About box. Not a test; run by hand with the output folder as its argument.
#include "guidance/AboutDialog.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpViewer.h"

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
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    return !picture.isNull() && picture.save(path);
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(output);
    bool saved = true;

    const QFileInfo help(QStringLiteral(SORVANE_BUILT_HELP_FILE));
    ShowHelpFor(nullptr, QDir::toNativeSeparators(help.absolutePath() + "/").toStdString(), "sorvane", "Strings.htm");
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
