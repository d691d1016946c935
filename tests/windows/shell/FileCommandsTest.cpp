/*
 * Checks New, Open, Save, Save As and closing, above all what becomes of unsaved changes. A test
 * queues its answers first, file names in shell.Dialogs and button captions in shell.Boxes, and
 * then calls the command, because the command asks for them while it runs. Afterwards it compares
 * the boxes shown, the batch, the file name, the title and the bytes on disk. The files live in
 * one temporary folder that init empties before each test.
 */
#include "ShellTestSupport.h"

#include "shell/RadioGroup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

const QString kSaveQuestion = QStringLiteral("该设置已被修改但尚未保存.\n\n您要立即保存吗?");

// A definition file written by hand, as another program or an older version might leave it.
QByteArray DefinitionText(const QString& folder, const char* options) {
    // Each grid has one row, so Value1 onwards fill its columns from left to right: two values for
    // width 2, three for the strings. The options text goes last and so lands in the open
    // [Options] section. The byte array copies the characters before the temporary string is gone.
    return ToCodePage(QStringLiteral("[Directories]\nGridWidth=2\nGridHeight=1\nValue1=%1\nValue2=所有\n"
                                     "[FileTypes]\nGridWidth=2\nGridHeight=1\nValue1=*.txt\nValue2=文本\n"
                                     "[Strings]\nGridWidth=3\nGridHeight=1\nValue1=a\nValue2=b\nValue3=c\n"
                                     "[Options]\n")
                          .arg(folder)
                          .toStdString() +
                      options)
        .c_str();
}

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void loadingShowsNoWarningAndLeavesNoMark();
    void openWithUnsavedChangesAndCancelChangesNothing();
    void openWithUnsavedChangesAndYesSavesTheOwnFile();
    void openUnnamedWithUnsavedChangesAndYesAsksForAName();
    void openWithUnsavedChangesAndNoDropsThem();
    void saveOfAnUnnamedBatchIsSaveAsProposingUnnamed();
    void saveAsOntoAnExistingFile_data();
    void saveAsOntoAnExistingFile();
    void saveAsProposesTheNameOfItsLastUse();
    void failedSaveKeepsTheMarkAndStopsTheCommand();
    void newWithUnsavedChanges();
    void newOnAnUnchangedBatchAsksNothing();
    void closingUnnamedChangesYesThenCancelledDialogKeepsWindowOpen();
    void closingWithoutChangesAsksNothing();
    void dialogsStartInTheDefinitionsFolderOnlyWhenItExists();
    void damagedFilesLoadWhatTheyCan();

private:
    // Lives as long as the test object, so its path is the same for all the tests here.
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

void FileCommandsTest::init() {
    QVERIFY(dir_.isValid());
    // Removes and recreates the folder under the same path, so no file of an earlier test can
    // satisfy or spoil an existence check.
    QDir(dir_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(dir_.path()));
}

void FileCommandsTest::loadingShowsNoWarningAndLeavesNoMark() {
    const QString file = Path("load.ini");
    WriteBytes(file, DefinitionText("/data", "BinaryFiles=2\nBackup=1\nReadOnlyFiles=2\nShowFileList=0\n"
                                             "BackupFolder=\nBackupPrefix=pre\n"));
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // Starts on the last page, so that index 0 below proves that loading goes back to the first
    // one.
    w.ShowPage(3);
    w.OpenDefinitionFile(CodePage(file));
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [load.ini]"));
    // Loading sets many controls, and their change reactions must not count as edits by the user.
    QVERIFY(!w.Modified);
    QVERIFY(!w.Loading);
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.DefinitionFileName, CodePage(file));
    // The controls show what was loaded, with the reactions of the options page.
    QCOMPARE(w.BinaryFilesRdo->ItemIndex(), 2);
    QCOMPARE(w.ReadOnlyFilesRdo->ItemIndex(), 2);
    QVERIFY(w.BackUp1Rdo->isChecked());
    // Backup=1 selects the choice that needs neither folder nor prefix, so both fields are greyed.
    QVERIFY(!w.BackFolderEdt->isEnabled() && !w.BackPrefixEdt->isEnabled());
    QCOMPARE(w.BackFolderEdt->text(), QString());
    // The greyed field still shows its loaded value.
    QCOMPARE(w.BackPrefixEdt->text(), QStringLiteral("pre"));
    QVERIFY(!w.ShowFileListChk->isChecked());
    QCOMPARE(w.Batch().Options.BackupFolder, std::string());
    QCOMPARE(w.Batch().Directories.Cell(1, 0), std::string("/data"));
}

