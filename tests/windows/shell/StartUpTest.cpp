/*
 * Checks start-up from the command line: how arguments are matched to switches, what the window
 * does with them on its first activation, and how a run copes with a close, a stop or a second
 * command in its middle. The table-driven tests call the parsing and text functions directly; the
 * others write files under dir_, start a window with StartWith and compare file bytes, boxes,
 * titles and exit codes. A run returns only when it is over, so callbacks for its modal windows
 * are registered with WhenShown before it is started.
 */
#include "ShellTestSupport.h"

#include "../dialogs/DialogDriving.h"
#include "batch/CommandRequest.h"
#include "engine/ConsoleRun.h"
#include "shell/BatchGrid.h"
#include "shell/Continue.h"
#include "shell/ErrorText.h"
#include "shell/FileList.h"
#include "shell/Statistics.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <sstream>

namespace {

// A window started with these arguments, shown and left to its first activation.
void StartWith(ShellFixture& shell) {
    shell.Window->show();
    // Handles events until the window has seen its first activation. On a timeout the macro leaves
    // with a plain return, so this function must return void, and the calling test carries on
    // although it is marked as failed.
    QTRY_VERIFY(shell.Window->Activated);
}

} // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees files left by the one before.
    void init();

    void switches_data();
    void switches();
    void switchValues_data();
    void switchValues();
    void errorBoxFullStop_data();
    void errorBoxFullStop();

    void joinedPathLoadsRunsAndEnds_data();
    void joinedPathLoadsRunsAndEnds();
    void pathInTheNextArgumentLoadsNothing();
    void missingFileIsReportedAndNothingRuns();
    void silentSwitchWithoutRunStartsNormally();
    void firstActivationRunsOnce();
    void unattendedRunShowsNoBoxAndCountsInTheTitle();
    void unattendedRunWithoutPairsSetsExitCodeOne();
    void unattendedRunWithADisplayStillAsksAndCountsWhatItLeft();
    void batchSavedFromTheCommandLineOpensAsTheSameBatch();

    void closingDuringARunWaitsForItsEnd();
    void stopWhileAQuestionIsOpenFinishesTheFile();
    void secondRunWhileOneIsUnderWayIsRefused();

private:
    // One folder for the whole class; init() empties it rather than making a new one, so its path
    // stays the same throughout.
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A folder with two text files and a definition that replaces "old" by "new" in them.
    QString MakeJob(const std::function<void(BatchOptions&)>& options, const std::string& find = "old");
};

void StartUpTest::init() {
    QVERIFY(dir_.isValid());
    // This removes the folder itself as well as its contents; the mkpath below brings it back
    // together with "data".
    QDir(dir_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(dir_.path() + "/data"));
}

// The files hold one and two occurrences of "old". An empty find yields a definition without any
// pair, and an empty options function leaves the default options in place.
QString StartUpTest::MakeJob(const std::function<void(BatchOptions&)>& options, const std::string& find) {
    WriteBytes(Path("data/one.txt"), "old one\n");
    WriteBytes(Path("data/two.txt"), "old two old\n");
    // Kept beside "data" and not in it, so the definition lies outside the folder that the batch
    // searches.
    const QString job = Path("job.ini");
    WriteBatchFile(job, Path("data"), find, "new", options);
    return job;
}

