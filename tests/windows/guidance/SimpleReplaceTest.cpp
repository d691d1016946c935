/*
 * Tests the sequence of simple replace without any window: ReplaceinOneFile1Click talks to a host
 * interface, and a recording host stands in for the main window. A test sets the answers first,
 * runs the function once, and then compares the log of calls and the batch that is left. The host
 * keeps real tables, so rows written by the function and rows added by the host's own methods meet
 * as they would in the program. Since the log keeps the order of calls, its last entry tells where
 * the sequence stopped.
 */
#include "guidance/SimpleReplace.h"
#include "batch/BatchDefinition.h"
#include "engine/RunTables.h"
#include "platform/CodePage.h"

#include <QStandardPaths>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// The main window as simple replace sees it: every call is logged, the answers are set beforehand.
class RecordingHost : public SimpleReplaceHost {
public:
    // False stands for a cancel at the question about unsaved changes.
    bool SaveAnswer = true;
    // Empty by default, which stands for a cancelled file dialog.
    std::optional<std::string> ChosenFile;
    std::optional<std::vector<std::string>> PairTyped; // find, replace, letters; nothing: dialog cancelled
    bool StartAnswer = true;
    bool CollectAnswer = true;
    // Copied to the file list only when CollectFiles is called, so a run without a collection
    // would find no files.
    std::vector<std::string> Collected; // the file list that the collection leaves
    std::vector<std::string> Log;
    BatchDefinition Definition;
    Table Files = MakeFileListTable();

    // The comma operator logs the call first and then gives the prepared answer as the result.
    bool QuerySaveChanges() override { return Record("QuerySaveChanges"), SaveAnswer; }
    void HideWizard() override { Record("HideWizard"); }
    // Really clears the definition besides logging, so that tests can tell an emptied batch from
    // one left alone.
    void ResetDefinition() override {
        Record("ResetDefinition");
        Definition.Reset();
    }
    void ShowPage(int page) override { Record("ShowPage " + std::to_string(page)); }
    std::optional<std::string> ChooseFileToReplace(const std::string& startFolder) override {
        Record("ChooseFileToReplace " + startFolder);
        return ChosenFile;
    }
    // Batch and FileList leave no entry in the log, so the expected lists name only the steps and
    // not each access to the data.
    BatchDefinition& Batch() override { return Definition; }
    void SetModified(bool modified) override { Record(modified ? "SetModified true" : "SetModified false"); }
    // Returns nothing, as the dialog's outcome shows only in the Strings table: a cancel leaves it
    // as it was, an entered pair adds a row.
    void AddStringsBtnClick() override {
        Record("AddStringsBtnClick");
        if (!PairTyped)
            return;
        GridAppendRow(Definition.Strings);
        // Reads three cells, so PairTyped must hold three strings, even when the last one is
        // empty.
        for (int col = 0; col < 3; ++col)
            Definition.Strings.SetCell(Definition.Strings.RowCount() - 1, col, (*PairTyped)[col]);
    }
    bool ConfirmYesNo(const std::string& question) override {
        Record("ConfirmYesNo " + ToUtf8(question));
        return StartAnswer;
    }
    // The list is filled even when the answer is false. A failed collection thus leaves files
    // behind, and only heeding the answer keeps them from being run.
    bool CollectFiles(bool showList) override {
        Record(showList ? "CollectFiles true" : "CollectFiles false");
        GridClear(Files);
        for (const std::string& path : Collected) {
            GridAppendRow(Files);
            Files.SetCell(Files.RowCount() - 1, FileListColumn::Path, path);
        }
        return CollectAnswer;
    }
    Table& FileList() override { return Files; }
    void ShowInfo(const std::string& text) override { Record("ShowInfo " + ToUtf8(text)); }
    // Logs the paths that are in the list at this moment, so a test sees which files were left
    // after the filtering: "RunBatch /d/a*.txt" means just that one.
    void RunBatch() override {
        std::string files;
        for (int row = 1; row <= GridEntryCount(Files); ++row)
            files += " " + Files.Cell(row, FileListColumn::Path);
        Record("RunBatch" + files);
    }

private:
    void Record(const std::string& call) { Log.push_back(call); }
};