void FileCommandsTest::openWithUnsavedChangesAndCancelChangesNothing() {
    const QString other = Path("other.ini");
    WriteBytes(other, DefinitionText("/other", ""));
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // The name is given without writing a file, so the existence check at the end tells whether
    // anything was saved.
    w.DefinitionFileName = CodePage(Path("mine.ini"));
    AppendEntry(w.Batch().Strings, {"mine", "", ""});
    w.SetModified(true);

    shell.Dialogs.Opens.push_back(other);
    // Answers are matched by the caption of the button, so it must be written exactly as the box
    // shows it.
    shell.Boxes.Queue("取消");
    w.OpenMnuClick();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
    QCOMPARE(shell.Boxes.Shown[0].Caption, QStringLiteral("确认"));
    QCOMPARE(shell.Boxes.Shown[0].Text, kSaveQuestion);
    QCOMPARE(shell.Boxes.Shown[0].Buttons, (QStringList{"是(&Y)", "否(&N)", "取消"}));
    // Cell(1, 0) is the first value of the first entry.
    QCOMPARE(w.Batch().Strings.Cell(1, 0), std::string("mine"));
    QCOMPARE(w.DefinitionFileName, CodePage(Path("mine.ini")));
    // The star before the name marks unsaved changes.
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*mine.ini]"));
    QVERIFY(!QFile::exists(Path("mine.ini")));
}

void FileCommandsTest::openWithUnsavedChangesAndYesSavesTheOwnFile() {
    const QString mine = Path("mine.ini");
    const QString other = Path("other.ini");
    WriteBytes(other, DefinitionText("/other", ""));
    // Kept to show that the save goes to the batch's own file and not to the one just picked in
    // the Open dialog.
    const QByteArray otherBefore = ReadBytes(other);
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.DefinitionFileName = CodePage(mine);
    AppendEntry(w.Batch().Strings, {"mine", "", ""});
    w.SetModified(true);

    shell.Dialogs.Opens.push_back(other);
    shell.Boxes.Queue("是(&Y)");
    w.OpenMnuClick();
    // On failure this prints the box texts and the file, which tells a refused save from a wrong
    // content.
    QVERIFY2(ReadBytes(mine).contains("Value1=mine"),
             qPrintable(shell.Boxes.Texts().join("|") + ReadBytes(mine)));
    QCOMPARE(ReadBytes(other), otherBefore);
    QCOMPARE(w.DefinitionFileName, CodePage(other));
    // The value "a" comes from DefinitionText, so the other batch really replaced the edited one.
    QCOMPARE(w.Batch().Strings.Cell(1, 0), std::string("a"));
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [other.ini]"));
    // The batch had a name, so saving it needed no Save As dialog.
    QCOMPARE(shell.Dialogs.ProposedNames.size(), 0);
}

void FileCommandsTest::openUnnamedWithUnsavedChangesAndYesAsksForAName() {
    const QString other = Path("other.ini");
    WriteBytes(other, DefinitionText("/other", ""));
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    AppendEntry(w.Batch().Strings, {"mine", "", ""});
    w.SetModified(true);

    shell.Boxes.Queue("是(&Y)");
    shell.Dialogs.Saves.push_back(QString()); // the Save As dialog is cancelled
    // Opens by name without the Open dialog, and still has to ask about the changes first.
    w.OpenDefinitionFile(CodePage(other));
    QCOMPARE(shell.Dialogs.ProposedNames, QStringList{"未命名"});
    QCOMPARE(w.Batch().Strings.Cell(1, 0), std::string("mine"));
    // Cancelling Save As cancels the whole open: the entry, the missing name and the mark all
    // stay.
    QVERIFY(w.DefinitionFileName.empty());
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*]"));
}

