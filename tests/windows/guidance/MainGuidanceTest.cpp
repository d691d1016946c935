/*
 * Drives the real main window through the commands that guide the user: the wizard, simple
 * replace, help and the about box. Each test gets a new ShellFixture with its window and a new
 * wizard, calls a command as a click or menu choice would, and then looks at the batch, the files
 * on disk and the windows. Commands that open a modal dialog do not return until it closes, so a
 * ModalDriver must be set up first to answer from within the dialog's event loop. Message boxes go
 * through the fixture's Boxes, which takes queued answers and records what was shown.
 */
#include "ShellTestSupport.h"

#include "guidance/AboutDialog.h"
#include "guidance/CompiledHelpFile.h"
#include "guidance/HelpPageText.h"
#include "guidance/HelpViewer.h"
#include "guidance/LinkLabel.h"
#include "guidance/Wizard.h"
#include "shell/EditStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Answers the modal windows that come up while a command runs, each by the first handler that takes it;
// any other modal dialog is cancelled and counted, so that a test cannot hang on it.
class ModalDriver {
public:
    using Handler = std::function<bool(QWidget* modal)>;

    // The timer ticks only while an event loop runs, and a modal dialog brings its own, so the
    // answers arrive while the command under test is still waiting. Nothing has to be called after
    // construction.
    explicit ModalDriver(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
        timer_.setInterval(20);
        // The lambda keeps a pointer to this object. The timer is a member, so the connection ends
        // with the driver.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }

    // Class names of the dialogs that no handler took; the tests compare it with an empty list, so
    // a failure names the dialog.
    QStringList Unexpected;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        // A window stays active for some ticks after it was answered or cancelled; it is passed
        // over, so that it is neither answered nor counted twice.
        if (!modal || modal == last_)
            return;
        // Set before the handlers run: a handler may start an event loop of its own, and a tick in
        // there must not hand it the same window again.
        last_ = modal;
        for (const Handler& handler : handlers_)
            if (handler(modal))
                return;
        Unexpected << QString::fromLatin1(modal->metaObject()->className());
        // Only a QDialog can be rejected; another kind of modal window is counted but stays open.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    std::vector<Handler> handlers_;
    QTimer timer_;
    // Becomes null when the dialog is deleted, so a later dialog that happens to get the same
    // address is still seen as new.
    QPointer<QWidget> last_;
};

QList<THelpViewerFrm*> OpenViewers() {
    QList<THelpViewerFrm*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewerFrm*>(window); viewer && viewer->isVisible())
            viewers.append(viewer);
    return viewers;
}

// What the wizard showed at the moment of a step. It has to be copied then, because the run
// changes the labels and hides the wizard before the test can look.
struct StepSeen {
    int Step;
    bool PrevShown;
    bool NextShown;
    QString Progress;
};

} // namespace

class MainGuidanceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        shell_ = std::make_unique<ShellFixture>();
        // The tests reach the wizard through this member of the main window, so it is set before
        // the window is shown and before any command runs.
        Window().WizardFrm = new TWizardFrm(&Window(), Window().PageControl1);
        Window().show();
        // isVisible, which many checks here rely on, is true for a child only when its window is
        // shown as well.
        QVERIFY(QTest::qWaitForWindowExposed(&Window()));
        QVERIFY(folder_.isValid());
    }

    void cleanup() {
        // The viewers are windows of their own and are closed while the main window still exists;
        // the fixture goes last.
        for (THelpViewerFrm* viewer : OpenViewers())
            viewer->close();
        shell_.reset();
    }

    void theWizardCommandsShowTheTipAtStepOne() {
        Window().Wizard1->trigger();
        TWizardFrm* wizard = Window().WizardFrm;
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->CurrentStep(), 1);
        // Each step forward turns the main window to the page it speaks of: the first click goes
        // to page 0, the second to page 1, which is step 3.
        wizard->NextLblClick();
        QCOMPARE(Window().PageControl1->currentIndex(), 0);
        wizard->NextLblClick();
        QCOMPARE(Window().PageControl1->currentIndex(), 1);
        // The button does not start the wizard over while it is under way: step 3 stays. Only
        // after a cancel does the same button begin again at step 1.
        Window().NewWizardBtn->click();
        QCOMPARE(wizard->CurrentStep(), 3);
        wizard->CancelLblClick();
        Window().NewWizardBtn->click();
        QCOMPARE(wizard->CurrentStep(), 1);
    }

    void aRunMovesTheWizardToItsStepsAndHidesItAtTheEnd() {
        WriteBytes(folder_.filePath("a.txt"), "x x");
        // The cells are the folder and its depth, where "无" means none, so subfolders are not
        // searched. The strings row below holds the text to find, its replacement and an empty
        // third cell.
        AppendEntry(Window().Batch().Directories, {CodePage(folder_.path()), ToCodePage("无")});
        AppendEntry(Window().Batch().FileTypes, {"*.txt", ""});
        AppendEntry(Window().Batch().Strings, {"x", "y", ""});
        // With the file list, the prompts and the final statistics off, the run has nothing to ask
        // and goes through in one call.
        Window().ShowFileListChk->setChecked(false);
        Window().PromptEachReplaceChk->setChecked(false);
        Window().ShowFinalStatsChk->setChecked(false);
        Window().Wizard1Click();
        TWizardFrm* wizard = Window().WizardFrm;
        std::vector<StepSeen> seen;
        // The slot runs directly inside the emit, so the labels are read just as the step is
        // shown.
        connect(wizard, &TWizardFrm::StepShown, this, [&](int step) {
            seen.push_back({step, wizard->PrevLbl->isVisible(), wizard->NextLbl->isVisible(),
                            wizard->ProgressLbl->text()});
        });

        Window().FindAndReplaceMnuClick();

        QCOMPARE(ReadBytes(folder_.filePath("a.txt")), QByteArray("y y"));
        // Only steps 8 and 10 may appear, in this order. With the prompt for each replacement off,
        // step 9 is not shown.
        QCOMPARE(seen.size(), std::size_t(2));
        QCOMPARE(seen[0].Step, 8);
        QCOMPARE(seen[1].Step, 10);
        for (const StepSeen& step : seen) {
            QVERIFY(!step.PrevShown);
            QVERIFY(!step.NextShown);
            QCOMPARE(step.Progress, QString());
        }
        QVERIFY(!wizard->isVisible());
        QCOMPARE(shell_->Boxes.Unexpected, 0);
    }

    void simpleReplaceRunsOnlyTheChosenFile() {
        // Names that a loose match would also take: a longer stem, a further ending, other letter
        // case and a prefix. The folder must tell a.txt from A.TXT, which takes a file system that
        // respects case.
        for (const char* name : {"a.txt", "ab.txt", "a.txt.bak", "A.TXT", "xa.txt"})
            WriteBytes(folder_.filePath(QString::fromLatin1(name)), "x");
        Window().Wizard1Click();
        QStringList titles;
        ModalDriver driver({ChooseFile(folder_.filePath("a.txt"), &titles), TypePair("x", "y")});
        // Queued beforehand, since the question is asked inside the command, after both dialogs
        // have been answered.
        shell_->Boxes.Queue(QStringLiteral("是(&Y)"));

        Window().ReplaceinOneFile1Click();

        // Shows that the strings dialog really came up; without it, a run that stopped early would
        // only show as an unchanged file.
        QVERIFY(pairTyped_);
        QCOMPARE(driver.Unexpected, QStringList());
        QCOMPARE(shell_->Boxes.Texts(), QStringList{QStringLiteral("要立即开始替换吗?")});
        QCOMPARE(titles, QStringList{QStringLiteral("选择要进行替换的文件...")});
        QVERIFY(!Window().WizardFrm->isVisible());
        QCOMPARE(ReadBytes(folder_.filePath("a.txt")), QByteArray("y"));
        for (const char* name : {"ab.txt", "a.txt.bak", "A.TXT", "xa.txt"})
            QCOMPARE(ReadBytes(folder_.filePath(QString::fromLatin1(name))), QByteArray("x"));
        const BatchDefinition& batch = Window().Batch();
        // Entries start at row 1. The chosen path has been split into a folder without subfolders
        // and a mask that is the bare file name.
        QCOMPARE(Shown(batch.Directories.Cell(1, 0)), folder_.path());
        QCOMPARE(Shown(batch.Directories.Cell(1, 1)), QStringLiteral("无"));
        QCOMPARE(Shown(batch.FileTypes.Cell(1, 0)), QStringLiteral("a.txt"));
        QCOMPARE(GridEntryCount(batch.Strings), 1);
        // The batch counts as a new one with unsaved changes: modified, and without a file name.
        QVERIFY(Window().Modified);
        QVERIFY(Window().DefinitionFileName.empty());
    }

    void cancellingTheFileDialogLeavesANewEmptyBatch() {
        AppendEntry(Window().Batch().Directories, {"/old", ToCodePage("所有")});
        AppendEntry(Window().Batch().FileTypes, {"*.htm", ""});
        // With the batch marked as unchanged, the command has no reason to ask about saving, so no
        // message box is expected at the end. Page 3 is set to show that the command goes back to
        // page 0.
        Window().SetModified(false);
        Window().PageControl1->setCurrentIndex(3);
        QStringList filters;
        QString selectedFilter;
        QString startFolder;
        // The values are copied out before reject, because the dialog may be gone once the command
        // returns.
        ModalDriver driver({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return false;
            startFolder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            dialog->reject();
            return true;
        }});

        Window().ReplaceinOneFile1Click();

        QCOMPARE(driver.Unexpected, QStringList());
        // Without a desktop folder the dialog starts at home, never in the working folder.
        QVERIFY(!QDir(qEnvironmentVariable("HOME") + "/Desktop").exists());
        QCOMPARE(startFolder, QDir(qEnvironmentVariable("HOME")).absolutePath());
        QCOMPARE(filters.size(), 8);
        QCOMPARE(selectedFilter, QStringLiteral("文本文件 (*.txt)")); // as shown, the patterns hidden
        QVERIFY(filters.first().startsWith(QStringLiteral("文本文件 (*.txt)")));
        QVERIFY(filters[1].startsWith(QStringLiteral("网页文件 (*.htm, *.html, *.asp)")));
        QVERIFY(filters.last().startsWith(QStringLiteral("所有文件 (*.*)")));
        QVERIFY(GridIsEmpty(Window().Batch().Directories));
        QVERIFY(GridIsEmpty(Window().Batch().FileTypes));
        QVERIFY(GridIsEmpty(Window().Batch().Strings));
        QVERIFY(Window().DefinitionFileName.empty());
        QVERIFY(!Window().Modified);
        QCOMPARE(Window().PageControl1->currentIndex(), 0);
        QCOMPARE(shell_->Boxes.Shown.size(), std::size_t(0));
    }

    // Where a help page names the commands of the File menu in brackets, it names them as the menu does.
    void theHelpNamesTheFileMenusCommandsAsTheMenuDoes() {
        // Entries of both menus go into one list, and a command named in the help must equal one
        // of them as a whole, not in part.
        QStringList items;
        for (QMenu* menu : {Window().FileMnu, Window().NewMnu})
            for (QAction* item : menu->actions())
                items << item->text();
        const CompiledHelpFile help(QStringLiteral(SORVANE_BUILT_HELP_FILE));
        QVERIFY(help.IsOpen());
        // Takes the text between brackets, but not where it holds a "|". In "[文件] 菜单" it captures
        // "文件", which is the menu itself and is left out below.
        const QRegularExpression bracketed(QStringLiteral("\\[([^\\]|]+)\\]"));
        QStringList named;
        for (const char* page :
             {"/index.htm", "/Folders.htm", "/File Types.htm", "/Strings.htm", "/Options.htm"}) {
            const std::optional<QByteArray> contents = help.Read(QString::fromLatin1(page));
            QVERIFY2(contents, page);
            // A full stop ends a sentence only before white space, a tag or the end of the text,
            // so the point in a name like "a.txt" does not cut it in two. Only sentences that
            // mention the File menu are searched.
            for (const QString& sentence :
                 DecodeHelpPage(*contents).split(QRegularExpression("[.。](?=\\s|<|$)")))
                if (sentence.contains(QStringLiteral("[文件] 菜单")))
                    for (const QRegularExpressionMatch& m : bracketed.globalMatch(sentence))
                        if (m.captured(1) != QStringLiteral("文件"))
                            named << m.captured(1);
        }
        // Without this, a page layout in which nothing matches would let the loop below pass
        // without checking anything.
        QVERIFY(!named.isEmpty());
        for (const QString& command : named)
            QVERIFY2(items.contains(command), qPrintable(command));
    }

    void theHelpIsLookedForUnderTheProgramsOwnName() {
        // The program here is this test, so the help file it wants is named after it.
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        Window().SpeedButton4->click();
        QCOMPARE(shell_->Boxes.Texts(), QStringList{QStringLiteral("文件 \"%1.chm\" 没有找到. ").arg(base)});
        QCOMPARE(shell_->Boxes.Shown.back().Caption, QStringLiteral("Sorvane"));
        QVERIFY(OpenViewers().isEmpty());
    }

    void theHelpButtonsOpenTheirTopics() {
        const QString helpFolder = QCoreApplication::applicationDirPath() + "/Help";
        const QString helpFile =
            helpFolder + "/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".chm";
        QDir().mkpath(helpFolder);
        // QFile::copy does not overwrite, so a file left by an interrupted run would make the copy
        // fail.
        QFile::remove(helpFile);
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_BUILT_HELP_FILE), helpFile));

        Window().SpeedButton4->click();
        Window().SpeedButton1->click();
        Window().Help1->trigger();
        QList<THelpViewerFrm*> viewers = OpenViewers();
        // Removed before the first check, since a failed check leaves the function at once. A file
        // left here would also be found by the test that expects the help to be missing.
        QFile::remove(helpFile);
        QDir().rmdir(helpFolder);

        QCOMPARE(viewers.size(), 3);
        QStringList pages;
        for (THelpViewerFrm* viewer : viewers)
            pages << viewer->CurrentPage();
        // The order of the top-level windows is not fixed, so the pages are compared as a sorted
        // list: two requests for the start page and one for the file types.
        pages.sort();
        QCOMPARE(pages, (QStringList{"/File Types.htm", "/index.htm", "/index.htm"}));
        QCOMPARE(shell_->Boxes.Shown.size(), std::size_t(0));
    }

    void theAboutCommandShowsTheBoxUntilEsc() {
        QString version;
        bool frameless = false;
        ModalDriver driver({[&](QWidget* modal) {
            auto* box = qobject_cast<TAboutBox*>(modal);
            if (!box)
                return false;
            // Read before the key press, which closes the box and ends the command.
            version = box->VersionLbl->text();
            frameless = box->windowFlags().testFlag(Qt::FramelessWindowHint);
            QTest::keyClick(box, Qt::Key_Escape);
            return true;
        }});
        Window().AboutMnu->trigger();
        QCOMPARE(driver.Unexpected, QStringList());
        QCOMPARE(version, QStringLiteral("ver. 2.1.1.2"));
        QVERIFY(frameless);
    }