// The rows pin down the matching: dash and slash are interchangeable on both sides, letter case is
// ignored, and the switch needs only to be a prefix of the argument.
void StartUpTest::switches_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("has");
    QTest::newRow("dash") << QStringList{"-r"} << "-r" << true;
    QTest::newRow("slash for dash") << QStringList{"/r"} << "-r" << true;
    QTest::newRow("dash for slash") << QStringList{"-CheckInternet"} << "/CheckInternet" << true;
    QTest::newRow("letter case") << QStringList{"-R"} << "-r" << true;
    QTest::newRow("prefix -run counts as -r") << QStringList{"-run"} << "-r" << true;
    QTest::newRow("-sx counts as -s") << QStringList{"-sx"} << "-s" << true;
    QTest::newRow("no introducer") << QStringList{"r"} << "-r" << false;
    // The prefix rule works one way only: an argument that stops short of the full switch name
    // does not match.
    QTest::newRow("shorter than the switch") << QStringList{"/Check"} << "/CheckInternet" << false;
    QTest::newRow("any argument") << QStringList{"a", "b", "/S"} << "-s" << true;
    QTest::newRow("other letter") << QStringList{"-f"} << "-r" << false;
    // Long options leave the old switches alone, whatever letters follow the dashes.
    QTest::newRow("--run is not -r") << QStringList{"--run"} << "-r" << false;
    QTest::newRow("--silent is not -s") << QStringList{"--silent"} << "-s" << false;
    QTest::newRow("--file is not -f") << QStringList{"--file=a.ini"} << "-f" << false;
    // Neither "--save" nor the bare value "s" may be taken for "-s".
    QTest::newRow("--batch line") << QStringList{"--batch", "--find", "x", "--replace", "y", "--save", "s"}
                                  << "-s" << false;
}

void StartUpTest::switches() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(bool, has);
    std::vector<std::string> list;
    // CommandLine takes its arguments in the code page, while the data rows are Unicode text.
    for (const QString& argument : arguments)
        list.push_back(CodePage(argument));
    QCOMPARE(CommandLine(list).HasSwitch(name.toStdString()), has);
}

// The value is whatever follows the switch within the same argument, less one leading colon. It is
// empty both when the switch stands alone and when it is absent.
void StartUpTest::switchValues_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("value");
    QTest::newRow("joined") << QStringList{"-fC:\\Jobs\\a.ini"} << "C:\\Jobs\\a.ini";
    // The switch matches regardless of case, but the value keeps its own: "/F:/Jobs/A.ini" loses
    // "/F" and the colon and gives "/Jobs/A.ini".
    QTest::newRow("colon removed, case kept") << QStringList{"/F:/Jobs/A.ini"} << "/Jobs/A.ini";
    QTest::newRow("only one colon removed") << QStringList{"-f::x"} << ":x";
    QTest::newRow("-foo gives oo") << QStringList{"-foo"} << "oo";
    // A later "-f" replaces an earlier one, even with another switch between them.
    QTest::newRow("last one wins") << QStringList{"-fa", "-r", "-fb"} << "b";
    // The bare "-f" has nothing attached, and the path after it is an argument of its own, so the
    // value stays empty.
    QTest::newRow("never the next argument") << QStringList{"-f", "/tmp/a.ini"} << "";
    QTest::newRow("none") << QStringList{"-r"} << "";
    QTest::newRow("Chinese path") << QStringList{"-f/数据/任务.ini"} << "/数据/任务.ini";
}

void StartUpTest::switchValues() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, value);
    std::vector<std::string> list;
    for (const QString& argument : arguments)
        list.push_back(CodePage(argument));
    QCOMPARE(Shown(CommandLine(list).SwitchValue("-f")), value);
}

// A full stop is added when the last character sorts after "." (46). Space (32) and hyphen (45)
// sort before it and the stop itself is equal, so those texts stay as they are; slash (47) sorts
// after it and gets one.
void StartUpTest::errorBoxFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets one") << "无法写入 /a/b.ini"
                                     << "无法写入 /a/b.ini.";
    QTest::newRow("Chinese character gets one") << "无法写入"
                                                << "无法写入.";
    QTest::newRow("full stop kept") << "Done."
                                    << "Done.";
    QTest::newRow("space sorts before") << "Done "
                                        << "Done ";
    QTest::newRow("hyphen sorts before") << "a-"
                                         << "a-";
    QTest::newRow("slash sorts after") << "/a/"
                                       << "/a/.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void StartUpTest::errorBoxFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Shown(WithFullStop(CodePage(text))), shown);
}

