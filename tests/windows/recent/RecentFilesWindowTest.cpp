/*
 * Checks the recent-files list in the File menu and the start-up tip, both of which outlast a
 * single run of the program. Each test gets a new configuration folder through XDG_CONFIG_HOME, so
 * what one test stores is not seen by the next. A restart is played by destroying one ShellFixture
 * and building another over the same folder; the list is written as the first goes and read as the
 * second comes. The tests then compare menu captions, the opened file and the error boxes that
 * were shown.
 */
#include "ShellTestSupport.h"

#include "batch/ApplicationKeyName.h"
#include "batch/FileHistory.h"
#include "common/PathProcedures.h"
#include "guidance/StickyForm.h"
#include "guidance/StickyMessage.h"
#include "platform/PreferencesStore.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// An argument that is no switch: the window starts without the start-up tip.
const std::vector<std::string> kNoTip{"job"};

// Turns separators into "-", so that a whole menu can be compared with one list, groups included.
QStringList FileMenuTexts(const TSorvaneFrm& window) {
    QStringList texts;
    for (QAction* item : window.FileMnu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Among the items the menu shows now (items taken out wait for their deletion a while).
QAction* FileMenuItem(const TSorvaneFrm& window, const char* name) {
    for (QAction* item : window.FileMnu->actions())
        if (item->objectName() == QString::fromUtf8(name))
            return item;
    return nullptr;
}

// The checks in here return from this helper alone, so a caller goes on after a failure although
// the test is already marked as failed. Activated is waited for because it is set some time after
// the window shows.
void StartAndActivate(TSorvaneFrm& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.Activated);
}

} // namespace

class RecentFilesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Must run before a ShellFixture is built, since the window reads its stored list on
    // construction. Replacing the pointers deletes the folders of the previous test.
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        files_ = std::make_unique<QTemporaryDir>();
        QVERIFY(config_->isValid() && files_->isValid());
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    }

    void theFileMenuShowsTheListBetweenSaveAsAndTheSeparatorAboveExit() {
        ShellFixture shell(kNoTip);
        TSorvaneFrm& w = *shell.Window;
        // Without recent files the menu has eight entries, and the list must bring its own leading
        // separator with it.
        QCOMPARE(FileMenuTexts(w),
                 (QStringList{"新建", "打开", "保存", "另存为", "-", "撤销上次运行", "-", "退出"}));

        const std::string one = Cp(files_->filePath("one.ini"));
        const std::string two = Cp(files_->filePath("two.ini"));
        w.OpenDefinitionFile(one);
        w.OpenDefinitionFile(two);
        // The file opened last stands first.
        QCOMPARE(FileMenuTexts(w), (QStringList{"新建", "打开", "保存", "另存为", "-", Shown(ShortForm(two)),
                                                Shown(ShortForm(one)), "-", "撤销上次运行", "-", "退出"}));
        // HistItem0 is the separator that opens the list, so the files themselves start at
        // HistItem1.
        QVERIFY(FileMenuItem(w, "HistItem0")->isSeparator());
        QVERIFY(!FileMenuItem(w, "HistItem1")->icon().isNull());
        QVERIFY(FileMenuItem(w, "HistItem0")->icon().isNull());
        QVERIFY(FileMenuItem(w, "N1")->isSeparator());
    }

    void entriesWithTheSameCaptionEachOpenTheirOwnFile() {
        ShellFixture shell(kNoTip);
        TSorvaneFrm& w = *shell.Window;
        // The two paths differ near the front, in the part that shortening to 40 characters drops,
        // so their captions come out alike.
        const std::string first = Cp(files_->filePath("alice/projects/shared-long-folder-name/batch.ini"));
        const std::string second = Cp(files_->filePath("bob/projects/shared-long-folder-name/batch.ini"));
        w.OpenDefinitionFile(first);
        w.OpenDefinitionFile(second);
        // Without equal captions the rest would prove nothing about telling the entries apart.
        QCOMPARE(FileMenuItem(w, "HistItem1")->text(), FileMenuItem(w, "HistItem2")->text());

        // HistItem2 is the older entry, first. After it has been opened, HistItem1 is still
        // expected to open second.
        FileMenuItem(w, "HistItem2")->trigger();
        QCOMPARE(w.DefinitionFileName, first);
        // The menu was rebuilt from inside the click; the new items still open their own files.
        FileMenuItem(w, "HistItem1")->trigger();
        QCOMPARE(w.DefinitionFileName, second);
        QCOMPARE(w.History->Files(), (std::vector<std::string>{second, first}));
    }

    void aPathWithAnAmpersandShowsItAndOpensItsOwnFile() {
        ShellFixture shell(kNoTip);
        TSorvaneFrm& w = *shell.Window;
        const std::string path = Cp(files_->filePath("R&D.ini"));
        w.OpenDefinitionFile(path);
        // The second file has the name that remains if the ampersand is lost, and opening it moves
        // the first one down to HistItem2.
        w.OpenDefinitionFile(Cp(files_->filePath("RD.ini")));
        // A single ampersand in an action's text marks a shortcut key, so it has to be doubled to
        // be shown.
        QVERIFY(FileMenuItem(w, "HistItem2")->text().endsWith(QStringLiteral("R&&D.ini")));
        FileMenuItem(w, "HistItem2")->trigger();
        QCOMPARE(w.DefinitionFileName, path);
    }

    void theListComesBackAfterARestart() {
        const std::string one = Cp(files_->filePath("one.ini"));
        const std::string two = Cp(files_->filePath("two.ini"));
        {
            // The inner scope destroys the first window, which writes the list, before the next
            // one reads it.
            ShellFixture shell(kNoTip);
            shell.Window->OpenDefinitionFile(one);
            shell.Window->OpenDefinitionFile(two);
        }
        ShellFixture next(kNoTip);
        QCOMPARE(next.Window->History->Files(), (std::vector<std::string>{two, one}));
        QCOMPARE(FileMenuItem(*next.Window, "HistItem1")->text(), Shown(ShortForm(two)));
        QCOMPARE(next.Boxes.Shown.size(), std::size_t(0));
    }

    // A file named relative to the working folder, and one whose path is longer than 255 bytes: each is
    // kept by its whole full path and, after a restart in another working folder, opens its own batch.
    void recentFilesOpenTheirOwnBatchAfterARestartElsewhere() {
        // The length is spread over several folders because a single name is commonly limited to
        // 255 bytes. The parts add up to 120 + 1 + 120 + 1 + 40 = 282 characters, and "/long.ini"
        // makes it 291 before the temporary folder is counted.
        const QString deep =
            files_->filePath(QString(120, 'd') + "/" + QString(120, 'e') + "/" + QString(40, 'f'));
        QVERIFY(QDir().mkpath(deep));
        // Each batch names a different folder, so the first directory cell tells later which file
        // was really opened.
        WriteBatchFile(files_->filePath("t1.ini"), "/relative", "a", "b");
        WriteBatchFile(deep + "/long.ini", "/long", "a", "b");
        const std::string relativeFull = Cp(files_->filePath("t1.ini"));
        const std::string longPath = Cp(deep + "/long.ini");
        QVERIFY(longPath.size() > 300);

        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(files_->path()));
        {
            ShellFixture shell({"-f:t1.ini"});
            // The file named on the command line is looked at only after the window has become
            // active.
            StartAndActivate(*shell.Window);
            QCOMPARE(shell.Window->DefinitionFileName, relativeFull);
            shell.Window->OpenDefinitionFile(longPath);
        }
        QTemporaryDir elsewhere;
        // If the list had kept the bare name t1.ini, it would now point into this empty folder.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        ShellFixture next(kNoTip);
        TSorvaneFrm& w = *next.Window;
        QCOMPARE(w.History->Files(), (std::vector<std::string>{longPath, relativeFull}));
        const QString caption = FileMenuItem(w, "HistItem1")->text();
        // The caption is a shortened form, so just its start and its end are compared.
        QVERIFY2(caption.startsWith('/') && caption.endsWith(QStringLiteral("/long.ini")),
                 qPrintable(caption));
        FileMenuItem(w, "HistItem1")->trigger();
        QCOMPARE(w.Batch().Directories.Cell(1, 0), std::string("/long"));
        FileMenuItem(w, "HistItem2")->trigger();
        QCOMPARE(w.Batch().Directories.Cell(1, 0), std::string("/relative"));
        QCOMPARE(w.DefinitionFileName, relativeFull);
        QVERIFY(QDir::setCurrent(working));
    }

    void aCommandLineRunThatEndsTheProgramStillWritesTheList() {
        WriteBytes(files_->filePath("one.txt"), "old\n");
        const QString job = files_->filePath("job.ini");
        // With these options off, the run has no prompt and no result window to wait for and can
        // end the program by itself.
        WriteBatchFile(job, files_->path(), "old", "new", [](BatchOptions& o) {
            o.ShowFileList = false;
            o.PromptEachReplace = false;
            o.ShowFinalStats = false;
        });
        {
            ShellFixture shell({"-f" + Cp(job), "-r"});
            bool closed = false;
            shell.Window->OnClosed = [&] { closed = true; };
            shell.Window->show();
            // Runs the event loop until the window reports its closing; the scope then destroys it
            // before the stored list is read.
            QTRY_VERIFY(closed);
        }
        TFileHistory stored;
        QCOMPARE(stored.Files(), (std::vector<std::string>{Cp(job)}));
    }

    void aListThatCannotBeReadIsReportedInAnErrorBox() {
        QVERIFY(QDir(config_->path()).mkpath("Harrowick"));
        // The count is stored as a byte array instead of a number, so reading it fails on its
        // type.
        WriteBytes(StoreFile(), "[Default]\nSorvane.FileHistoryList.ItemsCount=@ByteArray(2)\n");
        ShellFixture shell(kNoTip);
        QCOMPARE(shell.Boxes.Texts(), QStringList{"非法的 'Sorvane.FileHistoryList.ItemsCount' 数据类型."});
        // Eight entries is the menu without a list, the same as in the first test.
        QCOMPARE(FileMenuTexts(*shell.Window).size(), 8);
    }

    void aListThatCannotBeWrittenAtExitIsReportedInAnErrorBox() {
        auto shell = std::make_unique<ShellFixture>(kNoTip);
        shell->Window->OpenDefinitionFile(Cp(files_->filePath("one.ini")));
        // The store's folder gives way to a file of that name.
        QVERIFY(QDir(config_->filePath("Harrowick")).removeRecursively());
        WriteBytes(config_->filePath("Harrowick"), "in the way");
        // Destroys the window alone. The fixture stays alive so that the box shown during the
        // destruction can still be read from it.
        shell->Window.reset();
        QCOMPARE(shell->Boxes.Texts(), QStringList{"未能设定 'Sorvane.FileHistoryList.ItemsCount' 的数据."});
    }

    void theStartupTipComesWithoutArgumentsUntilItIsSilenced() {
        {
            ShellFixture shell(std::vector<std::string>{});
            // The first start ticks the box in the tip; the second start, over the same
            // configuration, must then come without it.
            QCOMPARE(StartAndAnswerTip(*shell.Window, true), true);
        }
        ShellFixture again(std::vector<std::string>{});
        QCOMPARE(StartAndAnswerTip(*again.Window, false), false);
    }

    void anyArgumentSkipsTheStartupTip() {
        ShellFixture shell(kNoTip);
        QCOMPARE(StartAndAnswerTip(*shell.Window, false), false);
        // An argument skips the tip for this start but does not silence it: the message still
        // counts as wanted.
        QVERIFY(StickyMessageWanted(StartupTipText(), "SorvaneFrm").Wanted);
    }

private:
    static std::string Cp(const QString& text) { return CodePage(text); }
    static std::string ShortForm(const std::string& path) { return ShortenPathForDisplay(path, 40); }
    QString StoreFile() const {
        return QString::fromStdString(ToUtf8(PreferencesFilePath(ApplicationKeyName())));
    }

    // Shows the window and, when the start-up tip comes, ticks its box as asked and closes it with OK.
    // Gives whether the tip came, over the main window, with the tip's text.
    bool StartAndAnswerTip(TSorvaneFrm& window, bool tick) {
        // The tip is modal and can hold up StartAndActivate, so a timer looks for it every 10 ms
        // and answers from inside its event loop. If no tip comes, the timer finds nothing, the
        // start finishes and the result stays false.
        bool came = false;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TStickyForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            // Set before the click, while the form is still open and its parent and text can be
            // read.
            came = form->parentWidget() == &window &&
                   form->Text->text().startsWith(QStringLiteral("设定所有设置"));
            form->DontShowChk->setChecked(tick);
            form->OkBtn->click();
        });
        answer.start();
        StartAndActivate(window);
        return came;
    }

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> files_;
};

SHELL_TEST_MAIN(RecentFilesWindowTest)
#include "RecentFilesWindowTest.moc"
