/*
 * Drives the main window's preview and undo commands against real files in a temporary folder and
 * judges them by the bytes on disk afterwards. A command that opens the preview returns only when
 * the preview has ended, so a test first schedules its clicks with WhenPreviewShows and then
 * triggers the command. What the callback notes down inside the preview is compared after the
 * command has returned. PreviewFixture supplies the files, the batch and a main window whose
 * message boxes are answered from a script.
 */
#include "ShellTestSupport.h"

#include "shell/Preview.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A folder of four files and a batch over it that replaces "cat" by "dog" without showing the file list,
// the statistics or any confirmation.
struct PreviewFixture {
    PreviewFixture() {
        for (const auto& [name, contents] :
             std::vector<std::pair<QString, QByteArray>>{{"a.txt", "one cat\n"},
                                                         {"b.txt", "two cats\nand a cat\n"},
                                                         {"c.txt", "no match\n"},
                                                         {"d.txt", "cat cat cat\n"}})
            WriteBytes(Path(name), contents);
        // A reference to the window's own batch, so the rows and options below reach the commands
        // without a definition file.
        BatchDefinition& batch = Shell.Window->Batch();
        AppendEntry(batch.Directories, {CodePage(Folder.path()), ToCodePage("无")});
        AppendEntry(batch.FileTypes, {"*.txt", ""});
        AppendEntry(batch.Strings, {"cat", "dog", ""});
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.PromptEachReplace = false;
        // No backups are kept, so the undo test cannot owe its restored files to a backup made by
        // this batch.
        batch.Options.Backup = BackupMode::None;
        Shell.Window->show();
    }
    QString Path(const QString& name) const { return Folder.path() + "/" + name; }

    // Declared before Shell and so destroyed after it: the folder outlives the window that works
    // on it.
    QTemporaryDir Folder;
    ShellFixture Shell;
};

// Runs `inside` once the preview window is up and on top (the run's progress window comes first);
// gives up, closing what is on top, after a few seconds.
void WhenPreviewShows(std::function<void(TPreviewFrm&)> inside, int triesLeft = 300) {
    // Checks every 10 ms, so 300 tries give about three seconds. The lambda copies its captures
    // because this function has returned long before the timer fires.
    QTimer::singleShot(10, [inside, triesLeft] {
        // The cast gives null for a modal window of another type as well as for none, so the
        // progress window just uses up a try.
        auto* window = qobject_cast<TPreviewFrm*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            inside(*window);
        } else if (triesLeft > 0) {
            WhenPreviewShows(inside, triesLeft - 1);
        } else if (QWidget* top = QApplication::activeModalWidget()) {
            // Closing the modal window that is on top lets its event loop end; the test then fails
            // on its comparisons instead of hanging.
            top->close();
        }
    });
}

} // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theCommandsAreInTheActionMenuAndOnTheToolBar();
    void showsTheFilesAndTheSelectedDiffAndAppliesOnlyTheTickedFiles();
    void cancelWritesNothing();
    void aFileTheRunWouldLeaveCannotBeTicked();
    void undoPutsTheLastRunBackAndASecondUndoSaysSo();
};

void PreviewWindowTest::theCommandsAreInTheActionMenuAndOnTheToolBar() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    QStringList actions;
    for (QAction* item : w.ActionMnu->actions())
        actions << item->text();
    QCOMPARE(actions, (QStringList{"查找替换", "预览"}));
    QCOMPARE(w.PreviewBtn->toolTip(), QStringLiteral("预览"));
    // After the seven designed buttons, which keep their places.
    QCOMPARE(w.PreviewBtn->geometry(), QRect(192, 3, 27, 26));
    QVERIFY(!w.PreviewBtn->icon().isNull());
    QCOMPARE(w.UndoMnu->text(), QStringLiteral("撤销上次运行"));
}