void StartUpTest::joinedPathLoadsRunsAndEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    // %1 stands for the job's path, which is known only once the test has written the file.
    QTest::newRow("-f<path> -r") << QStringList{"-f%1", "-r"};
    QTest::newRow("/f:<path> /R") << QStringList{"/f:%1", "/R"};
    QTest::newRow("-run counts as -r") << QStringList{"-f%1", "-run"};
}

void StartUpTest::joinedPathLoadsRunsAndEnds() {
    QFETCH(QStringList, arguments);
    // With these three off, the run has no list, prompt or statistics window that would wait for
    // an answer.
    const QString job = MakeJob([](BatchOptions& o) {
        o.ShowFileList = false;
        o.PromptEachReplace = false;
        o.ShowFinalStats = false;
    });
    std::vector<std::string> list;
    for (const QString& argument : arguments)
        list.push_back(CodePage(QString(argument).replace("%1", job)));
    // The argument list is given in full, so the fixture's default argument is not added to it.
    ShellFixture shell(list);
    bool closed = false;
    // Set before the window is shown, because the load, the run and the close all follow from the
    // first activation.
    shell.Window->OnClosed = [&] { closed = true; };
    StartWith(shell);
    QTRY_VERIFY(closed);
    QVERIFY(!shell.Window->isVisible());
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("new one\n"));
    QCOMPARE(ReadBytes(Path("data/two.txt")), QByteArray("new two new\n"));
    // The job leaves the backup option at its default, which puts the original into a BACKUP
    // folder beside the changed file.
    QCOMPARE(ReadBytes(Path("data/BACKUP/two.txt")), QByteArray("old two old\n"));
    QCOMPARE(shell.Window->ExitCode(), 0);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void StartUpTest::pathInTheNextArgumentLoadsNothing() {
    const QString job = MakeJob({});
    // "-r" is there as well, but with no definition loaded nothing runs and the window stays open
    // without a message.
    ShellFixture shell({"-f", CodePage(job), "-r"});
    StartWith(shell);
    QVERIFY(shell.Window->DefinitionFileName.empty());
    QVERIFY(shell.Window->isVisible());
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("old one\n"));
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void StartUpTest::missingFileIsReportedAndNothingRuns() {
    // A path that does not exist and a path that is a folder must give the same message: only a
    // file counts as existing.
    for (const QString& missing : {Path("missing.ini"), Path("data")}) {
        ShellFixture shell({"-f" + CodePage(missing), "-r", "-s"});
        // One box is expected even though "-r" and "-s" are both given: the silent switch does not
        // hide this error.
        shell.Boxes.Queue("确定");
        StartWith(shell);
        QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
        QCOMPARE(shell.Boxes.Shown[0].Text, "文件 \"" + missing + "\" (命令行中所指定的)并不存在.");
        QCOMPARE(shell.Boxes.Shown[0].Caption, QStringLiteral("Sorvane"));
        QVERIFY(shell.Window->isVisible());
        QVERIFY(shell.Window->DefinitionFileName.empty());
        QVERIFY(!shell.Window->RunInProgress());
        // The window stays for the message, but a script learns that the run did not happen.
        QCOMPARE(shell.Window->ExitCode(), 1);
    }
}

void StartUpTest::silentSwitchWithoutRunStartsNormally() {
    const QString job = MakeJob({});
    ShellFixture shell({"-s", "-f" + CodePage(job)});
    // "-s" makes the window unattended only together with "-r". The answer is already known before
    // the window is shown.
    QVERIFY(!shell.Window->IsUnattended());
    StartWith(shell);
    // The title names the loaded file without its folder.
    QCOMPARE(ShownTitle(*shell.Window), QStringLiteral("Sorvane [job.ini]"));
    QVERIFY(shell.Window->isVisible());
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("old one\n"));
}