void FileCommandsTest::openWithUnsavedChangesAndNoDropsThem() {
    const QString other = Path("other.ini");
    WriteBytes(other, DefinitionText("/other", ""));
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.DefinitionFileName = CodePage(Path("mine.ini"));
    w.SetModified(true);
    shell.Boxes.Queue("否(&N)");
    w.OpenDefinitionFile(CodePage(other));
    // Answering no must leave no file behind under the old name.
    QVERIFY(!QFile::exists(Path("mine.ini")));
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [other.ini]"));
}

void FileCommandsTest::saveOfAnUnnamedBatchIsSaveAsProposingUnnamed() {
    const QString chosen = Path("chosen.ini");
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    AppendEntry(w.Batch().FileTypes, {"*.htm", ToCodePage("网页")});
    w.SetModified(true);
    shell.Dialogs.Saves.push_back(chosen);
    w.SaveMnuClick();
    QCOMPARE(shell.Dialogs.ProposedNames, QStringList{"未命名"});
    QVERIFY(ReadBytes(chosen).contains("Value1=*.htm"));
    QCOMPARE(w.DefinitionFileName, CodePage(chosen));
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [chosen.ini]"));
    // The chosen file did not exist, so there was nothing to ask about overwriting.
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));

    // With a name, Save writes to it without a dialog or a question.
    AppendEntry(w.Batch().FileTypes, {"*.css", ""});
    w.SetModified(true);
    w.SaveMnuClick();
    QVERIFY(ReadBytes(chosen).contains("*.css"));
    QVERIFY(!w.Modified);
    // Still the one proposal from the first save.
    QCOMPARE(shell.Dialogs.ProposedNames.size(), 1);
}

void FileCommandsTest::saveAsOntoAnExistingFile_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("yes overwrites") << "是(&Y)" << true;
    QTest::newRow("no keeps the file") << "否(&N)" << false;
}

void FileCommandsTest::saveAsOntoAnExistingFile() {
    QFETCH(QString, answer);
    QFETCH(bool, overwritten);
    const QString existing = Path("exists.ini");
    // The section is one the program does not write itself, so its absence later shows that the
    // file was replaced and not merged.
    WriteBytes(existing, "[Old]\nkept=1\n");
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.DefinitionFileName = CodePage(Path("mine.ini"));
    w.SetModified(true);
    shell.Dialogs.Saves.push_back(existing);
    // This answers the overwrite question. Save As does not ask about unsaved changes, since it is
    // the one saving them.
    shell.Boxes.Queue(answer);
    w.SaveAsMnuClick();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
    QCOMPARE(shell.Boxes.Shown[0].Text, "文件 \"" + existing + "\" 已经存在.\n\n您真的要覆盖吗?");
    QCOMPARE(shell.Boxes.Shown[0].Buttons, (QStringList{"是(&Y)", "否(&N)"}));
    if (overwritten) {
        QVERIFY(!ReadBytes(existing).contains("[Old]"));
        QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [exists.ini]"));
    } else {
        QCOMPARE(ReadBytes(existing), QByteArray("[Old]\nkept=1\n"));
        // Refusing to overwrite leaves the batch with its former name, and still marked as
        // changed.
        QCOMPARE(w.DefinitionFileName, CodePage(Path("mine.ini")));
        QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*mine.ini]"));
    }
}

void FileCommandsTest::saveAsProposesTheNameOfItsLastUse() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // Set directly and not through the dialog, so Save As does not propose it.
    w.DefinitionFileName = CodePage(Path("loaded.ini"));
    shell.Dialogs.Saves.push_back(Path("first.ini"));
    // The empty name stands for a cancelled dialog. The second call is there to record what is
    // proposed.
    shell.Dialogs.Saves.push_back(QString());
    w.SaveAsMnuClick();
    w.SaveAsMnuClick();
    // At first the dialog has no name of its own; then it keeps the one it was last given.
    QCOMPARE(shell.Dialogs.ProposedNames, (QStringList{QString(), "first.ini"}));
}

