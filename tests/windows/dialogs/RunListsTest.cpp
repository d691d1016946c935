/*
 * Tests the file list and the statistics window on top of the tables they show, and the model that
 * joins table and grid. A test fills a table, builds a window on it, registers a handler with
 * WhenShown and then opens the window by a call that returns when it closes. The handler works the
 * window and notes its state; the checks afterwards cover those notes, the call's result and the
 * table itself, which the window changes in place. Row 0 of a table holds the headings, so grid
 * row n is table row n + 1.
 */
#include "DialogDriving.h"

#include "engine/RunTables.h"
#include "platform/CodePage.h"
#include "shell/BatchGrid.h"
#include "shell/FileList.h"
#include "shell/Statistics.h"
#include "shell/TableViewModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// The files are numbered from 1, so file n stands in table row n. The day is i % 9 + 1, which
// keeps it to one digit: file 8 gets 09 and file 9 gets 01 again.
Table FileListOf(int files) {
    Table table = MakeFileListTable();
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= files; ++i)
        rows.push_back({"/data/file" + std::to_string(i) + ".txt", "2024-01-0" + std::to_string(i % 9 + 1)});
    table.SetDataRows(std::move(rows));
    return table;
}

// Starts at 1 to pass over the headings. A cleared table still has a blank row and would yield one
// empty path, so the test for the empty list asks GridIsEmpty instead.
QStringList PathsOf(const Table& table) {
    QStringList paths;
    for (int row = 1; row < table.RowCount(); ++row)
        paths << QString::fromStdString(table.Cell(row, 0));
    return paths;
}

