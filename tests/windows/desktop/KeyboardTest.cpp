// The keyboard of the main window and its dialogs, checked by what the user sees: where the focus is,
// which window comes up on top and what it shows.
#include "DialogDriving.h"
#include "ShellTestSupport.h"

#include "guidance/AboutDialog.h"
#include "guidance/HelpViewer.h"
#include "guidance/Wizard.h"
#include "shell/AnchoredPage.h"
#include "shell/BatchGrid.h"
#include "shell/EditDirs.h"
#include "shell/EditFileTypes.h"
#include "shell/EditStrings.h"
#include "shell/FileList.h"
#include "shell/FocusRing.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The placeholder differs from an empty text on purpose: a test that expects an empty field fails
// when the focus is on a button or nowhere. A null field ends here too, since qobject_cast passes
// null through.
QString FieldText(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        return memo->toPlainText();
    return QStringLiteral("<no text field>");
}

// The tests hold no pointer to a viewer that F1 opens, so the viewers are looked up among the
// application's top-level windows. Hidden ones are left out, so a viewer counts as gone once it is
// closed, even while its object still exists.
QList<THelpViewerFrm*> OpenViewers() {
    QList<THelpViewerFrm*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewerFrm*>(window); viewer && viewer->isVisible())
            viewers.append(viewer);
    return viewers;
}

// The keys go to a window once its activation has reached the widgets, a moment after it shows (more
// under load).
bool WaitForFocusIn(QWidget& window) {
    // The active window alone is not enough, because the focus widget may still be null or belong
    // to the window before it. A time-out gives false after ten seconds and fails nothing by
    // itself, so the caller has to check or record the result.
    return QTest::qWaitFor(
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return QApplication::activeWindow() == &window && focus && focus->window() == &window;
        },
        10000);
}

// The editing dialog's member that is the field, by its name in the dialog.
QString FieldName(QDialog& dialog, QWidget* field) {
    // A folder dialog whose focus is not in DirEdt falls through to the last line and gives the
    // class name of the focused widget, which then shows up in the failed comparison.
    if (auto* d = qobject_cast<TEditDirsFrm*>(&dialog); d && field == d->DirEdt)
        return QStringLiteral("DirEdt");
    if (auto* d = qobject_cast<TEditFileTypeFrm*>(&dialog)) {
        if (field == d->FileMaskEdt)
            return QStringLiteral("FileMaskEdt");
        if (field == d->FileDescriptionEdt)
            return QStringLiteral("FileDescriptionEdt");
    }
    if (auto* d = qobject_cast<TEditStringsFrm*>(&dialog)) {
        if (field == d->FindWhatMmo)
            return QStringLiteral("FindWhatMmo");
        if (field == d->ReplaceWithMmo)
            return QStringLiteral("ReplaceWithMmo");
    }
    return field ? QString::fromLatin1(field->metaObject()->className()) : QStringLiteral("<none>");
}

// What was seen of a dialog the moment it came up.
struct Opened {
    QString Title;
    QString FocusedField;
    QString FocusedText;
    bool OnTop = false;
};

// Everything is read before reject(), because closing the dialog moves the focus away. A time-out
// is recorded in OnTop instead of checked here: QVERIFY leaves its function with a plain return,
// which a function with a result cannot do. The null focus possible after a time-out is handled by
// FieldName and FieldText.
Opened SeeAndClose(QDialog& dialog) {
    Opened seen;
    seen.OnTop = WaitForFocusIn(dialog);
    seen.Title = dialog.windowTitle();
    QWidget* focus = QApplication::focusWidget();
    seen.FocusedField = FieldName(dialog, focus);
    seen.FocusedText = FieldText(focus);
    dialog.reject();
    return seen;
}

} // namespace