void FileCommandsTest::failedSaveKeepsTheMarkAndStopsTheCommand() {
    // The folder in this path does not exist, so the file cannot be created.
    const QString unwritable = Path("missing folder/job.ini");
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    AppendEntry(w.Batch().Strings, {"keep", "", ""});
    w.DefinitionFileName = CodePage(unwritable);
    w.SetModified(true);
    shell.Boxes.Queue("是(&Y)"); // save before New
    shell.Boxes.Queue("确定");   // the error box
    // New first saves, the save fails, and New must then stop, or it would clear the one remaining
    // copy of the changes.
    w.NewMnuClick();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(2));
    const BoxRequest& error = shell.Boxes.Shown[1];
    QCOMPARE(error.Kind, BoxKind::Error);
    QCOMPARE(error.Caption, QStringLiteral("Sorvane"));
    QCOMPARE(error.Text, "无法写入 " + unwritable + ".");
    QVERIFY(w.Modified);
    // The entry is still there, so New did not go on after the error.
    QCOMPARE(w.Batch().Strings.Cell(1, 0), std::string("keep"));
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*job.ini]"));

    // After a failed Save As the batch already belongs to the chosen file.
    shell.Dialogs.Saves.push_back(Path("other missing/b.ini"));
    shell.Boxes.Queue("确定");
    w.SaveAsMnuClick();
    QCOMPARE(w.DefinitionFileName, CodePage(Path("other missing/b.ini")));
    // The new name is taken although the write failed, so the mark has to stay to show that
    // nothing is on disk yet.
    QVERIFY(w.Modified);
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

void FileCommandsTest::newWithUnsavedChanges() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.DefinitionFileName = CodePage(Path("job.ini"));
    AppendEntry(w.Batch().Directories, {"/data", ToCodePage("无")});
    w.SetModified(true);
    // A page other than the first, so that the check at the end can tell whether New switches
    // pages.
    w.ShowPage(2);

    // The first round cancels and must leave everything as it was, so the second can start from
    // the same batch.
    shell.Boxes.Queue("取消");
    w.NewMnuClick();
    QCOMPARE(GridEntryCount(w.Batch().Directories), 1);
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane [*job.ini]"));

    shell.Boxes.Queue("否(&N)");
    w.NewMnuClick();
    QVERIFY(GridIsEmpty(w.Batch().Directories));
    // Empty brackets stand for a batch with neither name nor changes.
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane []"));
    // New keeps the page that is shown.
    QCOMPARE(w.PageControl1->currentIndex(), 2);
    QVERIFY(!QFile::exists(Path("job.ini")));
}

void FileCommandsTest::newOnAnUnchangedBatchAsksNothing() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.DefinitionFileName = CodePage(Path("job.ini"));
    AppendEntry(w.Batch().Directories, {"/data", ToCodePage("无")});
    // Clears any mark left by adding the entry. The mark decides whether to ask, not whether the
    // batch holds something.
    w.SetModified(false);
    w.NewMnuClick();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
    QVERIFY(w.DefinitionFileName.empty());
    QVERIFY(GridIsEmpty(w.Batch().Directories));
}

void FileCommandsTest::closingUnnamedChangesYesThenCancelledDialogKeepsWindowOpen() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    bool closed = false;
    w.OnClosed = [&] { closed = true; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AppendEntry(w.Batch().Strings, {"keep", "", ""});
    w.SetModified(true);
    // Two answers in a row: yes to saving, then a cancelled Save As, which must stop the closing
    // too.
    shell.Boxes.Queue("是(&Y)");
    shell.Dialogs.Saves.push_back(QString());
    w.Exit1->trigger();
    // Lets pending events run first, so that a close still waiting in the queue would be caught by
    // the checks below.
    QTest::qWait(0);
    QVERIFY(w.isVisible());
    QVERIFY(!closed);
    QCOMPARE(shell.Dialogs.ProposedNames, QStringList{"未命名"});
    QCOMPARE(w.Batch().Strings.Cell(1, 0), std::string("keep"));
    QVERIFY(w.Modified);
}

