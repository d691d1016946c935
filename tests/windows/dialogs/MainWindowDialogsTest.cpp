/*
 * Operates the main window's dialogs from the outside: buttons and grid rows open them,
 * find-and-replace runs bring up a series of them, and window frames are measured on the screen.
 * Callbacks are queued with WhenShown before the action that opens a dialog, because that action
 * returns only after the dialog has closed. A callback may queue the next one, which is how
 * consecutive confirmations are answered. Runs are judged by the file contents, the number of
 * questions and a flag for missed windows. Measurements wait for the window manager's frame first.
 */
#include "../shell/ShellTestSupport.h"
#include "DialogDriving.h"

#include "engine/RunTables.h"
#include "shell/BatchGrid.h"
#include "shell/Continue.h"
#include "shell/EditDirs.h"
#include "shell/EditFileTypes.h"
#include "shell/EditStrings.h"
#include "shell/FileList.h"
#include "shell/QtMessageBoxes.h"
#include "shell/ReplaceConfirm.h"
#include "shell/Statistics.h"
#include "shell/TableViewModel.h"
#include "shell/Thermo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using ConfirmButton = QPushButton* TReplaceConfirmFrm::*;

// Answers the next confirmations in turn by clicking the given buttons; counts them.
void ClickInTurn(std::vector<ConfirmButton> buttons, int* asked, bool* missed) {
    // Ends the chain. Once the list is used up nothing more is queued, so a confirmation beyond
    // the expected number gets no answer from here.
    if (buttons.empty())
        return;
    // The list and both pointers are copied into the callback, which runs after this function has
    // returned. The counter and the flag they point to must outlive the run.
    WhenShown<TReplaceConfirmFrm>(
        [buttons, asked, missed](TReplaceConfirmFrm& d) {
            ++*asked;
            // The rest of the list is queued before the click, because the click lets the run go
            // on to its next confirmation. With {Yes, No}, the first window queues {No} and clicks
            // Yes; the second queues nothing and clicks No.
            ClickInTurn(std::vector<ConfirmButton>(buttons.begin() + 1, buttons.end()), asked, missed);
            QTest::mouseClick(d.*buttons.front(), Qt::LeftButton);
        },
        missed);
}

// How long a window may take to come on the screen: under a window manager just started, on a machine
// busy with the rest of the suite, the first window has taken more than the 5 s QTest waits by default.
constexpr int kExposeTimeoutMs = 30000;

// Waits until the window is on the screen and, under a window manager, until its frame has come.
void SettleFrame(QWidget& window) {
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeTimeoutMs));
    // A window manager may add its frame some time after the window is exposed, and until then the
    // margins are zero. The offscreen platform has no window manager to wait for.
    if (QGuiApplication::platformName() != "offscreen")
        QTRY_VERIFY(!window.windowHandle()->frameMargins().isNull());
}

// The frame around the window as the window manager draws it.
QRect FrameOf(QWidget& window) {
    // The native window must already exist, since windowHandle returns null before that. Call this
    // after the window has been shown, and after SettleFrame where the frame's size matters.
    return window.windowHandle()->frameGeometry();
}

void DoubleClickRow(QTableView* grid, int row) {
    // The row counts from 0 in the view, while table entries count from 1, so view row 0 is table
    // row 1. visualRect gives viewport coordinates, which is why the events go to the viewport and
    // not to the grid.
    const QPoint cell = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
}

} // namespace

class MainWindowDialogsTest : public QObject {
    Q_OBJECT

    HangGuard guard_;
    // Lives as long as the test object, so files written by one case are still there for the next.
    // Cases that run a batch after the first such case use a folder of their own, which keeps
    // leftovers out of their results.
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void init() { guard_.Start(); }
    void cleanup() { QVERIFY2(!guard_.Stop(), "a dialog was left open"); }

