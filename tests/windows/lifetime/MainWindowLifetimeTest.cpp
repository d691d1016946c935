#include "../shell/ShellTestSupport.h"

#include "shell/FileList.h"
#include "shell/Statistics.h"

// The main window goes while everything over its tables is on the screen: the four grids, the file list
// and the statistics, each with rows just added, so that their views still have a layout to do. Run under
// a memory checker, a view or model that reaches a table after the table is gone shows up as an error.
class MainWindowLifetimeTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowGoesWhileEveryViewOfItsTablesIsShown() {
        for (int page = 0; page < 3; ++page) {
            auto shell = std::make_unique<ShellFixture>();
            TSorvaneFrm& w = *shell->Window;
            w.show();
            w.ShowPage(page);
            w.FileListFrm->show();
            w.StatisticsFrm->show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(QTest::qWaitForWindowExposed(w.StatisticsFrm));
            AppendEntry(w.Batch().Directories, {"/tmp", ToCodePage("无")});
            AppendEntry(w.Batch().FileTypes, {"*.txt", ""});
            AppendEntry(w.Batch().ExcludeFileTypes, {"*.bak", ""});
            AppendEntry(w.Batch().Strings, {"a", "b", ""});
            AppendEntry(w.Engine().FileList(), {"/tmp/a.txt", "2026-01-01 00:00:00"});
            AppendEntry(w.Engine().Statistics(), {"/tmp/a.txt", "1", "1"});
            shell.reset();
            QCoreApplication::processEvents();
        }
    }
};

SHELL_TEST_MAIN(MainWindowLifetimeTest)
#include "MainWindowLifetimeTest.moc"