void FileCommandsTest::closingWithoutChangesAsksNothing() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    bool closed = false;
    w.OnClosed = [&] { closed = true; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // close() gives true when the window accepts the closing. OnClosed may come later, so it is
    // waited for.
    QVERIFY(w.close());
    QTRY_VERIFY(closed);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void FileCommandsTest::dialogsStartInTheDefinitionsFolderOnlyWhenItExists() {
    const QString home = qEnvironmentVariable("HOME");
    const QString definitions = qEnvironmentVariable("XDG_DATA_HOME") + "/Harrowick/Sorvane2";
    // Removes what an earlier run may have left, as the first half needs the folder to be absent.
    QDir(definitions).removeRecursively();
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // The window names this folder even while it does not exist; whether it exists is looked at
    // when a dialog starts.
    QCOMPARE(Shown(w.DefaultDefinitionsFolder()), definitions);
    // Both dialogs are cancelled, since just their start folders matter here.
    shell.Dialogs.Opens.push_back(QString());
    shell.Dialogs.Saves.push_back(QString());
    w.OpenMnuClick();
    w.SaveAsMnuClick();
    // Without a desktop folder they start at home, never in the working folder.
    QCOMPARE(shell.Dialogs.StartFolders, (QStringList{home + "/", home + "/"}));
    QVERIFY(QDir().mkpath(home + "/Desktop"));
    shell.Dialogs.Opens.push_back(QString());
    w.OpenMnuClick();
    // Skips the two start folders already checked.
    QCOMPARE(shell.Dialogs.StartFolders.mid(2), (QStringList{home + "/Desktop/"}));
    // Nothing created it.
    QVERIFY(!QDir(definitions).exists());

    // The order of preference is the definitions folder, then the desktop, then home. The desktop
    // still exists here, so this shows that the definitions folder comes before it.
    QVERIFY(QDir().mkpath(definitions));
    shell.Dialogs.Opens.push_back(QString());
    shell.Dialogs.Saves.push_back(QString());
    w.OpenMnuClick();
    w.SaveAsMnuClick();
    QCOMPARE(shell.Dialogs.StartFolders.mid(3), (QStringList{definitions, definitions}));
    // Both folders lie outside dir_, so init would not clear them for the next test.
    QDir(definitions).removeRecursively();
    QDir(home + "/Desktop").removeRecursively();
}

void FileCommandsTest::damagedFilesLoadWhatTheyCan() {
    const QString binary = Path("binary.ini");
    QByteArray junk;
    // As 7919 is odd, the remainders run through all 256 byte values before they repeat, zero
    // included: the bytes start 0, 239, 222. The largest product, 69999 * 7919, is about 554
    // million and fits an int.
    for (int i = 0; i < 70000; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    WriteBytes(binary, junk);
    const QString huge = Path("huge.ini");
    // The height claims two billion rows while the file holds one value, so loading must not set
    // aside room for what is claimed. Value4000000001 lies just past the 2 * 2000000000 claimed
    // cells and does not fit a signed 32-bit number.
    WriteBytes(huge, "[Directories]\nGridWidth=2\nGridHeight=2000000000\nValue1=/kept\nValue4000000001=x\n");

    // The folder itself and a missing file are tried as well. In each case the window shows no
    // box, stays unmodified and takes the name it was given.
    for (const QString& file : {binary, huge, dir_.path(), Path("missing.ini")}) {
        ShellFixture shell;
        shell.Window->OpenDefinitionFile(CodePage(file));
        QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
        QVERIFY(!shell.Window->Modified);
        QCOMPARE(shell.Window->DefinitionFileName, CodePage(file));
    }
    // A fresh window, because those in the loop are gone. The readable value must survive beside
    // the impossible height.
    ShellFixture shell;
    shell.Window->OpenDefinitionFile(CodePage(huge));
    QCOMPARE(shell.Window->Batch().Directories.Cell(1, 0), std::string("/kept"));
}

SHELL_TEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