void PreviewWindowTest::showsTheFilesAndTheSelectedDiffAndAppliesOnlyTheTickedFiles() {
    PreviewFixture fixture;
    // The entries of seen by position: 0 title, 1 active, 2 focus on the list, 3 summary, 4
    // unified text, 5 bold found, 6 side-by-side text. A new entry in between shifts the checks
    // below.
    QStringList rows, seen;
    WhenPreviewShows([&](TPreviewFrm& preview) {
        // What the user sees: the window on top, titled, with the file list in focus.
        const bool active = QTest::qWaitForWindowActive(&preview);
        seen << preview.windowTitle() << QString::number(active && QApplication::activeWindow() == &preview)
             << QString::number(QApplication::focusWidget() == preview.FilesGrd) << preview.Label1->text();
        // One string per row: file name, columns 1 and 2, and 1 or 0 for the tick, so b.txt with
        // its two replacements reads "b.txt 2 2 1".
        for (int row = 0; row < preview.FilesGrd->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = preview.FilesGrd->topLevelItem(row);
            rows << QFileInfo(item->text(0)).fileName() + " " + item->text(1) + " " + item->text(2) + " " +
                        QString::number(item->checkState(0) == Qt::Checked);
        }
        preview.FilesGrd->setCurrentItem(preview.FilesGrd->topLevelItem(1));
        seen << preview.DiffView->toPlainText();
        // Bold text may be written to the HTML with either weight, so both are accepted as a sign
        // of highlighting within the diff.
        seen << QString::number(preview.DiffView->toHtml().contains("font-weight:700") ||
                                preview.DiffView->toHtml().contains("font-weight:600"));
        preview.SideBySideRdo->click();
        seen << preview.DiffView->toPlainText();
        // Row 1 is b.txt; unticking it just before applying makes it the one matching file that
        // must stay as it was.
        preview.FilesGrd->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(preview.ApplyBtn, Qt::LeftButton);
    });
    fixture.Shell.Window->PreviewMnu->trigger();

    // c.txt has no match and gets no row, though the summary counts it: 4 files, 3 of them with 1
    // + 2 + 3 = 6 replacements.
    QCOMPARE(rows, (QStringList{"a.txt 1 1 1", "b.txt 2 2 1", "d.txt 3 3 1"}));
    QCOMPARE(seen.value(0), QStringLiteral("预览"));
    QCOMPARE(seen.value(1), QStringLiteral("1"));
    QCOMPARE(seen.value(2), QStringLiteral("1"));
    QVERIFY2(seen.value(3).startsWith(QStringLiteral("共 4 个文件, 其中 3 个文件有 6 处替换.")),
             qPrintable(seen.value(3)));
    const QString unified = seen.value(4);
    QVERIFY2(unified.contains("-two cats") && unified.contains("+two dogs") && unified.contains("+and a dog"),
             qPrintable(unified));
    QCOMPARE(seen.value(5), QStringLiteral("1"));
    const QString sideBySide = seen.value(6);
    // The side-by-side view carries both versions of the line but not the unified view's leading
    // minus.
    QVERIFY2(sideBySide.contains("two cats") && sideBySide.contains("two dogs") &&
                 !sideBySide.contains("-two"),
             qPrintable(sideBySide));

    QCOMPARE(ReadBytes(fixture.Path("a.txt")), QByteArray("one dog\n"));
    QCOMPARE(ReadBytes(fixture.Path("b.txt")), QByteArray("two cats\nand a cat\n"));
    QCOMPARE(ReadBytes(fixture.Path("d.txt")), QByteArray("dog dog dog\n"));
    QCOMPARE(fixture.Shell.Boxes.Unexpected, 0);
    // The command must be usable again once the preview and the run that followed it are over.
    QVERIFY(fixture.Shell.Window->PreviewMnu->isEnabled());
}

void PreviewWindowTest::cancelWritesNothing() {
    PreviewFixture fixture;
    WhenPreviewShows([](TPreviewFrm& preview) { QTest::mouseClick(preview.CancelBtn, Qt::LeftButton); });
    // Opens the preview from the tool bar, where the other tests use the menu, so both ways in are
    // exercised.
    fixture.Shell.Window->PreviewBtn->click();
    QCOMPARE(ReadBytes(fixture.Path("a.txt")), QByteArray("one cat\n"));
    QCOMPARE(ReadBytes(fixture.Path("d.txt")), QByteArray("cat cat cat\n"));
}

void PreviewWindowTest::aFileTheRunWouldLeaveCannotBeTicked() {
    PreviewFixture fixture;
    QFile::setPermissions(fixture.Path("d.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    fixture.Shell.Window->Batch().Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Skip);
    QStringList seen;
    WhenPreviewShows([&](TPreviewFrm& preview) {
        // Row 2 is d.txt, because c.txt has no row.
        QTreeWidgetItem* readOnly = preview.FilesGrd->topLevelItem(2);
        seen << readOnly->text(3) << QString::number(readOnly->flags() & Qt::ItemIsUserCheckable ? 1 : 0)
             << QString::number(preview.TickedFiles().size());
        // Setting the state from code works even without the user-checkable flag, so TickedFiles
        // itself has to leave the file out. The count stays at 2, for a.txt and b.txt.
        readOnly->setCheckState(0, Qt::Checked);
        seen << QString::number(preview.TickedFiles().size());
        QTest::mouseClick(preview.ApplyBtn, Qt::LeftButton);
    });
    fixture.Shell.Window->PreviewMnu->trigger();
    QCOMPARE(seen, (QStringList{"只读文件, 不会修改", "0", "2", "2"}));
    QCOMPARE(ReadBytes(fixture.Path("d.txt")), QByteArray("cat cat cat\n"));
    QCOMPARE(ReadBytes(fixture.Path("a.txt")), QByteArray("one dog\n"));
}

void PreviewWindowTest::undoPutsTheLastRunBackAndASecondUndoSaysSo() {
    PreviewFixture fixture;
    // The batch asks for no confirmation, so this run needs no scripted answers.
    fixture.Shell.Window->FindAndReplaceMnu->trigger();
    QCOMPARE(ReadBytes(fixture.Path("b.txt")), QByteArray("two dogs\nand a dog\n"));
    ScriptedMessageBoxes& boxes = fixture.Shell.Boxes;
    // Each undo shows two boxes, a question and then its result, so two answers are queued before
    // each trigger.
    boxes.Queue(QStringLiteral("是(&Y)"));
    boxes.Queue(QStringLiteral("确定"));
    fixture.Shell.Window->UndoMnu->trigger();
    QCOMPARE(ReadBytes(fixture.Path("a.txt")), QByteArray("one cat\n"));
    QCOMPARE(ReadBytes(fixture.Path("b.txt")), QByteArray("two cats\nand a cat\n"));
    QCOMPARE(ReadBytes(fixture.Path("d.txt")), QByteArray("cat cat cat\n"));
    boxes.Queue(QStringLiteral("是(&Y)"));
    boxes.Queue(QStringLiteral("确定"));
    fixture.Shell.Window->UndoMnu->trigger();
    const QStringList texts = boxes.Texts();
    // Two undos with two boxes each; the results are at 1 and 3. The first names 3 files because
    // c.txt was not changed by the run.
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[1], QStringLiteral("已恢复 3 个文件."));
    QCOMPARE(texts[3], QStringLiteral("上次运行已经撤销过了, 没有再做什么."));
    QCOMPARE(boxes.Unexpected, 0);
}

SHELL_TEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