private:
    // Valid only between init and cleanup, as the fixture is made anew for each test.
    TSorvaneFrm& Window() { return *shell_->Window; }

    // The path is copied into the handler, but the titles are written through the pointer, so the
    // list must outlive the driver.
    static ModalDriver::Handler ChooseFile(const QString& path, QStringList* titles) {
        return [path, titles](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return false;
            *titles << dialog->windowTitle();
            // Typed as the user would: selectFile leaves a focused name field alone.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            // The name of the input field in Qt's own file dialog; a native dialog has no such
            // child. If it is not found, the handler declines, and the driver cancels the dialog
            // and counts it as unexpected.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return false;
            name->setText(QFileInfo(path).fileName());
            // accept is protected in QFileDialog but public in QDialog; the call through the base
            // is virtual and still reaches the override.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept, which checks the choice
            return true;
        };
    }

    // Types the pair into the strings dialog, and turns the confirmation of each replacement and the
    // final statistics off on the new batch's options page, so that the run asks nothing more.
    ModalDriver::Handler TypePair(const QString& find, const QString& replace) {
        // The options are set while the strings dialog is open, when the new batch is already in
        // place and the run has not yet begun.
        return [this, find, replace](QWidget* modal) {
            auto* dialog = qobject_cast<TEditStringsFrm*>(modal);
            if (!dialog)
                return false;
            Window().PromptEachReplaceChk->setChecked(false);
            Window().ShowFinalStatsChk->setChecked(false);
            dialog->FindWhatMmo->setPlainText(find);
            dialog->ReplaceWithMmo->setPlainText(replace);
            dialog->OkBtn->click();
            pairTyped_ = true;
            return true;
        };
    }

    std::unique_ptr<ShellFixture> shell_;
    // Unlike the fixture, it lives as long as the test object, so files of one test are still
    // there in the next; a test writes those it needs afresh.
    QTemporaryDir folder_;
    bool pairTyped_ = false;
};

SHELL_TEST_MAIN(MainGuidanceTest)
#include "MainGuidanceTest.moc"