// Each test gets a main window of its own with one small job opened in it. A test that opens a
// modal dialog queues its script with WhenShown first and triggers the dialog afterwards; the
// script runs inside the dialog's event loop, and the checks after the trigger rely on the dialog
// being closed again by then.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Installed on the application once, so it serves the windows of all the tests, though
        // init() makes a new main window for each.
        InstallFocusRing(*qApp);
        // The help file that the program looks for is named after it; the program here is this test.
        helpFile_ = QCoreApplication::applicationDirPath() + "/" +
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".chm";
        // QFile::copy does not overwrite, so a copy left by a run that was broken off would make
        // the next line fail.
        QFile::remove(helpFile_);
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_BUILT_HELP_FILE), helpFile_));
    }

    void cleanupTestCase() { QFile::remove(helpFile_); }

    void init() {
        // Started before the window is made, so the guard's twenty seconds cover the loading of
        // the job as well as the test itself.
        guard_.Start();
        shell_ = std::make_unique<ShellFixture>();
        QVERIFY(folder_.isValid());
        const QString definition = folder_.path() + "/job.ini";
        // The tests lean on these values: the folder's path ends in "data" and the find text is
        // "old". The file is written anew for each test because folder_ is shared by all of them.
        WriteBatchFile(definition, folder_.path() + "/data", "old", "new");
        Window().OpenDefinitionFile(CodePage(definition));
        Window().show();
        // Focus changes and keys in the tests count on an active window; without the wait the
        // first setFocus could come too early.
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
    }

    void cleanup() {
        // Viewers are windows of their own. One left open would be counted by OpenViewers() in the
        // next test, where exactly one is expected.
        for (THelpViewerFrm* viewer : OpenViewers())
            viewer->close();
        // Hidden before it goes: a main window destroyed while shown still lays out its grids over the
        // batch it has already destroyed.
        Window().hide();
        shell_.reset();
        // Checked last, since a failing QVERIFY returns at once and would skip the clean-up above.
        QVERIFY2(!guard_.Stop(), "a dialog stayed open");
    }

    // The page is the tab's index in PageControl1, the grid is found by its object name, and
    // afterTab is the text of the button that must get the focus next.
    void tabMovesBetweenControlsNeverInsideAGrid_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("afterTab");
        QTest::newRow("folders") << "DirsGrd" << 0 << "添加";
        QTest::newRow("strings") << "StringsGrd" << 2 << "添加";
    }

    void tabMovesBetweenControlsNeverInsideAGrid() {
        QFETCH(QString, grid);
        QFETCH(int, page);
        QFETCH(QString, afterTab);
        // The page comes to the front first, because a widget on a hidden page cannot take the
        // focus.
        Window().PageControl1->setCurrentIndex(page);
        auto* view = Window().findChild<BatchGrid*>(grid);
        QVERIFY(view);
        // Two columns in each row: inside the grid, Tab would go to the next cell.
        view->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Tab);
        // If the focus is still in the grid the cast gives null, and the check below fails before
        // the button's text is read.
        auto* next = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QVERIFY2(next, "Tab stayed in the grid");
        QCOMPARE(next->text(), afterTab);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the test sends that pair
        // and not Key_Tab with Shift.
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        // Just the leaving is checked here, not which control before the grid gets the focus.
        QVERIFY2(QApplication::focusWidget() != view, "Shift+Tab stayed in the grid");
    }

    // The text column is the end of what the field must hold, as the folder's path begins with a
    // temporary folder that changes from run to run. An empty text means that the field must be
    // empty. Keys travel as int and are cast back to Qt::Key in the test.
    void aGridsKeysOpenItsEditingDialogs_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("Enter edits the folder") << "DirsGrd" << 0 << int(Qt::Key_Return) << "编辑文件夹"
                                                << "DirEdt"
                                                << "data";
        QTest::newRow("F2 edits the mask") << "FileTypesGrd" << 1 << int(Qt::Key_F2) << "编辑文件类型"
                                           << "FileMaskEdt"
                                           << "*.txt";
        QTest::newRow("Insert adds an excluded mask, empty")
            << "ExclFileTypesGrd" << 1 << int(Qt::Key_Insert) << "编辑文件类型"
            << "FileMaskEdt"
            << "";
        // Qt has two codes for the Enter keys: Key_Return for the main one, used in the first row,
        // and Key_Enter for the one on the keypad.
        QTest::newRow("keypad Enter edits the pair")
            << "StringsGrd" << 2 << int(Qt::Key_Enter) << "编辑字符串"
            << "FindWhatMmo"
            << "old";
        QTest::newRow("Insert adds a pair, empty") << "StringsGrd" << 2 << int(Qt::Key_Insert) << "编辑字符串"
                                                   << "FindWhatMmo"
                                                   << "";
    }

    void aGridsKeysOpenItsEditingDialogs() {
        QFETCH(QString, grid);
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, text);
        Window().PageControl1->setCurrentIndex(page);
        auto* view = Window().findChild<BatchGrid*>(grid);
        view->setFocus();
        Opened seen;
        bool missed = false;
        // Queued before the key is sent, because the script has to run while the dialog is open.
        // If no dialog comes up at all, seen keeps its empty Title and the title comparison fails.
        WhenShown<QDialog>([&](QDialog& d) { seen = SeeAndClose(d); }, &missed);
        QTest::keyClick(view, Qt::Key(key));
        QVERIFY(!missed);
        QCOMPARE(seen.Title, title);
        QVERIFY(seen.OnTop);
        QCOMPARE(seen.FocusedField, field);
        // The empty case needs its own branch: endsWith("") is true for every string, so a field
        // wrongly filled with the old pair would pass.
        QVERIFY2(text.isEmpty() ? seen.FocusedText.isEmpty() : seen.FocusedText.endsWith(text),
                 qPrintable(seen.FocusedText));
    }

    // Two files go into the engine's table and Delete is pressed on the list as it opens. With
    // a.txt removed, the title counts one file and b.txt has moved up to row 1, the place of the
    // first file.
    void deleteInTheFileListRemovesTheFile() {
        Table& files = Window().Engine().FileList();
        AppendEntry(files, {"/data/a.txt", "2026-12-24 08:00"});
        AppendEntry(files, {"/data/b.txt", "2026-12-24 08:00"});
        QString title;
        WhenShown<TFileListFrm>([&](TFileListFrm& d) {
            // A failing QVERIFY in a script returns from the lambda alone. The dialog then stays
            // open until the guard closes it, and cleanup() reports that too.
            QVERIFY(WaitForFocusIn(d));
            d.FileListGrd->setFocus();
            QTest::keyClick(d.FileListGrd, Qt::Key_Delete);
            // Read after the key, so it shows whether the count in the title follows the deletion.
            title = d.windowTitle();
            d.reject();
        });
        Window().FileListFrm->ReviewFileList(false);
        QCOMPARE(title, QStringLiteral("已找到文件: 1"));
        QCOMPARE(Shown(files.Cell(1, 0)), QStringLiteral("/data/b.txt"));
    }

    // Four openings in a row, with the focus moved off the mask field before the first and third
    // are closed. An opening that kept the focus of the one before would send the typed text to
    // the wrong field or report the wrong name.
    void theReusedDialogsOpenInTheirFirstFieldEachTime() {
        Window().PageControl1->setCurrentIndex(1);
        // First 添加: a mask, then Tab to the description, typed into, then cancelled.
        WhenShown<TEditFileTypeFrm>([](TEditFileTypeFrm& d) {
            QVERIFY(WaitForFocusIn(d));
            TypeText(QApplication::focusWidget(), QStringLiteral("*.c"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            TypeText(QApplication::focusWidget(), QStringLiteral("C 源文件"));
            d.reject();
        });
        Window().AddTypeBtn->click();
        // Second 添加: what is typed lands in an empty mask field, not in the description.
        WhenShown<TEditFileTypeFrm>([](TEditFileTypeFrm& d) {
            QVERIFY(WaitForFocusIn(d));
            TypeText(QApplication::focusWidget(), QStringLiteral("*.h"));
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
        Window().AddTypeBtn->click();
        const Table& types = Window().Batch().FileTypes;
        // The new entry is the last row. Its empty description shows that the text typed into the
        // cancelled first dialog did not come along.
        QCOMPARE(Shown(types.Cell(types.RowCount() - 1, 0)), QStringLiteral("*.h"));
        QCOMPARE(Shown(types.Cell(types.RowCount() - 1, 1)), QString());
        // 编辑 after it: the cursor is in the mask again, which holds the entry's mask.
        Opened seen;
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) {
            QVERIFY(WaitForFocusIn(d));
            // Moves the focus to the description before closing, so that the next opening has a
            // changed focus to put right.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen = SeeAndClose(d);
        });
        Window().EditTypeBtn->click();
        QCOMPARE(seen.FocusedField, QStringLiteral("FileDescriptionEdt"));
        WhenShown<TEditFileTypeFrm>([&](TEditFileTypeFrm& d) { seen = SeeAndClose(d); });
        Window().EditTypeBtn->click();
        QCOMPARE(seen.FocusedField, QStringLiteral("FileMaskEdt"));
    }

    // Plain Tab belongs to the text here, so Ctrl+Tab and Ctrl+Shift+Tab move between the two
    // memos. The focus is noted inside the script, because the dialog is closed by the time the
    // comparisons run.
    void theStringsDialogKeepsTabAsACharacter() {
        Window().PageControl1->setCurrentIndex(2);
        QString focusAfterCtrlTab, focusAfterCtrlShiftTab;
        WhenShown<TEditStringsFrm>([&](TEditStringsFrm& d) {
            QVERIFY(WaitForFocusIn(d));
            TypeText(QApplication::focusWidget(), QStringLiteral("a"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            TypeText(QApplication::focusWidget(), QStringLiteral("b"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            focusAfterCtrlTab = FieldName(d, QApplication::focusWidget());
            TypeText(QApplication::focusWidget(), QStringLiteral("替换"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
            focusAfterCtrlShiftTab = FieldName(d, QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        // Counted before the click, since the pair is already in the batch when click() returns.
        const int rowsBefore = Window().Batch().Strings.RowCount();
        Window().AddStringsBtn->click();
        QCOMPARE(focusAfterCtrlTab, QStringLiteral("ReplaceWithMmo"));
        QCOMPARE(focusAfterCtrlShiftTab, QStringLiteral("FindWhatMmo"));
        // Ctrl+Enter was 确定: the pair is in the batch, the tab inside its find text.
        const Table& strings = Window().Batch().Strings;
        QCOMPARE(strings.RowCount(), rowsBefore + 1);
        // The keys were "a", Tab and "b"; the batch shows the tab character as {TAB}, hence
        // "a{TAB}b". Had Tab moved the focus, the "b" would have landed in the replacement text.
        QCOMPARE(Shown(strings.Cell(strings.RowCount() - 1, 0)), QStringLiteral("a{TAB}b"));
        QCOMPARE(Shown(strings.Cell(strings.RowCount() - 1, 1)), QStringLiteral("替换"));
    }

    void f1OpensTheTopicOfThePageOnTop_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("topic");
        QTest::newRow("folders") << 0 << "/Folders.htm";
        QTest::newRow("file types") << 1 << "/File Types.htm";
        QTest::newRow("strings") << 2 << "/Strings.htm";
        QTest::newRow("options") << 3 << "/Options.htm";
    }

    void f1OpensTheTopicOfThePageOnTop() {
        QFETCH(int, page);
        QFETCH(QString, topic);
        Window().PageControl1->setCurrentIndex(page);
        // The key goes to the window itself and not to a control on the page, so the topic has to
        // follow from the page on top. The viewer must be visible as soon as the key is handled;
        // just its activation is waited for.
        QTest::keyClick(&Window(), Qt::Key_F1);
        const QList<THelpViewerFrm*> viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->CurrentPage(), topic);
        QVERIFY(QTest::qWaitForWindowActive(viewers.first()));
    }

    // The script copies what it sees into locals, and the checks come after the dialog has closed.
    // They start out as failures (empty page, false, false), so a script that did not run cannot
    // pass.
    void f1InADialogOpensItsTopicAboveIt() {
        QString page;
        bool viewerActive = false;
        bool dialogStillOpen = false;
        WhenShown<TEditDirsFrm>([&](TEditDirsFrm& d) {
            QVERIFY(WaitForFocusIn(d));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            const QList<THelpViewerFrm*> viewers = OpenViewers();
            // Guards first() against an empty list. With no viewer, or more than one, page stays
            // empty and the comparison below fails.
            if (viewers.size() == 1) {
                page = viewers.first()->CurrentPage();
                // The viewer can be used while the dialog waits: it is not blocked by the dialog.
                viewerActive = QTest::qWaitForWindowActive(viewers.first());
            }
            dialogStillOpen = d.isVisible();
            d.reject();
        });
        // On another page, so that the dialog's topic is not the page's.
        Window().PageControl1->setCurrentIndex(2);
        // click() works on a button whose page is hidden, which a simulated mouse click would not
        // do reliably; so the folder dialog can be opened while the strings page is on top.
        Window().EditDirBtn->click();
        QCOMPARE(page, QStringLiteral("/Folders.htm"));
        QVERIFY(viewerActive);
        QVERIFY(dialogStillOpen);
    }

    void f1InTheWizardAndElsewhere() {
        // The wizard is a tip over the main window: F1 there is the topic of the page it is at.
        TWizardFrm wizard(&Window(), Window().PageControl1);
        wizard.GoToStep(3); // the file types page
        wizard.ShowWizard();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QTest::keyClick(&wizard, Qt::Key_F1);
        QList<THelpViewerFrm*> viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->CurrentPage(), QStringLiteral("/File Types.htm"));
        // F1 in the viewer opens no second one.
        QTest::keyClick(viewers.first(), Qt::Key_F1);
        QCOMPARE(OpenViewers().size(), 1);
        // Closed so that the count of one further down can come from the about box's F1 alone.
        viewers.first()->close();
        wizard.hide();
        // A window without a topic of its own opens the start page.
        TAboutBox about(&Window());
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(&about, Qt::Key_F1);
        viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->CurrentPage(), QStringLiteral("/index.htm"));
    }

    void f5StartsFindAndReplace() {
        // The batch's folder holds no file, so the run ends at once with its message.
        QTest::keyClick(Window().DirsGrd, Qt::Key_F5);
        // The whole list is compared, so a second box, or a question before this message, would
        // fail the test as well.
        QCOMPARE(shell_->Boxes.Texts(), QStringList{QStringLiteral("没有找到文件.")});
    }

    // One row for each style that Qt offers on this machine, so the number of rows can differ
    // between machines.
    void theFocusRingFollowsTheFocus_data() {
        QTest::addColumn<QString>("style");
        for (const QString& style : QStyleFactory::keys())
            QTest::newRow(qPrintable(style)) << style;
    }

    void theFocusRingFollowsTheFocus() {
        QFETCH(QString, style);
        // The name is kept and not the pointer, because setStyle deletes the style it replaces.
        // The scope guard puts the old style back even when a check returns early; the style
        // belongs to the application and would otherwise reach the later tests.
        const QString before = QApplication::style()->name();
        QApplication::setStyle(style);
        const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
        Window().DirsGrd->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Window().DirsGrd, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Window().AddDirBtn);
        // Taken after the style is set, as a change of style can change the palette that the
        // colour comes from.
        const QColor ring = FocusRingColour(Window().TabSheet1->palette());
        QCOMPARE(PixelBeside(Window().AddDirBtn), ring);
        QTest::keyClick(Window().AddDirBtn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Window().EditDirBtn);
        QCOMPARE(PixelBeside(Window().EditDirBtn), ring);
        // The ring has to leave the old button as well; drawing a second one at the new button is
        // not enough.
        QVERIFY(PixelBeside(Window().AddDirBtn) != ring);
    }

    // QSplitter turns every child widget it gets into a pane, so a ring made as a sibling of the
    // focused field would become a third one. The count must stay at two while the ring still
    // shows around the left field.
    void theFocusRingIsNoPaneOfASplitter() {
        // As the help viewer and Qt's file dialog have their lists side by side.
        QWidget window;
        auto* splitter = new QSplitter(&window);
        auto* left = new QLineEdit(splitter);
        new QLineEdit(splitter);
        splitter->setGeometry(10, 10, 300, 40);
        window.resize(320, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        left->setFocus(Qt::TabFocusReason);
        // Lets the events queued by the focus change run before the picture is taken.
        QApplication::processEvents();
        QCOMPARE(splitter->count(), 2);
        const QImage picture = window.grab().toImage();
        // One pixel above the field's top edge, halfway along it. The splitter starts at y = 10,
        // so this is row 9 of the window, outside the splitter, where the ring must still be
        // visible.
        const QPoint place = left->mapTo(&window, QPoint(left->width() / 2, -1));
        QCOMPARE(picture.pixelColor(place * picture.devicePixelRatio()), FocusRingColour(window.palette()));
    }

private:
    // Valid between init() and the reset in cleanup(), as shell_ is empty outside a test.
    TSorvaneFrm& Window() { return *shell_->Window; }

    // The pixel just left of a control, halfway down, as the window shows it.
    QColor PixelBeside(QWidget* control) {
        const QImage picture = Window().grab().toImage();
        const QPoint place = control->mapTo(&Window(), QPoint(-1, control->height() / 2));
        // The picture is in device pixels and the point in logical ones: at a ratio of 2, the
        // point (50, 20) is read at (100, 40).
        return picture.pixelColor(place * picture.devicePixelRatio());
    }

    HangGuard guard_;
    // Shared by all the tests and removed with the test object, while shell_ is made anew for each
    // test.
    QTemporaryDir folder_;
    QString helpFile_;
    std::unique_ptr<ShellFixture> shell_;
};

SHELL_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
