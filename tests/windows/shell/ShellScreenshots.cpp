// Takes the pictures of the main window's pages, of the progress window (alone, and beside a replace
// confirmation) and of the preview window that the README shows:
//   sorvane_shell_screenshots <folder>
// Run it on a real display server (xvfb-run); it is not a test.
#include "batch/BatchDefinition.h"
#include "batch/CommandLine.h"
#include "engine/ProgressWindow.h"
#include "platform/CodePage.h"
#include "shell/DesignedFont.h"
#include "shell/Main.h"
#include "shell/Preview.h"
#include "shell/QtFileDialogs.h"
#include "shell/QtMessageBoxes.h"
#include "shell/ReplaceConfirm.h"
#include "shell/Thermo.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

bool Save(QWidget* widget, const QString& file) {
    return SaveScreenshot(widget, file, 100);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(DesignedFont());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    QtMessageBoxes boxes;
    QtFileDialogs dialogs;
    // An argument that is no switch keeps the start-up tip away.
    TSorvaneFrm window(CommandLine({"screenshots"}), boxes, dialogs);
    BatchDefinition& batch = window.Batch();
    AppendRow(batch.Directories, {"/home/li/网站/html", "所有"});
    AppendRow(batch.Directories, {"/home/li/网站/模板", "第一层"});
    AppendRow(batch.Directories, {"/srv/www/docs", "无"});
    AppendRow(batch.FileTypes, {"*.htm", "网页"});
    AppendRow(batch.FileTypes, {"*.html", "网页"});
    AppendRow(batch.FileTypes, {"*.css", "样式表"});
    AppendRow(batch.ExcludeFileTypes, {"*.bak", "备份文件"});
    AppendRow(batch.Strings, {"版权所有 2003", "版权所有 2004", "c"});
    AppendRow(batch.Strings, {"<br>{CR}{LF}", "<br />{CR}{LF}", ""});
    AppendRow(batch.Strings, {"旧公司名称", "新公司名称", "nw"});
    window.DefinitionFileName = ToCodePage("/home/li/任务/网站更新.ini");
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.SetModified(true);

    const char* pages[] = {"main-folders.png", "main-file-types.png", "main-strings.png", "main-options.png"};
    bool ok = true;
    for (int page = 0; page < 4; ++page) {
        window.ShowPage(page);
        ok = Save(&window, folder + "/" + pages[page]) && ok;
    }

    window.ShowPage(0);
    auto progress = TProgressDialog::CreateWithOptions(&window, ProgressOption::TextInsteadOfGauge,
                                                       ToCodePage("正在替换..."));
    progress->SetMessage(ToCodePage("/home/li/...网站/html/index.htm"));
    ok = Save(progress.get(), folder + "/progress.png") && ok;

    // A replace confirmation during the run: the progress window keeps clear of it, its stop greyed.
    // Taken from the screen, as both windows are seen together.
    QTimer::singleShot(500, &window, [&] {
        const QRect area = window.ReplaceConfirmFrm->frameGeometry()
                               .united(progress->frameGeometry())
                               .adjusted(-6, -6, 6, 6);
        const QPixmap screen =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (!screen.save(folder + "/progress-beside-confirmation.png")) {
            std::fprintf(stderr, "cannot write the confirmation picture\n");
            ok = false;
        }
        window.ReplaceConfirmFrm->done(2);
    });
    const std::string context = ToCodePage("<p>版权所有 2003 李氏网站</p>\r\n<p>联系我们</p>");
    const std::string found = ToCodePage("版权所有 2003");
    window.ConfirmReplacement(context, 3, found.size(), ToCodePage("版权所有 2004"),
                              ToCodePage("/home/li/网站/html/index.htm"));
    progress->Finish();

    // The preview of a small batch of pages, made on disk for the purpose.
    QTemporaryDir site;
    // The pages are in the code page, as the batch's texts are.
    const auto write = [&](const QString& name, const char* utf8) {
        const std::string bytes = ToCodePage(utf8);
        const QByteArray text(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QDir().mkpath(QFileInfo(site.filePath(name)).path());
        QFile file(site.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ok = write("index.htm", "<html>\n<head><title>首页</title></head>\n<body>\n<p>欢迎光临</p>\n"
                            "<p>版权所有 2003 旧公司名称</p>\n</body>\n</html>\n") &&
         ok;
    ok = write("about.htm", "<p>关于旧公司名称</p>\n<p>联系我们</p>\n<p>版权所有 2003</p>\n") && ok;
    ok = write("news.htm", "<p>新闻</p>\n") && ok;
    BatchDefinition& previewed = window.Batch();
    previewed.Directories = BatchDefinition().Directories;
    AppendRow(previewed.Directories, {site.path().toUtf8().constData(), "无"});
    previewed.Options.ShowFileList = false;
    RunPreview preview;
    if (!window.Engine().PreviewBatch(preview))
        return 1;
    TPreviewFrm previewWindow(
        preview, [&](const PreviewFile& file) { return window.Engine().ChangesOf(file); }, &window);
    previewWindow.show();
    if (!QTest::qWaitForWindowExposed(&previewWindow))
        return 1;
    previewWindow.FilesGrd->setCurrentItem(previewWindow.FilesGrd->topLevelItem(1));
    ok = Save(&previewWindow, folder + "/preview.png") && ok;
    previewWindow.SideBySideRdo->click();
    ok = Save(&previewWindow, folder + "/preview-side-by-side.png") && ok;
    return ok ? 0 : 1;
}
