// Grabs every dialog of the shell with sample contents into PNG files, for review of the layout and the
// Chinese texts. Run under a real X server: xvfb-run -a DialogScreenshots <folder>.

#include "DialogDriving.h"

#include "engine/RunTables.h"
#include "platform/CodePage.h"
#include "shell/Continue.h"
#include "shell/DirectoryBrowse.h"
#include "shell/EditDirs.h"
#include "shell/EditFileTypes.h"
#include "shell/EditStrings.h"
#include "shell/FileList.h"
#include "shell/ReplaceConfirm.h"
#include "shell/SizeGrip.h"
#include "shell/Statistics.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

QString folder;
// Counts the dialog pictures that could not be written and decides the exit code. A window that is
// slow to show gives a warning and is still grabbed.
int failures = 0;

void Save(QWidget& window, const QString& name) {
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("%s was not shown", qPrintable(name));
    // A short extra wait, so that painting and layout still queued after the window appeared get
    // into the picture.
    QTest::qWait(50);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(path)) {
        qWarning("could not write %s", qPrintable(path));
        ++failures;
    }
}

// For dialogs that can stand on the screen without a loop of their own. Those whose call waits for
// the user are saved from a WhenShown script instead.
template <class T> void ShowAndSave(T& window, const QString& name) {
    window.show();
    Save(window, name);
    window.hide();
}

// The grip's corner in both styles, eight times larger.
void SaveGripStyles(QWidget& target, TSizeGrip& grip) {
    // Each corner is 24 by 24 pixels and is drawn at 8 * 24 = 192. Two of them with a gap of 8
    // make a sheet 392 wide and 192 high; the second corner starts at x = 200.
    QImage sheet(2 * 8 * 24 + 8, 8 * 24, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int left = 0;
    for (TSizeGrip::TSizeGripStyle style : {TSizeGrip::sgsClassic, TSizeGrip::sgsWinXP}) {
        grip.SetStyle(style);
        const QImage corner = target.grab(QRect(target.width() - 24, target.height() - 24, 24, 24)).toImage();
        painter.drawImage(QRect(left, 0, 8 * 24, 8 * 24), corner);
        left += 8 * 24 + 8;
    }
    grip.SetStyle(TSizeGrip::sgsClassic);
    sheet.save(folder + QStringLiteral("/TSizeGrip.png"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Makes missing parent folders too, and an existing folder is no error.
    QDir().mkpath(folder);
    ScriptedBoxes boxes;

    TEditDirsFrm dirs(boxes);
    // The literals are UTF-8, while the dialogs take their texts as code page bytes, so whatever
    // holds Chinese goes through ToCodePage first.
    dirs.SetFields(ToCodePage("/home/用户/文档/网站"), ToCodePage("第一层"));
    ShowAndSave(dirs, QStringLiteral("TEditDirsFrm"));

    TEditFileTypeFrm types(boxes);
    types.SetFields("*.htm?", ToCodePage("网页文件"));
    ShowAndSave(types, QStringLiteral("TEditFileTypeFrm"));

    TEditStringsFrm strings(boxes);
    strings.SetTexts(ToCodePage("旧公司名称\r\n\t第二行"), ToCodePage("新公司名称"));
    strings.SetOptionLetters("cw");
    ShowAndSave(strings, QStringLiteral("TEditStringsFrm"));

    TDirectoryBrowseFrm browser(boxes);
    browser.SetFolder(ToCodePage("/usr/share/fonts"));
    ShowAndSave(browser, QStringLiteral("TDirectoryBrowseFrm"));

    TReplaceConfirmFrm confirm;
    // The script has to be queued before ConfirmReplacement, which keeps the dialog open until it
    // is closed; d.close() is what lets the program go on.
    WhenShown<TReplaceConfirmFrm>([](TReplaceConfirmFrm& d) {
        Save(d, QStringLiteral("TReplaceConfirmFrm"));
        SaveGripStyles(d, *d.SizeGrip1);
        d.close();
    });
    // 11 and 10 are counted in code page bytes, two for each Chinese character. "<p>" and the four
    // characters after it take 3 + 8 = 11 bytes, so the match starts at offset 11, and the five
    // characters of the old name are 10 bytes long.
    confirm.ConfirmReplacement(
        ToCodePage("<p>欢迎访问旧公司名称的网站.</p>\r\n<p>旧公司名称成立于 1998 年.</p>"), 11, 10,
        ToCodePage("新公司名称"), ToCodePage("/home/用户/文档/网站/index.htm"));

    WhenShown<TContinueFrm>([](TContinueFrm& d) {
        Save(d, QStringLiteral("TContinueFrm"));
        d.close();
    });
    AskContinue(
        nullptr,
        ToCodePage(
            "文件 \"/home/用户/文档/网站/logo.gif\" 看起来不是文本文件.\n\n您要在这个文件中进行替换吗?"),
        ToCodePage("在这个文件进行替换"), ToCodePage("替换所有二进制文件"), ToCodePage("跳过这个文件"),
        ToCodePage("全部取消"));

    Table fileList = MakeFileListTable();
    std::vector<std::vector<std::string>> rows;
    for (const char* name : {"index.htm", "关于我们.htm", "产品/目录.htm", "产品/价格.htm", "联系.htm"})
        rows.push_back({ToCodePage(std::string("/home/用户/文档/网站/") + name), "2024-03-15 10:42:18"});
    // Filled before the dialog is made, so that the list has its rows when it opens.
    fileList.SetDataRows(rows);
    TFileListFrm files(fileList);
    WhenShown<TFileListFrm>([](TFileListFrm& d) {
        Save(d, QStringLiteral("TFileListFrm"));
        d.close();
    });
    files.ReviewFileList(false);

    Table statistics = MakeStatisticsTable();
    // The three rows differ on purpose: equal counts, a second count below the first, and a zero
    // with a note, so that the picture shows a filled last column too.
    AppendStatisticsRow(statistics, {ToCodePage("/home/用户/文档/网站/index.htm"), 4, 4, {}});
    AppendStatisticsRow(statistics, {ToCodePage("/home/用户/文档/网站/关于我们.htm"), 2, 1, {}});
    AppendStatisticsRow(statistics, {ToCodePage("/home/用户/文档/网站/标志.gif"), 1, 0,
                                     ToCodePage("看起来并不像个纯文本文件, 未修改")});
    TStatisticsFrm stats(statistics);
    WhenShown<TStatisticsFrm>([](TStatisticsFrm& d) {
        Save(d, QStringLiteral("TStatisticsFrm"));
        d.close();
    });
    stats.ShowStatistics();

    // A non-zero exit tells a calling script that at least one dialog's picture is missing.
    return failures == 0 ? 0 : 1;
}