// Qt Test prints the first differing item for a QStringList, which makes a wrong order easy to
// see.
QStringList Calls(const RecordingHost& host) {
    QStringList calls;
    for (const std::string& call : host.Log)
        calls << QString::fromStdString(call);
    return calls;
}

// The calls common to the runs that get as far as the file dialog. The save question comes before
// the reset, as a cancel there must still find the old batch.
const QStringList UpToTheFileDialog = {"QuerySaveChanges", "HideWizard", "ResetDefinition", "ShowPage 0",
                                       "ChooseFileToReplace /home/u/Desktop/"};

} // namespace

class SimpleReplaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theChosenFileGivesTheFolderAndTheMaskRows_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mask");
        QTest::newRow("a file in a folder") << "/home/u/Docs/a.txt"
                                            << "/home/u/Docs"
                                            << "a.txt";
        // Dropping the last separator would leave an empty folder here, so "/a.txt" must give "/"
        // and "a.txt", while "/home/u/Docs/a.txt" gives a folder without a slash at its end.
        QTest::newRow("a file at the root keeps the separator") << "/a.txt"
                                                                << "/"
                                                                << "a.txt";
        QTest::newRow("a name without extension") << "/srv/data/Makefile"
                                                  << "/srv/data"
                                                  << "Makefile";
        QTest::newRow("a Chinese name") << "/home/u/文档/说明.txt"
                                        << "/home/u/文档"
                                        << "说明.txt";
    }

    void theChosenFileGivesTheFolderAndTheMaskRows() {
        QFETCH(QString, chosen);
        QFETCH(QString, folder);
        QFETCH(QString, mask);
        // No pair is set, so the run ends at the strings dialog; the folder and mask rows are
        // already written by then.
        RecordingHost host;
        host.ChosenFile = ToCodePage(chosen.toStdString());
        ReplaceinOneFile1Click(host, "/home/u/Desktop/");
        const Table& dirs = host.Definition.Directories;
        QCOMPARE(GridEntryCount(dirs), 1);
        QCOMPARE(QString::fromStdString(ToUtf8(dirs.Cell(1, DirsColumn::Path))), folder);
        // "无" means none: subfolders are left out, where a file of the same name could lie.
        QCOMPARE(QString::fromStdString(ToUtf8(dirs.Cell(1, DirsColumn::Depth))), QStringLiteral("无"));
        const Table& masks = host.Definition.FileTypes;
        QCOMPARE(GridEntryCount(masks), 1);
        QCOMPARE(QString::fromStdString(ToUtf8(masks.Cell(1, MaskColumn::Mask))), mask);
        QCOMPARE(masks.Cell(1, MaskColumn::Description), std::string());
        QVERIFY(GridIsEmpty(host.Definition.ExcludeFileTypes));
    }

    void aConfirmedPairRunsTheOneFileWithoutReview() {
        RecordingHost host;
        // A row of an earlier batch. The count of one at the end shows that it was cleared and not
        // merely added to.
        host.Definition.Directories.SetCell(1, 0, "/old/batch");
        host.ChosenFile = "/home/u/Docs/a.txt";
        host.PairTyped = std::vector<std::string>{"x", "y", ""};
        host.Collected = {"/home/u/Docs/a.txt"};
        ReplaceinOneFile1Click(host, "/home/u/Desktop/");
        // Each page is shown after its row has been added and the batch marked as modified.
        // "CollectFiles false" means that the file list is not put up for review.
        const QStringList expected =
            UpToTheFileDialog + QStringList{"SetModified true",   "ShowPage 1",
                                            "SetModified true",   "ShowPage 2",
                                            "AddStringsBtnClick", "ConfirmYesNo 要立即开始替换吗?",
                                            "CollectFiles false", "RunBatch /home/u/Docs/a.txt"};
        QCOMPARE(Calls(host), expected);
        QCOMPARE(GridEntryCount(host.Definition.Directories), 1);
    }

    void filesThatOnlyLookLikeTheChosenOneAreLeftOut() {
        // Masks ignore letter case and a Linux name may hold "*": the collection can find more than the one.
        RecordingHost host;
        host.ChosenFile = "/d/a*.txt";
        host.PairTyped = std::vector<std::string>{"x", "y", ""};
        // One exact match among four: "/d/A*.TXT" differs only in case, and the other two fit the
        // "*" as a wildcard. Paths must be compared as plain text, not as masks.
        host.Collected = {"/d/A*.TXT", "/d/a*.txt", "/d/ab.txt", "/d/a-copy.txt"};
        ReplaceinOneFile1Click(host, "/home/u/Desktop/");
        QCOMPARE(Calls(host).last(), QStringLiteral("RunBatch /d/a*.txt"));
    }

    void onlyLookalikesFoundIsNoFileFound() {
        RecordingHost host;
        host.ChosenFile = "/d/a.txt";
        host.PairTyped = std::vector<std::string>{"x", "y", ""};
        host.Collected = {"/d/A.TXT"};
        ReplaceinOneFile1Click(host, "/home/u/Desktop/");
        QCOMPARE(Calls(host).last(), QStringLiteral("ShowInfo 没有找到文件."));
        // The calls are joined into one text so that a RunBatch anywhere in the log is found, not
        // only as the last call.
        QVERIFY(!Calls(host).join('|').contains("RunBatch"));
    }

    // Each row turns exactly one answer to false and names the call that must then be the last.
    void everyWayOutStopsWhereItShould_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("pair");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<QString>("lastCall");
        QTest::newRow("cancel at the unsaved-changes question changes nothing")
            << false << true << true << true << true << "QuerySaveChanges";
        QTest::newRow("cancel at the file dialog leaves the new empty batch")
            << true << false << true << true << true << "ChooseFileToReplace /home/u/Desktop/";
        QTest::newRow("cancel at the strings dialog asks nothing")
            << true << true << false << true << true << "AddStringsBtnClick";
        QTest::newRow("no to the question runs nothing")
            << true << true << true << false << true << "ConfirmYesNo 要立即开始替换吗?";
        QTest::newRow("a failed collection runs nothing")
            << true << true << true << true << false << "CollectFiles false";
    }

    void everyWayOutStopsWhereItShould() {
        QFETCH(bool, save);
        QFETCH(bool, choose);
        QFETCH(bool, pair);
        QFETCH(bool, start);
        QFETCH(bool, collected);
        QFETCH(QString, lastCall);
        RecordingHost host;
        // An old entry that must survive a cancel at the first question and vanish once the batch
        // is reset.
        host.Definition.Directories.SetCell(1, 0, "/old/batch");
        host.SaveAnswer = save;
        if (choose)
            host.ChosenFile = "/home/u/Docs/a.txt";
        if (pair)
            host.PairTyped = std::vector<std::string>{"x", "y", ""};
        host.StartAnswer = start;
        host.CollectAnswer = collected;
        host.Collected = {"/home/u/Docs/a.txt"};
        ReplaceinOneFile1Click(host, "/home/u/Desktop/");
        QCOMPARE(Calls(host).last(), lastCall);
        // The reset must wait for the save question: after a cancel there the old row is still in
        // place.
        if (!save)
            QCOMPARE(host.Definition.Directories.Cell(1, 0), std::string("/old/batch"));
        if (!choose) {
            QVERIFY(GridIsEmpty(host.Definition.Directories));
            QVERIFY(GridIsEmpty(host.Definition.FileTypes));
        }
        // Covers the three later ways out: cancelled strings, a no to the question and a failed
        // collection.
        if (choose && save) {
            // Whatever comes later, the folder and the mask stay in the batch.
            QCOMPARE(GridEntryCount(host.Definition.Directories), 1);
            QCOMPARE(GridEntryCount(host.Definition.FileTypes), 1);
        }
    }
};

QTEST_MAIN(SimpleReplaceTest)
#include "SimpleReplaceTest.moc"