void StartUpTest::firstActivationRunsOnce() {
    ShellFixture shell({"-f" + CodePage(Path("missing.ini"))});
    // The message box closing activates the main window again; the handling is not started anew.
    shell.Boxes.Queue("确定", [&] { shell.Window->FormActivate(); });
    // FormActivate is entered again from the open box and twice more afterwards, by activateWindow
    // and by a direct call. Only the first entry may do the work.
    StartWith(shell);
    shell.Window->activateWindow();
    shell.Window->FormActivate();
    // Gives activation events still in the queue a chance to arrive before the boxes are counted.
    QTest::qWait(10);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
}

void StartUpTest::unattendedRunShowsNoBoxAndCountsInTheTitle() {
    // Options that would show every window of a run; unattended, none appears.
    const QString job = MakeJob({});
    ShellFixture shell({"-f" + CodePage(job), "-r", "-s"});
    QVERIFY(shell.Window->IsUnattended());
    QStringList titles;
    // The counting titles last only for a moment, so every change is collected and searched after
    // the run.
    QObject::connect(shell.Window.get(), &QWidget::windowTitleChanged,
                     [&](const QString& title) { titles << title; });
    bool closed = false;
    shell.Window->OnClosed = [&] { closed = true; };
    StartWith(shell);
    QTRY_VERIFY(closed);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    // The title counts the files of the run, here two, and must return to its usual text at the
    // end.
    QVERIFY(titles.contains("ZNX [1/2]"));
    QVERIFY(titles.contains("ZNX [2/2]"));
    QCOMPARE(titles.last(), QStringLiteral("Sorvane [job.ini]"));
    QCOMPARE(ReadBytes(Path("data/two.txt")), QByteArray("new two new\n"));
    QCOMPARE(shell.Window->ExitCode(), 0);
}

void StartUpTest::unattendedRunWithoutPairsSetsExitCodeOne() {
    // The empty find makes a job with folders and file types but no pair to replace.
    const QString job = MakeJob({}, "");
    ShellFixture shell({"-f" + CodePage(job), "-r", "-s"});
    bool closed = false;
    shell.Window->OnClosed = [&] { closed = true; };
    StartWith(shell);
    QTRY_VERIFY(closed);
    // The window closes as after a good run, so the exit code is the only sign that nothing was
    // done; no box may appear.
    QCOMPARE(shell.Window->ExitCode(), 1);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("old one\n"));
}