// The click goes to the viewport because an item view takes its mouse events there and visualRect
// is in its coordinates. The row must be scrolled into view for the click to land on it.
void ClickRow(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// The guard is started before and stopped after each test and each data row, so a window left open
// is reported against the case that left it.
class RunListsTest : public QObject {
    Q_OBJECT

    HangGuard guard_;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { guard_.Start(); }
    void cleanup() { QVERIFY2(!guard_.Stop(), "a dialog was left open"); }

    void removingTheThirdOfFiveFiles() {
        Table files = FileListOf(5);
        TFileListFrm window(files);
        // The count replaces this title once the list is reviewed, as the caption read in the
        // handler shows.
        QCOMPARE(window.windowTitle(), QStringLiteral("文件列表"));
        QString captionAfterRemoval;
        int selectedAfterRemoval = -1;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            // Grid row 2 is the third file, /data/file3.txt.
            ClickRow(w.FileListGrd, 2);
            QTest::mouseClick(w.RemoveBtn, Qt::LeftButton);
            // Title and current row are read right after the removal, before the next click moves
            // the current row.
            captionAfterRemoval = w.windowTitle();
            selectedAfterRemoval = w.FileListGrd->currentIndex().row();
            ClickRow(w.FileListGrd, 0); // the grid takes the focus back from the remove button
            QTest::keyClick(w.FileListGrd, Qt::Key_Return);
        });
        QVERIFY(window.ReviewFileList(false));
        QCOMPARE(captionAfterRemoval, QStringLiteral("已找到文件: 4"));
        QCOMPARE(PathsOf(files),
                 (QStringList{"/data/file1.txt", "/data/file2.txt", "/data/file4.txt", "/data/file5.txt"}));
        QCOMPARE(selectedAfterRemoval, 2); // the next file moved up into its place
    }

    // The remove button keeps the focus after its click, yet Enter still goes on with "继续 >>".
    void enterAfterARemovalGoesOn() {
        Table files = FileListOf(3);
        TFileListFrm window(files);
        // Focus is noted before Enter is sent, because the window is expected to close on that
        // key.
        bool removeHadFocus = false;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            // A widget has the focus only in an active window, so hasFocus() would say nothing
            // without this wait.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            ClickRow(w.FileListGrd, 0);
            QTest::mouseClick(w.RemoveBtn, Qt::LeftButton);
            removeHadFocus = w.RemoveBtn->hasFocus();
            QTest::keyClick(w.RemoveBtn, Qt::Key_Return);
            // A way out if Enter did not close the window: the review then returns false and the
            // test fails instead of hanging.
            if (w.isVisible())
                w.reject();
        });
        QVERIFY(window.ReviewFileList(false));
        QVERIFY(removeHadFocus);
        QCOMPARE(PathsOf(files), (QStringList{"/data/file2.txt", "/data/file3.txt"}));
        QVERIFY(window.OkBtn->isDefault());
    }

    void removingTheOnlyFileLeavesAnEmptyList() {
        Table files = FileListOf(1);
        TFileListFrm window(files);
        QString caption;
        bool continueEnabled = false;
        int rowsShown = 0;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            // No row is clicked first, so the removal acts on the row that is current when the
            // window opens.
            QTest::mouseClick(w.RemoveBtn, Qt::LeftButton);
            QTest::mouseClick(w.RemoveBtn, Qt::LeftButton); // on the blank row: stays empty
            caption = w.windowTitle();
            continueEnabled = w.OkBtn->isEnabled();
            rowsShown = w.FileListGrd->model()->rowCount();
            QTest::mouseClick(w.OkBtn, Qt::LeftButton);
        });
        QVERIFY(window.ReviewFileList(false));
        QCOMPARE(caption, QStringLiteral("已找到文件: 0"));
        QVERIFY(continueEnabled);
        // The emptied list keeps one blank row, which the title does not count: the grid has 1
        // row, the table 2 with its headings, and the title says 0.
        QCOMPARE(rowsShown, 1);
        QCOMPARE(files.RowCount(), 2);
        QVERIFY(GridIsEmpty(files));
    }

    void theWaysOutOfTheFileList_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("continues");
        QTest::newRow("继续 >>") << "ok" << false << true;
        QTest::newRow("Enter continues") << "enter" << false << true;
        QTest::newRow("取消") << "cancel" << false << false;
        QTest::newRow("Esc cancels") << "escape" << false << false;
        QTest::newRow("the close box cancels") << "close" << false << false;
        // After a stop the continue button is disabled and Enter leaves the window open; the close
        // at the end of the handler then ends the review with false.
        QTest::newRow("after a stop, Enter cannot continue") << "enter" << true << false;
    }
    // Each row leaves the window in one way and expects what ReviewFileList returns: true for
    // going on, false for cancelling. The title must show the count in every case.
    void theWaysOutOfTheFileList() {
        QFETCH(QString, how);
        QFETCH(bool, stopped);
        QFETCH(bool, continues);
        Table files = FileListOf(3);
        TFileListFrm window(files);
        bool okEnabled = true;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            okEnabled = w.OkBtn->isEnabled();
            if (how == "ok")
                QTest::mouseClick(w.OkBtn, Qt::LeftButton);
            else if (how == "enter")
                QTest::keyClick(w.FileListGrd, Qt::Key_Return);
            else if (how == "cancel")
                QTest::mouseClick(w.CancelBtn, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(w.FileListGrd, Qt::Key_Escape);
            else
                w.close();
            // Closes the window where the chosen way did not, so that the call can return.
            if (w.isVisible())
                w.close();
        });
        QCOMPARE(window.ReviewFileList(stopped), continues);
        QCOMPARE(okEnabled, !stopped);
        QCOMPARE(window.windowTitle(), QStringLiteral("已找到文件: 3"));
    }

    // The signal carries whether the list is to be shown, the opposite of the tick. Three clicks
    // tick, clear and tick the box, giving false, true, false.
    void theBoxSwitchesTheOptionAndIsClearedOnEachShow() {
        Table files = FileListOf(2);
        TFileListFrm window(files);
        QSignalSpy option(&window, &TFileListFrm::ShowFileListOptionChanged);
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            QTest::mouseClick(w.OkBtn, Qt::LeftButton);
        });
        QVERIFY(window.ReviewFileList(false));
        QCOMPARE(option.size(), 3);
        QCOMPARE(option[0][0].toBool(), false);
        QCOMPARE(option[1][0].toBool(), true);
        QCOMPARE(option[2][0].toBool(), false);

        // Starts as true so that the check fails if the handler does not run. The box was left
        // ticked by the first review, so finding it clear shows that opening the window resets it.
        bool tickedOnShow = true;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            tickedOnShow = w.DontShowThisAgainChk->isChecked();
            w.close();
        });
        QVERIFY(!window.ReviewFileList(false));
        QVERIFY(!tickedOnShow);
        QCOMPARE(option.size(), 3); // clearing the box is no choice of the user's
    }

    void aHundredThousandFilesAreShownAsTheyAre() {
        Table files = FileListOf(100000);
        TFileListFrm window(files);
        int lastRowShown = -1;
        QString caption;
        WhenShown<TFileListFrm>([&](TFileListFrm& w) {
            // Ctrl+End goes to the last row; moving a page up and back again checks that the end
            // is still reached after scrolling away from it.
            QTest::keyClick(w.FileListGrd, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(w.FileListGrd, Qt::Key_PageUp);
            QTest::keyClick(w.FileListGrd, Qt::Key_End, Qt::ControlModifier);
            // Asks which row lies two pixels above the bottom edge of the viewport. Grid rows
            // count from 0, so the last of 100000 is 99999.
            lastRowShown = w.FileListGrd->rowAt(w.FileListGrd->viewport()->height() - 2);
            // Removes the current row, here the last file, which leaves /data/file99999.txt at the
            // end of the table.
            QTest::mouseClick(w.RemoveBtn, Qt::LeftButton);
            caption = w.windowTitle();
            w.close();
        });
        window.ReviewFileList(false);
        QCOMPARE(lastRowShown, 99999);
        QCOMPARE(caption, QStringLiteral("已找到文件: 99999"));
        QCOMPARE(files.Cell(files.RowCount() - 1, 0), "/data/file99999.txt");
    }

    void theGridIsAViewOfTheTable() {
        Table files = FileListOf(2);
        // The model is built on the table itself, so changes made to the table below must appear
        // in it without any call to the model.
        TableViewModel model(files);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件名"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("日期/时间"));
        GridAppendRow(files);
        // Two files and the appended row make table row 3, which the model shows as its row 2.
        files.SetCell(3, 0, ToCodePage("/数据/新.txt"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("/数据/新.txt"));
        GridClear(files);
        // Clearing leaves one blank row and is announced as a single reset.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QString());

        // A cell of a megabyte is held whole; the view lays out only its start.
        std::string huge(1 << 20, 'x');
        // Puts a two-byte character at bytes 1023 and 1024, across the mark of 1024 bytes, to
        // check that the shortened text does not cut it in half.
        huge.replace(1023, 2, ToCodePage("甲"));
        files.SetCell(1, 0, huge);
        const QString shown = model.index(0, 0).data().toString();
        QCOMPARE(files.Cell(1, 0).size(), huge.size());
        // 1023 x's, the whole Chinese character and the ellipsis: 1025 characters.
        QCOMPARE(shown.size(), 1023 + 1 + 1);
        QVERIFY(shown.endsWith(QStringLiteral("甲…")));
    }

    void theFileListKeepsItsShape() {
        Table files = FileListOf(3);
        TFileListFrm window(files);
        window.show();
        QCOMPARE(window.size() + QSize(8, 27), QSize(800, 430));
        // Smaller than the window allows, so it stops at its minimum, from which the button places
        // are worked out.
        window.resize(10, 10);
        QCOMPARE(window.size() + QSize(8, 27), QSize(400, 200));
        // The two buttons keep 2 pixels each side of the middle: at a width of 400 the left one
        // ends at 198 and the right one starts at 202.
        QCOMPARE(window.OkBtn->x(), 400 / 2 - window.OkBtn->width() - 2);
        QCOMPARE(window.CancelBtn->x(), 400 / 2 + 2);
        // Takes off the 8 and 27 that the size checks add, so the width to reckon with is 900.
        window.resize(900 - 8, 500 - 27);
        QCOMPARE(window.OkBtn->x(), 900 / 2 - window.OkBtn->width() - 2);
        QCOMPARE(window.FileListGrd->columnWidth(1), 139);
        // The first column gets the width the rest leaves over. Room for the scroll bar is taken
        // off by its size hint, even with three rows that need no scrolling.
        QCOMPARE(window.FileListGrd->columnWidth(0),
                 window.FileListGrd->width() - 139 - 6 -
                     window.FileListGrd->verticalScrollBar()->sizeHint().width());
        QCOMPARE(window.FileListGrd->verticalHeader()->defaultSectionSize(), 16);
    }

    // Opens the same window twice. The spy goes on counting over both, so the second showing adds
    // its two signals to the one from the first.
    void theStatisticsShowTheRunsRows() {
        Table statistics = MakeStatisticsTable();
        // The name is given in the code page, and the grid must show it as readable text; the two
        // numbers appear under the second and third headings.
        AppendStatisticsRow(statistics, {ToCodePage("/数据/a.txt"), 3, 2, {}});
        AppendStatisticsRow(statistics, {"/data/b.txt", 1, 0, {}});
        TStatisticsFrm window(statistics);
        QSignalSpy option(&window, &TStatisticsFrm::ShowFinalStatsOptionChanged);
        QStringList headings, firstRow;
        int rows = 0;
        WhenShown<TStatisticsFrm>([&](TStatisticsFrm& w) {
            QAbstractItemModel* model = w.StatisticsGrd->model();
            for (int c = 0; c < 3; ++c) {
                headings << model->headerData(c, Qt::Horizontal).toString();
                firstRow << model->index(0, c).data().toString();
            }
            rows = model->rowCount();
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            QTest::mouseClick(w.CloseBtn, Qt::LeftButton);
        });
        window.ShowStatistics();
        QCOMPARE(window.windowTitle(), QStringLiteral("统计表"));
        QCOMPARE(headings, (QStringList{"文件名", "事件", "替换"}));
        QCOMPARE(firstRow, (QStringList{"/数据/a.txt", "3", "2"}));
        QCOMPARE(rows, 2);
        QCOMPARE(option.size(), 1);
        QCOMPARE(option[0][0].toBool(), false);

        bool tickedOnShow = true;
        WhenShown<TStatisticsFrm>([&](TStatisticsFrm& w) {
            tickedOnShow = w.DontShowThisAgainChk->isChecked();
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            QTest::mouseClick(w.DontShowThisAgainChk, Qt::LeftButton);
            w.close();
        });
        window.ShowStatistics();
        QVERIFY(!tickedOnShow);
        QCOMPARE(option.size(), 3);
        // On the second showing the two clicks tick and clear the box, giving false and then true,
        // so the last value says the statistics are to be shown.
        QCOMPARE(option[2][0].toBool(), true);
    }

    void theStatisticsKeepTheirShape() {
        Table statistics = MakeStatisticsTable();
        TStatisticsFrm window(statistics);
        window.show();
        QCOMPARE(window.size() + QSize(8, 27), QSize(803, 395));
        window.resize(10, 10);
        QCOMPARE(window.size() + QSize(8, 27), QSize(300, 250));
        // The button is centred: half its width is taken from the middle, 150 at the smallest size
        // and 500 after the next resize.
        QCOMPARE(window.CloseBtn->x(), 300 / 2 - window.CloseBtn->width() / 2);
        window.resize(1000 - 8, 600 - 27);
        QCOMPARE(window.CloseBtn->x(), 1000 / 2 - window.CloseBtn->width() / 2);
        // The first column takes up the change in width: it gets what is left after 78 + 105 + 240
        // + 7 = 430 pixels and the scroll bar's size hint.
        QCOMPARE(window.StatisticsGrd->columnWidth(0),
                 window.StatisticsGrd->width() - 78 - 105 - 240 - 7 -
                     window.StatisticsGrd->verticalScrollBar()->sizeHint().width());
    }
};

QTEST_MAIN(RunListsTest)
#include "RunListsTest.moc"
