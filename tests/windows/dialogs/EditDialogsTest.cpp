/*
 * Drives the folder, file mask and string pair dialogs with simulated keys and clicks, then checks
 * the table cells they leave behind. A case queues a callback with WhenShown and then calls an Add
 * or Edit function; that call returns after the callback has closed the dialog, so the queueing
 * has to come first. The dialogs report through the shared scripted boxes, which supply prepared
 * answers and record the messages shown. Values read inside a callback are kept in locals and
 * compared after the call. The boxes are renewed and the hang guard restarted before each case and
 * each data row.
 */
#include "DialogDriving.h"

#include "batch/BatchDefinition.h"
#include "batch/CellText.h"
#include "platform/CodePage.h"
#include "shell/EditDirs.h"
#include "shell/EditFileTypes.h"
#include "shell/EditStrings.h"
#include "shell/EntryEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QApplication>

namespace {

// Gives the form in which cells hold text. toStdString yields UTF-8, which ToCodePage then
// converts, so expected values for non-ASCII text must pass through here or through ToCodePage
// before they are compared with a cell.
std::string Bytes(const QString& text) {
    return ToCodePage(text.toStdString());
}

enum class CloseBy { CancelButton, Escape, CloseBox };

} // namespace

// Must stand at global scope, because the macro specializes a Qt template. Without it the enum
// could not be the type of a data column or be read back by QFETCH.
Q_DECLARE_METATYPE(CloseBy)

class EditDialogsTest : public QObject {
    Q_OBJECT

    ScriptedBoxes boxes_;
    // Started in init and stopped in cleanup. A callback that fails to close its dialog would
    // otherwise leave the modal call, and with it the whole test program, waiting.
    HangGuard guard_;
    QTemporaryDir folder_;

    std::string Folder() const { return Bytes(folder_.path()); }

private slots:
    void initTestCase() {
        // Sends the standard settings and data locations to separate test folders, so that nothing
        // these dialogs might save mixes with the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(folder_.isValid());
    }
    void init() {
        // Assigns a new value instead of making a new object, and drops messages and unused
        // answers left by the case or data row before. Without this, the checks that no message
        // was shown would depend on the order of the cases.
        boxes_ = ScriptedBoxes();
        guard_.Start();
    }
    void cleanup() { QVERIFY2(!guard_.Stop(), "a dialog was left open"); }