void StartUpTest::unattendedRunWithADisplayStillAsksAndCountsWhatItLeft() {
    WriteBytes(Path("data/one.txt"), "old one\n");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 3 + 1 + 6 = 10.
    const QByteArray binary("old\0binary", 10);
    WriteBytes(Path("data/two.txt"), binary);
    WriteBatchFile(Path("job.ini"), Path("data"), "old", "new");
    ShellFixture shell({"-f" + CodePage(Path("job.ini")), "-r", "-s"});
    int questions = 0;
    WhenShown<TContinueFrm>([&](TContinueFrm& question) {
        ++questions;
        // Button3Btn leaves the binary file alone, which the byte comparison below confirms.
        question.Button3Btn->click();
    });
    bool closed = false;
    shell.Window->OnClosed = [&] { closed = true; };
    StartWith(shell);
    QTRY_VERIFY(closed);
    QCOMPARE(questions, 1);
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("new one\n"));
    QCOMPARE(ReadBytes(Path("data/two.txt")), binary);
    // One file was changed and one was left, and this code tells that apart from a full success
    // (0) and from a run that did not happen (1).
    QCOMPARE(shell.Window->ExitCode(), 2);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void StartUpTest::batchSavedFromTheCommandLineOpensAsTheSameBatch() {
    // The Chinese characters and the space take the file name through the conversions between
    // UTF-8 and the code page.
    const QString saved = Path("任务 一.ini");
    const CommandRequest request = ReadCommandRequest({"--batch",
                                                       "--find",
                                                       "旧\t{x}",
                                                       "--replace",
                                                       "新",
                                                       "--options",
                                                       "cw",
                                                       "--find",
                                                       "b",
                                                       "--replace",
                                                       "",
                                                       "--in",
                                                       Path("data").toStdString(),
                                                       "--depth",
                                                       "first",
                                                       "--in",
                                                       "/srv",
                                                       "--mask",
                                                       "*.htm",
                                                       "--exclude",
                                                       "~*",
                                                       "--backup",
                                                       "rename",
                                                       "--save",
                                                       saved.toStdString()});
    // Checked first because request.Batch is dereferenced further down.
    QVERIFY(request.Batch);
    std::ostringstream out, errors;
    // This writes the definition named by "--save", which the window opens below.
    QCOMPARE(RunOnConsole(request, out, errors), 0);
    QCOMPARE(QString::fromStdString(errors.str()), QString());

    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    StartWith(shell);
    w.OpenDefinitionFile(CodePage(saved));
    const BatchDefinition& made = *request.Batch;
    // Pointers to members, so one loop body compares the same table in the opened batch and in the
    // one built from the arguments.
    for (auto table : {&BatchDefinition::Directories, &BatchDefinition::FileTypes,
                       &BatchDefinition::ExcludeFileTypes, &BatchDefinition::Strings}) {
        QCOMPARE(GridEntryCount(w.Batch().*table), GridEntryCount(made.*table));
        // Entries occupy the rows from 1 to GridEntryCount inclusive, so row 0 is not compared.
        for (int row = 1; row <= GridEntryCount(made.*table); ++row)
            for (int column = 0; column < (made.*table).ColCount(); ++column)
                QCOMPARE(Shown((w.Batch().*table).Cell(row, column)), Shown((made.*table).Cell(row, column)));
    }
    QVERIFY(w.Batch().Options == made.Options);
    // What the user sees: the pair in the grid as typed, the backup choice on the options page.
    QCOMPARE(w.StringsGrd->model()->index(0, 0).data().toString(), QStringLiteral("旧{TAB}{{}x}"));
    QVERIFY(w.BackUp3Rdo->isChecked());
    QCOMPARE(w.windowTitle(), QStringLiteral("Sorvane [任务 一.ini]"));
}