    void theDialogsAreMadeOnceAfterTheMainWindowInOrder() {
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        // QObject lists children in the order they were added, so the dialogs found here are in
        // order of creation. The comparison takes the first six and leaves room for further
        // dialogs after them.
        QList<QObject*> made;
        for (QObject* child : w.children())
            if (qobject_cast<QDialog*>(child))
                made << child;
        const QList<QObject*> order{w.EditDirsFrm, w.EditFileTypeFrm,   w.EditStringsFrm,
                                    w.FileListFrm, w.ReplaceConfirmFrm, w.StatisticsFrm};
        QCOMPARE(made.mid(0, order.size()), order);
    }

    void theFoldersAreAddedAndEditedThroughTheirDialog() {
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kExposeTimeoutMs));

        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            // The leading blank has to be trimmed on the way to the table, where the plain path is
            // expected.
            QTest::keyClicks(d.DirEdt, QStringLiteral(" ") + dir_.path());
            QTest::keyClick(d.DirEdt, Qt::Key_Return);
        });
        QTest::mouseClick(w.AddDirBtn, Qt::LeftButton);
        QCOMPARE(w.Batch().Directories.Cell(1, 0), CodePage(dir_.path()));
        QVERIFY(w.Modified);
        QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*]"));

        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            QTest::keyClicks(d.DirEdt, dir_.path() + QStringLiteral("/"));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w.AddDirBtn, Qt::LeftButton);
        QCOMPARE(w.Batch().Directories.RowCount(), 3);
        // The row just added becomes the current one: table row 2, below the first folder in row
        // 1.
        QCOMPARE(w.DirsGrd->CurrentTableRow(), 2);

        // The adds have marked the batch. The mark is taken off so that the cancelled edit below
        // can be seen to leave it off, and the later OK to set it again.
        w.SetModified(false);
        QString shown;
        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            shown = d.DirEdt->text();
            QTest::keyClicks(d.DirEdt, QStringLiteral("zzz"));
            d.close();
        });
        // View row 0 is the first folder. The current row was 2 after the last add, so the check
        // for row 1 below also shows that the double click moved it.
        DoubleClickRow(w.DirsGrd, 0);
        QCOMPARE(shown, dir_.path());
        QVERIFY(!w.Modified);
        QCOMPARE(w.Batch().Directories.Cell(1, 0), CodePage(dir_.path()));
        QCOMPARE(w.DirsGrd->CurrentTableRow(), 1);

        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); });
        QTest::mouseClick(w.EditDirBtn, Qt::LeftButton);
        QVERIFY(w.Modified); // OK without a change still marks the batch
        QCOMPARE(w.DirsGrd->CurrentTableRow(), 1);
    }

    void theMasksGoToTheirOwnLists() {
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        w.ShowPage(1);
        for (auto [button, mask] : {std::pair{w.AddTypeBtn, "*.txt"}, {w.AddExclFileBtn, "*.bak"}}) {
            // The init-capture copies the mask into the callback: C++17 does not allow a
            // structured binding to be captured by its plain name.
            WhenShown<TEditFileTypeFrm>([mask = mask](TEditFileTypeFrm& d) {
                QTest::keyClicks(d.FileMaskEdt, QString::fromLatin1(mask));
                QTest::keyClick(d.FileMaskEdt, Qt::Key_Return);
            });
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(w.Batch().FileTypes.Cell(1, 0), "*.txt");
        QCOMPARE(w.Batch().ExcludeFileTypes.Cell(1, 0), "*.bak");

        QString shown;
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) {
            shown = d.FileMaskEdt->text();
            QTest::keyClick(d.FileMaskEdt, Qt::Key_Escape);
        });
        // One dialog serves both lists, so it has to be filled from the list that opened it:
        // "*.bak" from a double click here, then "*.txt" through the edit button of the other
        // list.
        DoubleClickRow(w.ExclFileTypesGrd, 0);
        QCOMPARE(shown, QStringLiteral("*.bak"));
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) {
            shown = d.FileMaskEdt->text();
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w.EditTypeBtn, Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("*.txt"));
    }

    void aPastedMegabyteIsStoredWholeAndShownShort() {
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        w.ShowPage(2);
        const QString pasted(1024 * 1024, QLatin1Char('a'));
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            d.FindWhatMmo->insertPlainText(pasted);
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w.AddStringsBtn, Qt::LeftButton);
        // The letter "a" is one byte in the code page and needs no escape, so the cell's size in
        // bytes equals the number of characters pasted.
        QCOMPARE(w.Batch().Strings.Cell(1, 0).size(), std::size_t(1024 * 1024));
        QVERIFY(w.StringsGrd->model()->index(0, 0).data().toString().size() <= 1030);
        // repaint draws at once instead of posting a request, so the drawing of the long cell
        // really takes place within this case.
        w.StringsGrd->viewport()->repaint();

        QString decoded;
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            decoded = d.FindWhatMmo->toPlainText();
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
        DoubleClickRow(w.StringsGrd, 0);
        // The dialog must be filled from the stored cell and not from the shortened text of the
        // grid, which has at most 1030 characters.
        QCOMPARE(decoded, pasted);
    }

    void aRunAsksThroughTheRealDialogs() {
        WriteBytes(Path("a.txt"), "x x x\n");
        WriteBytes(Path("b.txt"), "x\n");
        WriteBatchFile(Path("job.ini"), dir_.path(), "x", "y",
                       [](BatchOptions& o) { o.Backup = BackupMode::None; });
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        w.OpenDefinitionFile(CodePage(Path("job.ini")));
        // Opening the file leaves the batch unmarked, so the mark found after the run can come
        // only from what happens during it.
        QVERIFY(!w.Modified);

        using F = TReplaceConfirmFrm;
        bool missed = false;
        int asked = 0;
        QString fileListCaption;
        QStringList statisticsRows;
        WhenShown<TFileListFrm>(
            [&](TFileListFrm& d) {
                fileListCaption = d.windowTitle();
                QTest::mouseClick(d.DontShowThisAgainChk, Qt::LeftButton);
                // Queued before OK, since that click lets the run proceed to the first
                // confirmation. Three answers go to a.txt and one to b.txt.
                ClickInTurn({&F::YesBtn, &F::NoBtn, &F::YesBtn, &F::NoBtn}, &asked, &missed);
                QTest::mouseClick(d.OkBtn, Qt::LeftButton);
            },
            &missed);
        // The statistics window comes at the end of the run but has to be queued now, because
        // FindAndReplaceMnuClick returns only when the run is over.
        WhenShown<TStatisticsFrm>(
            [&](TStatisticsFrm& d) {
                QAbstractItemModel* rows = d.StatisticsGrd->model();
                for (int row = 0; row < rows->rowCount(); ++row)
                    statisticsRows << QStringLiteral("%1 %2 %3")
                                          .arg(QFileInfo(rows->index(row, 0).data().toString()).fileName(),
                                               rows->index(row, 1).data().toString(),
                                               rows->index(row, 2).data().toString());
                QTest::mouseClick(d.DontShowThisAgainChk, Qt::LeftButton);
                QTest::mouseClick(d.CloseBtn, Qt::LeftButton);
            },
            &missed);
        w.FindAndReplaceMnuClick();
        QVERIFY(!missed);
        QCOMPARE(fileListCaption, QStringLiteral("已找到文件: 2"));
        QCOMPARE(asked, 4);
        // Yes, No, Yes turn "x x x" into "y x y", and the fourth answer, No, leaves b.txt as it
        // was.
        QCOMPARE(ReadBytes(Path("a.txt")), QByteArray("y x y\n"));
        QCOMPARE(ReadBytes(Path("b.txt")), QByteArray("x\n"));
        // The numbers are matches found and replacements made: 3 and 2 for a.txt, 1 and 0 for
        // b.txt.
        QCOMPARE(statisticsRows, (QStringList{"a.txt 3 2", "b.txt 1 0"}));
        // Both boxes switched their options off on the options page, which marked the batch.
        QVERIFY(!w.ShowFileListChk->isChecked());
        QVERIFY(!w.ShowFinalStatsChk->isChecked());
        QVERIFY(!w.Batch().Options.ShowFileList);
        QVERIFY(!w.Batch().Options.ShowFinalStats);
        QVERIFY(w.Modified);

        // The next run shows neither window; yes to all asks nothing more.
        asked = 0;
        // One "x" is left in each file. The single answer covers both, across the change of file,
        // so the count is 1 and not 2.
        ClickInTurn({&F::YesToAllBtn}, &asked, &missed);
        w.FindAndReplaceMnuClick();
        QVERIFY(!missed);
        QCOMPARE(asked, 1);
        QCOMPARE(ReadBytes(Path("a.txt")), QByteArray("y y y\n"));
        QCOMPARE(ReadBytes(Path("b.txt")), QByteArray("y\n"));
        QCOMPARE(shell.Boxes.Unexpected, 0);
    }

    void cancellingAConfirmationStopsTheRun() {
        QTemporaryDir folder;
        WriteBytes(folder.filePath("c.txt"), "x x\n");
        WriteBytes(folder.filePath("d.txt"), "x\n");
        WriteBatchFile(folder.filePath("job.ini"), folder.path(), "x", "y", [](BatchOptions& o) {
            // With the file list and the statistics switched off, the confirmation is the one
            // window this run needs an answer for.
            o.Backup = BackupMode::None;
            o.ShowFileList = false;
            o.ShowFinalStats = false;
        });
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        w.OpenDefinitionFile(CodePage(folder.filePath("job.ini")));
        bool missed = false;
        int asked = 0;
        WhenShown<TReplaceConfirmFrm>(
            [&](TReplaceConfirmFrm& d) {
                ++asked;
                d.close(); // the close box is cancel
            },
            &missed);
        w.FindAndReplaceMnuClick();
        QVERIFY(!missed);
        // The files hold three matches between them. One question and two unchanged files show
        // that the cancel ends the whole run, not just the current match or file.
        QCOMPARE(asked, 1);
        QCOMPARE(ReadBytes(folder.filePath("c.txt")), QByteArray("x x\n"));
        QCOMPARE(ReadBytes(folder.filePath("d.txt")), QByteArray("x\n"));
        // A run that stops early must still give the main window back to the user in working
        // order.
        QVERIFY(w.isEnabled());
    }

    // The question about unsaved changes as the user sees it: three buttons, only one of them cancels,
    // and No lets the batch go.
    void theUnsavedChangesQuestionOffersYesNoAndCancel_data() {
        // The answer is the button's text with its "&" mnemonic mark, compared literally below. An
        // empty answer stands for the Escape key.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes saves, here through a cancelled Save As") << "是(&Y)" << false;
        QTest::newRow("no drops the changes") << "否(&N)" << true;
        QTest::newRow("cancel keeps them") << "取消" << false;
        QTest::newRow("escape keeps them") << QString() << false;
    }

    void theUnsavedChangesQuestionOffersYesNoAndCancel() {
        QFETCH(QString, answer);
        QFETCH(bool, goOn);
        // Real message boxes are used here, because the buttons themselves are under test; only
        // the file dialogs are scripted.
        QtMessageBoxes boxes;
        ScriptedFileDialogs dialogs;
        // An empty name is a cancelled Save As. It is used by the row that answers yes: nothing
        // gets saved, so that row expects false.
        dialogs.Saves.push_back(QString());
        TSorvaneFrm w(CommandLine({kNoSwitch}), boxes, dialogs);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kExposeTimeoutMs));
        w.SetModified(true);
        QStringList captions;
        bool missed = false;
        WhenShown<QMessageBox>(
            [&](QMessageBox& box) {
                for (QAbstractButton* button : box.buttons())
                    captions << button->text();
                for (QAbstractButton* button : box.buttons())
                    if (!answer.isEmpty() && button->text() == answer) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        // Leaves the callback after the click, since falling through would also
                        // send Escape to a box that has already been answered.
                        return;
                    }
                QTest::keyClick(&box, Qt::Key_Escape);
            },
            &missed);
        QCOMPARE(w.QuerySaveChanges(), goOn);
        QVERIFY(!missed);
        // Sorting makes the comparison independent of the order in which the box lists its
        // buttons. By character code 取 (U+53D6) comes before 否 (U+5426) and 是 (U+662F), which
        // gives the order expected below.
        captions.sort();
        QCOMPARE(captions, (QStringList{"取消", "否(&N)", "是(&Y)"}));
        QVERIFY(w.Modified); // dropping the changes is the caller's
    }

    // Each dialog opens with its frame centred over the main window, and in the same place the next time.
    void everyDialogOpensCentredOverTheMainWindowEachTime() {
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kExposeTimeoutMs));
        // The 13 pixels are well over the tolerance of 2, so a dialog centred on the screen
        // instead of on the main window would fail.
        w.move(w.pos() + QPoint(0, -13)); // above the middle of the screen (800 by 600 here)
        SettleFrame(w);
        // The distance between the two frame centres. manhattanLength adds the sizes of its x and
        // y parts, and the allowance of 2 takes up the rounding of a centre to whole pixels in
        // each direction.
        auto offCentre = [&](QWidget& dialog) { return FrameOf(dialog).center() - FrameOf(w).center(); };

        for (QDialog* dialog :
             std::initializer_list<QDialog*>{w.EditDirsFrm, w.EditFileTypeFrm, w.EditStringsFrm,
                                             w.FileListFrm, w.ReplaceConfirmFrm, w.StatisticsFrm})
            for (int showing = 1; showing <= 2; ++showing) {
                dialog->show();
                SettleFrame(*dialog);
                const QPoint off = offCentre(*dialog);
                QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, showing %2: %3, %4")
                                                                    .arg(dialog->metaObject()->className())
                                                                    .arg(showing)
                                                                    .arg(off.x())
                                                                    .arg(off.y())));
                dialog->hide();
            }

        // A message box fits itself to its text while it is shown; a question is made anew each time.
        QList<QPoint> offs;
        for (int showing = 1; showing <= 2; ++showing) {
            WhenShown<QMessageBox>([&](QMessageBox& box) {
                SettleFrame(box);
                offs << offCentre(box);
                box.done(0);
            });
            QtMessageBoxes().Show(&w, {BoxKind::Plain, "Sorvane", "没有找到文件.", {"确定"}, 0, 0});
            WhenShown<TContinueFrm>([&](TContinueFrm& question) {
                SettleFrame(question);
                offs << offCentre(question);
                question.done(2);
            });
            ::AskContinue(&w, ToCodePage("继续吗?"), "a", "b", "c", "d");
        }
        // Two showings of two kinds of window make 4. Without this count, callbacks that did not
        // run would leave the list short and the loop below would pass over the gap.
        QCOMPARE(offs.size(), 4);
        for (const QPoint& off : offs)
            QVERIFY2(off.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
    }

    // The progress window stays on top of every window, yet never over the replace confirmation, at the
    // confirmation's designed size or its smallest; its "停止", blocked by the question, shows disabled.
    void theProgressWindowLeavesTheConfirmationUncovered() {
        QTemporaryDir folder;
        WriteBytes(folder.filePath("c.txt"), "x x\n");
        WriteBatchFile(folder.filePath("job.ini"), folder.path(), "x", "y", [](BatchOptions& o) {
            o.Backup = BackupMode::None;
            o.ShowFileList = false;
            o.ShowFinalStats = false;
        });
        ShellFixture shell;
        TSorvaneFrm& w = *shell.Window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kExposeTimeoutMs));
        w.OpenDefinitionFile(CodePage(folder.filePath("job.ini")));
        QStringList seen;
        auto look = [&](TReplaceConfirmFrm& d, const char* size) {
            SettleFrame(d);
            TProgressDialog* progress = w.CurrentProgressWindow();
            // Without a progress window there is nothing to measure. The entry added instead makes
            // the final comparison fail with a readable text, and the null pointer is not used.
            if (!progress)
                return seen << "no progress window";
            // Gives a window manager time to carry out a move of the progress window before the
            // frames are compared. On the offscreen platform a wait of 0 is enough.
            QTest::qWait(QGuiApplication::platformName() == "offscreen" ? 0 : 200);
            // A hidden progress window counts as clear. Otherwise the whole frames are compared,
            // so even an overlap of the title bars counts as covered.
            const bool covered = progress->isVisible() && FrameOf(*progress).intersects(FrameOf(d));
            seen << QStringLiteral("%1: %2, 停止 %3")
                        .arg(size, covered ? "covered" : "clear",
                             progress->CancelBtn->isEnabled() ? "on" : "off");
            return seen;
        };
        bool missed = false;
        WhenShown<TReplaceConfirmFrm>(
            [&](TReplaceConfirmFrm& d) {
                look(d, "designed");
                // Shrinks the confirmation while it is open, so the second look tests that the two
                // windows stay apart after a change of size and not just at opening.
                d.resize(d.minimumSize());
                look(d, "smallest");
                // "x x" has two matches, so a second confirmation follows the first Yes. Its
                // callback must be queued before that click; it checks the position once more and
                // then lets the run finish.
                WhenShown<TReplaceConfirmFrm>(
                    [&](TReplaceConfirmFrm& again) {
                        look(again, "again");
                        QTest::mouseClick(again.YesBtn, Qt::LeftButton);
                    },
                    &missed);
                QTest::mouseClick(d.YesBtn, Qt::LeftButton);
            },
            &missed);
        w.FindAndReplaceMnuClick();
        QVERIFY(!missed);
        QCOMPARE(seen, (QStringList{"designed: clear, 停止 off", "smallest: clear, 停止 off",
                                    "again: clear, 停止 off"}));
        QCOMPARE(ReadBytes(folder.filePath("c.txt")), QByteArray("y y\n"));
    }

    // The shortest message still leaves room in its title bar for its caption beside the window's buttons.
    void aShortMessageShowsItsCaption() {
        ShellFixture shell;
        shell.Window->show();
        int width = 0;
        int captionWidth = 0;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            SettleFrame(box);
            width = FrameOf(box).width();
            // Measured in bold to allow for title bars that draw the caption that way. The box has
            // to be measured while it is shown, so both widths are taken inside the callback.
            QFont title = box.font();
            title.setBold(true);
            captionWidth = QFontMetrics(title).horizontalAdvance(box.windowTitle());
            box.done(0);
        });
        QtMessageBoxes().Show(shell.Window.get(),
                              {BoxKind::Plain, "Sorvane", "没有找到文件.", {"确定"}, 0, 0});
        // The frame must exceed the caption by 4 * 24 = 96 pixels, the room kept for the title
        // bar's buttons. A caption 60 pixels wide, for example, needs a frame of at least 156.
        QVERIFY2(width >= captionWidth + 4 * 24,
                 qPrintable(QStringLiteral("%1 %2").arg(width).arg(captionWidth)));
    }

    // An unattended start keeps the main window minimized far left of the screen; when the user brings
    // it back from the task list, all of it comes onto the screen.
    void aMainWindowBroughtBackAfterAnUnattendedStartIsWhollyOnTheScreen() {
        ShellFixture shell({"-r", "-s"});
        TSorvaneFrm& w = *shell.Window;
        // Position and minimized state are set before show, so that the window first appears in
        // the state this case starts from.
        w.move(-30000, w.y());
        w.setWindowState(Qt::WindowMinimized);
        w.show();
        QTRY_VERIFY(w.Activated);
        // Some window managers map a window that starts minimized as a normal one; what start-up does
        // about that is not this case.
        if (!w.isMinimized())
            QSKIP("the window manager did not keep the window minimized at its start");
        // Checks the starting point: if the frame were already within the screen, the final check
        // would prove nothing about the restore.
        QVERIFY(!w.screen()->availableGeometry().contains(FrameOf(w)));

        w.setWindowState(Qt::WindowNoState);
        w.activateWindow();
        SettleFrame(w);
        // Retried because the window is moved in answer to window manager events that may arrive
        // after the frame has settled. The whole frame has to fit, title bar included.
        QTRY_VERIFY2(w.screen()->availableGeometry().contains(FrameOf(w)),
                     qPrintable(QStringLiteral("%1, %2").arg(FrameOf(w).x()).arg(FrameOf(w).y())));
    }
};

SHELL_TEST_MAIN(MainWindowDialogsTest)
#include "MainWindowDialogsTest.moc"