    void folderAddOnEmptyThenOnFullTable() {
        BatchDefinition batch;
        Table& folders = batch.Directories;
        TEditDirsFrm dialog(boxes_);
        // Neither start value can be a right answer: the checks below expect empty text and index
        // 0, so a callback that did not run cannot pass unnoticed.
        QString shownOnSecondAdd = QStringLiteral("unset");
        int depthOnSecondAdd = -1;

        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            QTest::keyClicks(d.DirEdt, folder_.path());
            // Two steps down from index 0 reach index 2, the last of the three depths, which is
            // stored as "所有".
            QTest::keyClick(d.LevelsCBx, Qt::Key_Down);
            QTest::keyClick(d.LevelsCBx, Qt::Key_Down);
            QTest::keyClick(d.DirEdt, Qt::Key_Return);
        });
        QCOMPARE(AddFolderEntry(dialog, folders), std::optional<int>(1));
        // Entries start at row 1. The first add fills that row and leaves 2 rows in the table; the
        // second goes to row 2 and leaves 3.
        QCOMPARE(folders.RowCount(), 2);
        QCOMPARE(folders.Cell(1, DirsColumn::Path), Folder());
        QCOMPARE(folders.Cell(1, DirsColumn::Depth), ToCodePage("所有"));

        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            shownOnSecondAdd = d.DirEdt->text();
            depthOnSecondAdd = d.LevelsCBx->currentIndex();
            // The slash gives a second spelling of the folder already in row 1. It is taken
            // without a question and stored with its slash, so the path is neither normalized nor
            // compared with the earlier rows.
            QTest::keyClicks(d.DirEdt, folder_.path() + QStringLiteral("/"));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddFolderEntry(dialog, folders), std::optional<int>(2));
        // The same dialog object served the first add, which left a path and depth index 2 in it.
        // An add has to clear both: the text is empty again and the index is back at 0, stored as
        // "无".
        QCOMPARE(shownOnSecondAdd, QString());
        QCOMPARE(depthOnSecondAdd, 0);
        QCOMPARE(folders.RowCount(), 3);
        QCOMPARE(folders.Cell(2, DirsColumn::Path), Folder() + "/");
        QCOMPARE(folders.Cell(2, DirsColumn::Depth), ToCodePage("无"));
        QVERIFY(boxes_.Shown.empty());
    }

    void closingWithoutOkChangesNothing_data() {
        QTest::addColumn<CloseBy>("how");
        QTest::newRow("the cancel button") << CloseBy::CancelButton;
        QTest::newRow("Esc") << CloseBy::Escape;
        QTest::newRow("the close box") << CloseBy::CloseBox;
    }
    void closingWithoutOkChangesNothing() {
        QFETCH(CloseBy, how);
        // Escape goes to the field just typed into and not to the dialog, so the field has to let
        // the key through. For the close box, QWidget::close raises the same close event as a
        // click on the title bar button.
        auto close = [how](QDialog& dialog, QWidget* typedInto, QPushButton* cancel) {
            if (how == CloseBy::CancelButton)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else if (how == CloseBy::Escape)
                QTest::keyClick(typedInto, Qt::Key_Escape);
            else
                dialog.close();
        };
        BatchDefinition batch;
        batch.Directories.SetCell(1, 0, Folder());
        batch.Directories.SetCell(1, 1, ToCodePage("第一层"));
        batch.FileTypes.SetCell(1, 0, "*.txt");
        batch.Strings.SetCell(1, 0, "a{CR}{LF}b");
        batch.Strings.SetCell(1, 2, "c");
        // Copied after the rows are filled and before the first dialog opens. The loop at the end
        // compares the live tables with this copy row by row.
        const BatchDefinition before = batch;

        TEditDirsFrm dirs(boxes_);
        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            QTest::keyClicks(d.DirEdt, QStringLiteral("zz"));
            close(d, d.DirEdt, d.CancelBtn);
        });
        QVERIFY(!EditFolderEntry(dirs, batch.Directories, 1));

        TEditFileTypeFrm types(boxes_);
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) {
            QTest::keyClicks(d.FileMaskEdt, QStringLiteral("zz"));
            close(d, d.FileMaskEdt, d.CancelBtn);
        });
        QVERIFY(!EditMaskEntry(types, batch.FileTypes, 1));

        TEditStringsFrm strings(boxes_);
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            QTest::keyClicks(d.FindWhatMmo, QStringLiteral("zz"));
            // Row 1 holds the option "c". If a cancelled dialog still wrote its boxes back, this
            // extra tick would turn the cell into "cw".
            d.WholeWordsChk->click();
            close(d, d.FindWhatMmo, d.CancelBtn);
        });
        QVERIFY(!EditStringPair(strings, batch.Strings, 1));

        // The first element names std::pair and thereby fixes the element type, so the other two
        // can be plain braces. All columns of a row are compared together, including those the
        // dialog does not show as text.
        for (auto [now, was] : {std::pair{&batch.Directories, &before.Directories},
                                {&batch.FileTypes, &before.FileTypes},
                                {&batch.Strings, &before.Strings}})
            for (int row = 0; row < was->RowCount(); ++row)
                QCOMPARE(now->Row(row), was->Row(row));
        QVERIFY(boxes_.Shown.empty());
    }

    void editWithOkWritesTheRowEvenUnchanged() {
        BatchDefinition batch;
        Table& folders = batch.Directories;
        folders.SetCell(1, 0, Folder());
        folders.SetCell(1, 1, "3"); // not one of the three depth texts
        // The second row makes the edited row one in the middle of the table, so that writing to
        // the last row or appending a new one would show. The count must still be 3 after the
        // edit.
        GridAppendRow(folders);
        folders.SetCell(2, 0, "/second");
        TEditDirsFrm dialog(boxes_);
        int depthShown = -1;
        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            depthShown = d.LevelsCBx->currentIndex();
            // This is the keypad's Enter, a different key code from the Return used in the other
            // cases; both have to press OK.
            QTest::keyClick(d.DirEdt, Qt::Key_Enter);
        });
        QVERIFY(EditFolderEntry(dialog, folders, 1));
        QCOMPARE(depthShown, 0);
        QCOMPARE(folders.Cell(1, 0), Folder());
        // The user touched nothing, yet the cell changes from "3" to "无": an unknown depth is
        // shown as index 0, and OK writes back what is shown.
        QCOMPARE(folders.Cell(1, 1), ToCodePage("无"));
        QCOMPARE(folders.RowCount(), 3);
    }

    void folderChecksOnOk_data() {
        QTest::addColumn<QString>("typed");
        // The answers are button indexes for the questions asked during OK, where 0 is yes and 1
        // is no. An empty list goes with rows that expect no question.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        const QString dir = folder_.path();
        QTest::newRow("blanks around a folder are trimmed")
            << QStringLiteral("  \t") + dir + QStringLiteral("   ") << QList<int>() << QStringList() << true
            << dir;
        // Four blanks trim to an empty text, which is treated as no folder at all. The refusal is
        // a plain message that needs no answer.
        QTest::newRow("a folder of blanks is refused")
            << QStringLiteral("    ") << QList<int>()
            << QStringList{QStringLiteral("没有输入文件夹. 请指定已有文件夹以便查找文件.")} << false
            << QString();
        // The blanks around the typed path are missing from the expected message, so trimming
        // comes before the check that the folder exists.
        QTest::newRow("a missing folder answered no stays open")
            << QStringLiteral(" /no/such/folder ") << QList<int>{1}
            << QStringList{QStringLiteral("文件夹 \"/no/such/folder\" 并不存在.\n\n您一定要继续吗?")} << false
            << QString();
        QTest::newRow("a missing folder answered yes is taken")
            << QStringLiteral("/no/such/folder") << QList<int>{0}
            << QStringList{QStringLiteral("文件夹 \"/no/such/folder\" 并不存在.\n\n您一定要继续吗?")} << true
            << QStringLiteral("/no/such/folder");
        // No such folder exists either, yet the expected list holds the message about characters
        // and no question about a missing folder. The character check therefore has to come first
        // and end the OK there.
        QTest::newRow("a character no encoding holds is refused")
            << dir + QStringLiteral("/\uE78D") << QList<int>()
            << QStringList{QStringLiteral(
                   "\"文件夹\" 中有 GB2312 代码页中没有的字符, 不能保存. 请去掉或换掉这些字符.")}
            << false << QString();
    }
    void folderChecksOnOk() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        // Loaded before the dialog opens, because the question comes up while the key click inside
        // the callback is still being handled.
        boxes_.Answers.assign(answers.begin(), answers.end());
        BatchDefinition batch;
        TEditDirsFrm dialog(boxes_);
        bool stayedOpen = false;
        QString textAfterCheck;
        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            // Inserted in one piece because keyClicks sends characters as Latin-1, which has no
            // U+E78D, and because a typed tab would move the focus instead of entering the text.
            d.DirEdt->insert(typed);
            QTest::keyClick(d.DirEdt, Qt::Key_Return);
            // Accepting a dialog hides it at once, so visibility straight after the key tells
            // whether OK was refused. A refused dialog then has to be cancelled here, or
            // AddFolderEntry would not return.
            stayedOpen = d.isVisible();
            textAfterCheck = d.DirEdt->text();
            if (stayedOpen)
                QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        });
        const std::optional<int> row = AddFolderEntry(dialog, batch.Directories);
        QCOMPARE(boxes_.Texts(), messages);
        QCOMPARE(row.has_value(), accepted);
        QCOMPARE(stayedOpen, !accepted);
        // For a refused row the expected text is empty, which shows that the failed attempt left
        // nothing in row 1.
        QCOMPARE(batch.Directories.Cell(1, 0), Bytes(stored));
        // After a refusal the field holds the trimmed text: " /no/such/folder " has become
        // "/no/such/folder". Where the dialog was accepted, the value is compared with itself, so
        // this tests refused rows alone. The row with the unencodable character is left out.
        if (!typed.contains(QChar(0xE78D)))
            QCOMPARE(textAfterCheck, stayedOpen ? typed.trimmed() : QString(textAfterCheck));
    }

    void maskTrimmedAndRequiredDescriptionKeptAsTyped() {
        BatchDefinition batch;
        TEditFileTypeFrm dialog(boxes_);
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) {
            QTest::keyClicks(d.FileMaskEdt, QStringLiteral("   "));
            QTest::keyClick(d.FileMaskEdt, Qt::Key_Return); // refused: empty after trimming
            QVERIFY(d.isVisible());
            // After trimming, the stored mask is "*.htm?" whatever blanks the refused attempt left
            // in the field. The description below keeps its blanks on both sides.
            QTest::keyClicks(d.FileMaskEdt, QStringLiteral(" *.htm? "));
            TypeText(d.FileDescriptionEdt, QStringLiteral(" 网页 "));
            QTest::keyClick(d.FileDescriptionEdt, Qt::Key_Return);
        });
        // The exclusion list is given here, while other cases pass the ordinary file types: the
        // same dialog and functions serve both tables.
        QCOMPARE(AddMaskEntry(dialog, batch.ExcludeFileTypes), std::optional<int>(1));
        QCOMPARE(boxes_.Texts(),
                 QStringList{QStringLiteral("没有指定文件掩蔽. 请给所选的文件指定掩蔽(可用通配符 * 和 ?).")});
        QCOMPARE(batch.ExcludeFileTypes.Cell(1, 0), "*.htm?");
        QCOMPARE(batch.ExcludeFileTypes.Cell(1, 1), ToCodePage(" 网页 "));
    }

    void optionLettersFromAndToCells_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("ticked"); // the letters of the boxes ticked
        QTest::addColumn<QString>("written");
        QTest::newRow("c and w tick case and whole words") << "cw" << "cw" << "cw";
        QTest::newRow("an upper-case C ticks nothing") << "C" << "" << "";
        QTest::newRow("an unknown letter ticks nothing") << "y" << "" << "";
        QTest::newRow("x ticks the regular expression box") << "x" << "x" << "x";
        // The letters are written in the fixed order c, n, w, x, l, b, whatever the order in the
        // cell. So "wxnc" comes back as "cnwx", and "bl" in the next row as "lb".
        QTest::newRow("any order, written back in order") << "wxnc" << "cnwx" << "cnwx";
        QTest::newRow("line breaks and word bounds") << "bl" << "lb" << "lb";
        // The cell has 255 times "y" followed by "c" as character 256. The "c" is past the limit
        // and ticks nothing, and since the cell is rebuilt from the boxes, OK leaves it empty.
        QTest::newRow("only the first 255 characters count")
            << QString(255, QLatin1Char('y')) + "c" << "" << "";
    }
    void optionLettersFromAndToCells() {
        QFETCH(QString, cell);
        QFETCH(QString, ticked);
        QFETCH(QString, written);
        BatchDefinition batch;
        // OK refuses a pair without find text, so the row needs some. The word is also a valid
        // regular expression, which matters for the rows that tick x.
        batch.Strings.SetCell(1, 0, "find");
        batch.Strings.SetCell(1, 2, cell.toStdString());
        TEditStringsFrm dialog(boxes_);
        QString shown;
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            // Listed in the order in which the letters are written, so that the collected string
            // can be compared directly with the "ticked" column.
            const std::pair<QCheckBox*, QChar> boxes[] = {
                {d.CaseSensitiveChk, 'c'},     {d.IgnoreWhiteSpacesChk, 'n'}, {d.WholeWordsChk, 'w'},
                {d.RegularExpressionChk, 'x'}, {d.AnyLineBreakChk, 'l'},      {d.WordBoundsChk, 'b'}};
            for (const auto& [box, letter] : boxes)
                if (box->isChecked())
                    shown += letter;
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QVERIFY(EditStringPair(dialog, batch.Strings, 1));
        QCOMPARE(shown, ticked);
        QCOMPARE(batch.Strings.Cell(1, 2), written.toStdString());
    }

    void anInvalidRegularExpressionIsRefusedWithItsMessageAndPlace() {
        BatchDefinition batch;
        TEditStringsFrm dialog(boxes_);
        bool openAfterFirstOk = false;
        int cursorAfterFirstOk = -1;
        bool findHasFocus = false;
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            // The text has 6 characters: two Chinese ones, the parenthesis, the backslash, "d" and
            // "+". The error is at its end, so position 6 counts characters; a count of code page
            // or UTF-8 bytes would be higher.
            TypeText(d.FindWhatMmo, QStringLiteral("变量(\\d+"));
            QTest::keyClicks(d.ReplaceWithMmo, QStringLiteral("v$1"));
            d.RegularExpressionChk->click();
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
            openAfterFirstOk = d.isVisible();
            cursorAfterFirstOk = d.FindWhatMmo->textCursor().position();
            findHasFocus = QApplication::focusWidget() == d.FindWhatMmo;
            // The closing parenthesis has to go after the last character wherever the refusal put
            // the cursor. The text is then valid and the second OK is accepted without another
            // message.
            d.FindWhatMmo->moveCursor(QTextCursor::End);
            QTest::keyClicks(d.FindWhatMmo, QStringLiteral(")"));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings), std::optional<int>(1));
        QVERIFY(openAfterFirstOk);
        QCOMPARE(cursorAfterFirstOk, 6);
        QVERIFY(findHasFocus);
        QCOMPARE(boxes_.Texts(), QStringList{QStringLiteral("正则表达式无效: missing closing parenthesis (位置 6)")});
        QCOMPARE(batch.Strings.Cell(1, 0), ToCodePage("变量(\\d+)"));
        QCOMPARE(batch.Strings.Cell(1, 2), "xl"); // a new pair's box for any line break is ticked

        // Without the box the same text is plain text to find.
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            // As a regular expression this text would be refused for its open parenthesis. It is
            // accepted because the add cleared the x box that the first pair had left ticked in
            // the same dialog.
            TypeText(d.FindWhatMmo, QStringLiteral("count("));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings), std::optional<int>(2));
        QCOMPARE(batch.Strings.Cell(2, 2), "l");
    }

    void addKeepsTheWholeWordsBoxAndClearsTheOthers() {
        BatchDefinition batch;
        batch.Strings.SetCell(1, 0, "x");
        batch.Strings.SetCell(1, 2, "cnw");
        TEditStringsFrm dialog(boxes_);
        // This edit changes nothing in the table. It loads "cnw" into the dialog, so that the
        // following add starts with three boxes ticked from earlier use.
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); });
        QVERIFY(EditStringPair(dialog, batch.Strings, 1));

        bool ticks[4] = {};
        QString findShown = QStringLiteral("unset");
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            findShown = d.FindWhatMmo->toPlainText();
            // The slots hold c, n, w and l in that order. All start as false, so the two expected
            // to be true can become so only in this callback. With w kept and l set for a new
            // pair, the new row stores "wl".
            ticks[0] = d.CaseSensitiveChk->isChecked();
            ticks[1] = d.IgnoreWhiteSpacesChk->isChecked();
            ticks[2] = d.WholeWordsChk->isChecked();
            ticks[3] = d.AnyLineBreakChk->isChecked();
            QTest::keyClicks(d.FindWhatMmo, QStringLiteral("y"));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings), std::optional<int>(2));
        QCOMPARE(findShown, QString());
        QVERIFY(!ticks[0]);
        QVERIFY(!ticks[1]);
        QVERIFY(ticks[2]);
        QVERIFY(ticks[3]); // a new pair matches line breaks of any kind
        QCOMPARE(batch.Strings.Cell(2, 2), "wl");
    }

    void memosTakeTabAndStoreLineBreaksAsCrLf() {
        BatchDefinition batch;
        TEditStringsFrm dialog(boxes_);
        bool openAfterEnterInMemo = false;
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            d.FindWhatMmo->setFocus();
            QTest::keyClicks(d.FindWhatMmo, QStringLiteral("a"));
            // In a memo Tab and Return are text: Tab must not move the focus to the next control,
            // and Return must not press OK. The visibility check below covers the second.
            QTest::keyClick(d.FindWhatMmo, Qt::Key_Tab);
            QTest::keyClicks(d.FindWhatMmo, QStringLiteral("{b}"));
            QTest::keyClick(d.FindWhatMmo, Qt::Key_Return);
            TypeText(d.FindWhatMmo, QStringLiteral("查找"));
            openAfterEnterInMemo = d.isVisible();
            QTest::keyClicks(d.ReplaceWithMmo, QStringLiteral("x"));
            QTest::keyClick(d.ReplaceWithMmo, Qt::Key_Return);
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings), std::optional<int>(1));
        QVERIFY(openAfterEnterInMemo);
        // A tab becomes {TAB}, an opening brace becomes {{} and a line break becomes {CR}{LF},
        // while a closing brace stands for itself. So the typed "{b}" is stored as "{{}b}".
        QCOMPARE(batch.Strings.Cell(1, 0), "a{TAB}{{}b}{CR}{LF}" + ToCodePage("查找"));
        QCOMPARE(batch.Strings.Cell(1, 1), "x{CR}{LF}");
    }

    void findTextIsRequiredExactly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // Find text is not trimmed, unlike a folder or a mask: a single space or line break is a
        // complete entry, and only a text of length 0 counts as missing.
        QTest::newRow("one space is something to find") << " " << true << " ";
        QTest::newRow("one line break is something to find") << "\n" << true << "{CR}{LF}";
        QTest::newRow("an empty find text is refused") << "" << false << "";
        QTest::newRow("Korean is something to find") << QStringLiteral("한국어") << true << QStringLiteral("한국어");
        QTest::newRow("the euro sign and emoji are something to find")
            << QStringLiteral("€5 \U0001F600") << true << QStringLiteral("€5 \U0001F600");
        QTest::newRow("a character no encoding holds is refused") << QStringLiteral("\uE78D") << false << "";
    }
    void findTextIsRequiredExactly() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        BatchDefinition batch;
        TEditStringsFrm dialog(boxes_);
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            d.FindWhatMmo->insertPlainText(typed);
            // Space presses the button that receives it, so this case covers OK and Cancel from
            // the keyboard. Cancel is needed only after a refusal; once OK is accepted the dialog
            // is already hidden.
            QTest::keyClick(d.OkBtn, Qt::Key_Space);
            if (d.isVisible())
                QTest::keyClick(d.CancelBtn, Qt::Key_Space);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings).has_value(), accepted);
        QCOMPARE(batch.Strings.Cell(1, 0), Bytes(stored));
        if (accepted)
            QVERIFY(boxes_.Shown.empty());
        else
            QCOMPARE(boxes_.Texts(),
                     QStringList{typed.isEmpty() ? QStringLiteral("没有指定要 \"查找\" 的字符串.")
                                                 : QStringLiteral("\"查找\" 中有 GB2312 代码页中没有的字符, "
                                                                  "不能保存. 请去掉或换掉这些字符.")});
    }

    void aPastedMegabyteIsKeptWhole() {
        QString pasted;
        // Each line has a wide character, a tab, a brace and a line break, so that every kind of
        // escape is repeated through the text. The running number makes a lost or swapped line
        // show. The size counts UTF-16 units.
        for (int i = 0; pasted.size() < 1024 * 1024; ++i)
            pasted += QStringLiteral("行%1\t{x}\n").arg(i);
        BatchDefinition batch;
        TEditStringsFrm dialog(boxes_);
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            d.FindWhatMmo->insertPlainText(pasted);
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        QCOMPARE(AddStringPair(dialog, batch.Strings), std::optional<int>(1));
        // The memo works with single line feeds and the cell stores carriage return and line feed.
        // The decoded first line is therefore "行0\t{x}\r\n", one character longer than it was
        // pasted.
        QString withCrLf = pasted;
        withCrLf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(DecodeCellText(batch.Strings.Cell(1, 0)), Bytes(withCrLf));
    }

    void textsLeftAloneKeepTheirBytes() {
        // Bytes with no Unicode form, a lone line feed and a lone carriage return, as a hand-edited
        // definition file may hold them, come back unchanged from an edit that did not touch them.
        BatchDefinition batch;
        // Encoding the memo's text afresh would give {CR}{LF} for the lone {LF}, as it does for a
        // typed line break. Getting the same cell back requires OK to keep the old bytes of a text
        // that was not touched.
        batch.Strings.SetCell(1, 0, "\x80\xff{LF}a{CR}b");
        batch.Strings.SetCell(1, 1, "x{LF}y");
        batch.FileTypes.SetCell(1, 0, "*.\x80");
        batch.FileTypes.SetCell(1, 1, "\xff");
        TEditStringsFrm strings(boxes_);
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); });
        QVERIFY(EditStringPair(strings, batch.Strings, 1));
        QCOMPARE(batch.Strings.Cell(1, 0), "\x80\xff{LF}a{CR}b");
        QCOMPARE(batch.Strings.Cell(1, 1), "x{LF}y");
        TEditFileTypeFrm types(boxes_);
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); });
        QVERIFY(EditMaskEntry(types, batch.FileTypes, 1));
        QCOMPARE(batch.FileTypes.Cell(1, 0), "*.\x80");
        QCOMPARE(batch.FileTypes.Cell(1, 1), "\xff");
        // Untouched bytes must not set off the refusal of unencodable characters that newly typed
        // text can meet.
        QVERIFY(boxes_.Shown.empty());
    }

    void sizesAndLayoutFollowTheDesign() {
        TEditDirsFrm dirs(boxes_);
        // Shown first because Qt holds back resize events for hidden widgets, and the positions
        // checked below depend on them.
        dirs.show();
        QCOMPARE(dirs.minimumHeight(), dirs.maximumHeight());
        // Both values are out of range. The width is raised to 292, the 300 of the design less 8
        // for the frame, and the height is brought back to its one permitted value.
        dirs.resize(200, 400);
        QCOMPARE(dirs.width(), 300 - 8);
        QCOMPARE(dirs.height(), dirs.minimumHeight());
        dirs.resize(800, dirs.height());
        // The buttons stand either side of the middle of the outer width: (800 + 8) / 2 is 404, so
        // OK ends at 402 and Cancel starts at 406, with 4 pixels between them.
        QCOMPARE(dirs.OkBtn->x(), (800 + 8) / 2 - dirs.OkBtn->width() - 2);
        QCOMPARE(dirs.CancelBtn->x(), (800 + 8) / 2 + 2);
        QCOMPARE(dirs.width() - dirs.Button1->x(),
                 496 - 8 - 405); // the browse button keeps to the right edge
        // The design has a client width of 496 - 8 = 488. At 800 the window is 312 wider and the
        // field takes all of it, growing from 390 to 702.
        QCOMPARE(dirs.DirEdt->width(), 390 + 800 - (496 - 8));

        TEditStringsFrm strings(boxes_);
        strings.show();
        QCOMPARE(OuterSize(strings), QSize(680, 440));
        strings.resize(100, 100);
        QCOMPARE(OuterSize(strings).width(), 400);
        QVERIFY(OuterSize(strings).height() >= 200);
        // At its smallest each memo still shows two lines of text.
        for (QPlainTextEdit* memo : {strings.FindWhatMmo, strings.ReplaceWithMmo})
            QVERIFY2(memo->viewport()->height() >= 2 * memo->fontMetrics().lineSpacing(),
                     qPrintable(QString::number(memo->viewport()->height())));
        strings.resize(680 - 8, 500 - 27);
        // For an outer height of 500, half is 200. The find group is then 221 high, the replace
        // group starts 10 below it and is 195 high.
        const int half = (500 - 100) / 2;
        QCOMPARE(strings.FindWhatGrp->height(), half - 5 + 26);
        QCOMPARE(strings.ReplaceWithGrp->y(), strings.FindWhatGrp->y() + strings.FindWhatGrp->height() + 10);
        QCOMPARE(strings.ReplaceWithGrp->height(), half - 5);
    }

private:
    // Adds a fixed frame of 8 by 27 to the client size, so that the expected figures do not depend
    // on the frame of the platform the test runs on.
    static QSize OuterSize(const QWidget& w) { return w.size() + QSize(8, 27); }
};

QTEST_MAIN(EditDialogsTest)
#include "EditDialogsTest.moc"