void StartUpTest::closingDuringARunWaitsForItsEnd() {
    // The file list stays switched on, as the test needs it as the point in the run at which to
    // close the window.
    const QString job = MakeJob([](BatchOptions& o) { o.PromptEachReplace = false; });
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    bool closed = false;
    w.OnClosed = [&] { closed = true; };
    StartWith(shell);
    w.OpenDefinitionFile(CodePage(job));
    // The close comes while the file list is up for review: the window stays until the run ended.
    bool openDuringRun = false;
    WhenShown<TFileListFrm>([&](TFileListFrm& fileList) {
        w.close();
        // Noted right after close(): the window must still be visible and OnClosed must not have
        // been called.
        openDuringRun = w.isVisible() && !closed;
        // Registered before OK lets the run go on, since a statistics window without anyone to
        // close it would hold the run up.
        WhenShown<TStatisticsFrm>([](TStatisticsFrm& statistics) { statistics.CloseBtn->click(); });
        fileList.OkBtn->click();
    });
    w.FindAndReplaceMnuClick();
    QVERIFY(openDuringRun);
    // The postponed close may come only after the command has returned, so events are handled
    // until it does.
    QTRY_VERIFY(closed);
    QVERIFY(w.isEnabled());
    QVERIFY(!w.isVisible());
    // The stop came before the first file; whatever was processed is whole, nothing is half-written.
    for (const char* name : {"data/one.txt", "data/two.txt"}) {
        const QByteArray contents = ReadBytes(Path(name));
        QVERIFY(contents == "old one\n" || contents == "new one\n" || contents == "old two old\n" ||
                contents == "new two new\n");
    }
    // Hidden files are counted too, so a leftover working file would show; a BACKUP folder is not
    // counted, as only files are listed.
    QCOMPARE(QDir(Path("data")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

void StartUpTest::stopWhileAQuestionIsOpenFinishesTheFile() {
    WriteBytes(Path("data/one.txt"), "old one\n");
    // Two matches around zero bytes, 3 + 1 + 6 + 1 + 3 = 14 bytes, so a replacement that ended
    // early would show in the last word.
    QByteArray binary("old\0binary\0old", 14);
    WriteBytes(Path("data/two.txt"), binary);
    WriteBatchFile(Path("job.ini"), Path("data"), "old", "new", [](BatchOptions& o) {
        o.ShowFileList = false;
        o.PromptEachReplace = false;
        o.ShowFinalStats = false;
    });
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    StartWith(shell);
    w.OpenDefinitionFile(CodePage(Path("job.ini")));
    // The binary file's question: stop is pressed while it is open, then the file is to be processed.
    bool mainDisabledDuringQuestion = false;
    int questions = 0;
    WhenShown<TContinueFrm>([&](TContinueFrm& question) {
        ++questions;
        mainDisabledDuringQuestion = !w.isEnabled();
        // Inside the lambda a failed check leaves only the lambda, but it does keep the next line
        // from using a null pointer.
        QVERIFY(w.CurrentProgressWindow());
        w.CurrentProgressWindow()->CancelBtn->click();
        // Button1Btn has the binary file processed in spite of the question.
        question.Button1Btn->click();
    });
    w.FindAndReplaceMnuClick();
    QVERIFY(mainDisabledDuringQuestion);
    QVERIFY(w.isEnabled());
    QVERIFY(!w.RunInProgress());
    QVERIFY(w.CurrentProgressWindow() == nullptr);
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("new one\n"));
    // Both matches must be replaced and the bytes between them kept; a file that has been begun is
    // carried through to its end.
    QCOMPARE(ReadBytes(Path("data/two.txt")), QByteArray("new\0binary\0new", 14));
    QCOMPARE(questions, 1);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

void StartUpTest::secondRunWhileOneIsUnderWayIsRefused() {
    const QString job = MakeJob([](BatchOptions& o) { o.PromptEachReplace = false; });
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    StartWith(shell);
    w.OpenDefinitionFile(CodePage(job));
    bool commandsOffDuringRun = false;
    int reviews = 0, statistics = 0;
    WhenShown<TFileListFrm>([&](TFileListFrm& fileList) {
        ++reviews;
        // While the run is under way the commands that would start another or change the batch are
        // off; saving remains possible.
        commandsOffDuringRun = !w.FindAndReplaceMnu->isEnabled() && !w.SpeedButton2->isEnabled() &&
                               !w.OpenMnu->isEnabled() && !w.PageControl1->isEnabled() &&
                               w.SaveMnu->isEnabled();
        // These calls go straight to the handlers, past the disabled controls, so each handler has
        // to refuse by itself.
        w.FindAndReplaceMnuClick();
        w.NewMnuClick();
        w.DeleteDirBtnClick();
        // Set up only after the refused commands and before OK, so the window counted here belongs
        // to the run that is already going.
        WhenShown<TStatisticsFrm>([&](TStatisticsFrm& window) {
            ++statistics;
            window.CloseBtn->click();
        });
        fileList.OkBtn->click();
    });
    w.FindAndReplaceMnuClick();
    QVERIFY(commandsOffDuringRun);
    // One review and one statistics window: the second command started nothing.
    QCOMPARE(reviews, 1);
    QCOMPARE(statistics, 1);
    // The refusal is silent: no box tells the user about it.
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    // The folder entry is still there, so neither the new-batch command nor the delete button took
    // effect during the run.
    QCOMPARE(GridEntryCount(w.Batch().Directories), 1);
    QVERIFY(w.FindAndReplaceMnu->isEnabled() && w.PageControl1->isEnabled());
    QCOMPARE(ReadBytes(Path("data/one.txt")), QByteArray("new one\n"));
}

SHELL_TEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
