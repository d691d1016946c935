#include "DialogDriving.h"

#include "platform/CodePage.h"
#include "shell/DirectoryBrowse.h"
#include "shell/EditDirs.h"
#include "shell/FolderTreeModel.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// ToCodePage takes UTF-8, which is what toStdString gives.
std::string Bytes(const QString& text) {
    return ToCodePage(text.toStdString());
}

// The model reads a folder when it is asked to, so without fetchMore the row count could still be
// that of an unread folder. The names keep the model's order, so comparing the list checks the
// order too.
QStringList ChildNames(FolderTreeModel& model, const QModelIndex& parent) {
    if (model.canFetchMore(parent))
        model.fetchMore(parent);
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

} // namespace

class DirectoryBrowseTest : public QObject {
    Q_OBJECT

    ScriptedBoxes boxes_;
    HangGuard guard_;
    QTemporaryDir root_;

    // Paths are built with "/" below the temporary root, in the form in which PathOf is expected
    // to give them back.
    QString Path(const QString& relative) const { return root_.path() + QLatin1Char('/') + relative; }

private slots:
    void initTestCase() {
        // Points Qt's standard locations at test folders, away from the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(root_.isValid());
        // The last name is written as UTF-8 bytes, hence fromUtf8. The folder .hidden is there to
        // be left out of the listing and still be reachable by its path.
        for (const char* folder : {"a/b", "a/c", "a/.hidden/d", "\xE7\x94\xB2"})
            QVERIFY(QDir(root_.path()).mkpath(QString::fromUtf8(folder)));
        // Opening the file for writing creates it, empty. It serves as a path that exists but is
        // no folder.
        QFile file(Path(QStringLiteral("a/file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void init() {
        // Drops the answers and recorded boxes of the test before, so that each test sees its own
        // boxes alone.
        boxes_ = ScriptedBoxes();
        guard_.Start();
    }
    void cleanup() { QVERIFY2(!guard_.Stop(), "a dialog was left open"); }

    void theTreeStartsAtTheComputerWithRootAndHomeBelowIt() {
        FolderTreeModel model;
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex computer = model.ComputerIndex();
        QCOMPARE(computer.data().toString(), QStringLiteral("我的电脑"));
        QCOMPARE(model.PathOf(computer), QString());
        QCOMPARE(model.PathOf(model.index(0, 0, computer)), QStringLiteral("/"));
        QStringList tops;
        for (int row = 0; row < model.rowCount(computer); ++row)
            tops << model.PathOf(model.index(row, 0, computer));
        // With "/" as the home folder there is no separate home entry to look for.
        if (QDir::homePath() != QLatin1String("/"))
            QVERIFY(tops.contains(QDir::homePath()));
    }

    void theTreeListsFoldersOnly() {
        FolderTreeModel model;
        const QModelIndex a = model.IndexOfPath(Path(QStringLiteral("a")));
        QVERIFY(a.isValid());
        // Neither file.txt nor .hidden may appear, though both lie in the same folder.
        QCOMPARE(ChildNames(model, a), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(!model.IndexOfPath(Path(QStringLiteral("a/file.txt"))).isValid());
    }

    // The blanks around the path must go, and a folder the tree does not list must still be
    // selected when named in full. Its parent has to be open, or the selected entry would be out
    // of sight.
    void setFolderSelectsTheFolderTrimmed() {
        TDirectoryBrowseFrm browser(boxes_);
        browser.SetFolder(
            Bytes(QStringLiteral("  ") + Path(QStringLiteral("a/.hidden/d")) + QStringLiteral(" ")));
        QCOMPARE(browser.GetFolder(), Bytes(Path(QStringLiteral("a/.hidden/d"))));
        browser.show();
        QVERIFY(browser.OkBtn->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(&browser));
        QCOMPARE(QApplication::focusWidget(), browser.ShellTreeView);
        QVERIFY(browser.ShellTreeView->isExpanded(browser.ShellTreeView->currentIndex().parent()));
    }

    // Each of these texts must end at "/" with OK enabled and no message box.
    void setFolderFallsBackToTheFirstEntryBelowTheComputer_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("an empty text") << QString();
        QTest::newRow("a folder that does not exist") << QStringLiteral("/no/such/folder");
        QTest::newRow("a text that is no path") << QStringLiteral("C:\\Jobs");
        QTest::newRow("a file, not a folder") << Path(QStringLiteral("a/file.txt"));
    }
    void setFolderFallsBackToTheFirstEntryBelowTheComputer() {
        QFETCH(QString, folder);
        TDirectoryBrowseFrm browser(boxes_);
        browser.SetFolder(Bytes(folder));
        QCOMPARE(browser.GetFolder(), "/");
        browser.show();
        QVERIFY(browser.OkBtn->isEnabled());
        QVERIFY(boxes_.Shown.empty());
    }

    void okIsOnlyForAFolderOfTheFileSystem() {
        TDirectoryBrowseFrm browser(boxes_);
        // Both flags start with the value that fails, so a script that did not run cannot pass the
        // test.
        bool okForComputer = true, stayedOpenOnEnter = false;
        WhenShown<TDirectoryBrowseFrm>([&](TDirectoryBrowseFrm& b) {
            b.ShellTreeView->setCurrentIndex(b.Folders->ComputerIndex());
            okForComputer = b.OkBtn->isEnabled();
            // Enter on the computer entry must not accept the dialog, just as OK is disabled for
            // it.
            QTest::keyClick(b.ShellTreeView, Qt::Key_Return);
            stayedOpenOnEnter = b.isVisible();
            b.ShellTreeView->clearSelection();
            QVERIFY(!b.OkBtn->isEnabled());
            QTest::mouseClick(b.CancelBtn, Qt::LeftButton);
        });
        QCOMPARE(browser.exec(), int(QDialog::Rejected));
        QVERIFY(!okForComputer);
        QVERIFY(stayedOpenOnEnter);
        // The script cleared the selection before cancelling, so there is no folder left to give.
        QCOMPARE(browser.GetFolder(), std::string());
    }

    void aRightClickSelectsAnEntry() {
        TDirectoryBrowseFrm browser(boxes_);
        browser.SetFolder(Bytes(Path(QStringLiteral("a"))));
        browser.show();
        QTreeView* tree = browser.ShellTreeView;
        tree->expand(tree->currentIndex());
        const QModelIndex c = browser.Folders->IndexOfPath(Path(QStringLiteral("a/c")));
        tree->scrollTo(c);
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // The entry has no rectangle until the tree has laid out the opened folder, so the click
        // has to wait for it. Item rectangles are in viewport coordinates, which is why the click
        // goes to the viewport and not to the tree.
        QTRY_VERIFY(tree->visualRect(c).isValid());
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualRect(c).center());
        QCOMPARE(browser.GetFolder(), Bytes(Path(QStringLiteral("a/c"))));
    }

    void aFolderNameNoEncodingHoldsIsRefused() {
        // U+E78D is in Unicode's private use area: the file system takes it as a name, but the
        // code page has no character for it.
        QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("\uE78D")));
        TDirectoryBrowseFrm browser(boxes_);
        bool stayedOpen = false;
        WhenShown<TDirectoryBrowseFrm>([&](TDirectoryBrowseFrm& b) {
            b.ShellTreeView->setCurrentIndex(b.Folders->IndexOfPath(Path(QStringLiteral("\uE78D"))));
            // OK must show the message and leave the dialog open, so that another folder can be
            // chosen; Cancel then ends it.
            QTest::mouseClick(b.OkBtn, Qt::LeftButton);
            stayedOpen = b.isVisible();
            QTest::mouseClick(b.CancelBtn, Qt::LeftButton);
        });
        browser.exec();
        QVERIFY(stayedOpen);
        QCOMPARE(boxes_.Texts(),
                 QStringList{QStringLiteral(
                     "\"文件夹\" 中有 GB2312 代码页中没有的字符, 不能保存. 请去掉或换掉这些字符.")});
    }

    // The first round starts at a; Right opens it, Down goes to b and Enter accepts, so the field
    // reads a/b. The second round moves on and presses Escape, and the field must keep a/b.
    void browseFromTheFolderDialog() {
        TEditDirsFrm dialog(boxes_);
        dialog.SetFields(Bytes(Path(QStringLiteral("a"))), std::string());
        QString startedAt;
        WhenShown<TDirectoryBrowseFrm>([&](TDirectoryBrowseFrm& b) {
            startedAt = b.Folders->PathOf(b.ShellTreeView->currentIndex());
            QTest::keyClick(b.ShellTreeView, Qt::Key_Right); // open the folder
            QTest::keyClick(b.ShellTreeView, Qt::Key_Down);  // its first subfolder
            QTest::keyClick(b.ShellTreeView, Qt::Key_Return);
        });
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QCOMPARE(startedAt, Path(QStringLiteral("a")));
        QCOMPARE(dialog.DirEdt->text(), Path(QStringLiteral("a/b")));

        WhenShown<TDirectoryBrowseFrm>([&](TDirectoryBrowseFrm& b) {
            QTest::keyClick(b.ShellTreeView, Qt::Key_Down);
            QTest::keyClick(b.ShellTreeView, Qt::Key_Escape);
        });
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QCOMPARE(dialog.DirEdt->text(), Path(QStringLiteral("a/b")));
        QCOMPARE(dialog.findChildren<TDirectoryBrowseFrm*>().size(), 0); // made for one use
    }

    void theBrowserOnlyGrows() {
        TDirectoryBrowseFrm browser(boxes_);
        browser.show();
        const QSize created = browser.size();
        // Adding 8 and 27 has to give 373 by 397, so the dialog is created 365 wide and 370 high.
        // That is also its smallest size: the resize to 100 by 100 changes nothing.
        QCOMPARE(created + QSize(8, 27), QSize(373, 397));
        browser.resize(100, 100);
        QCOMPARE(browser.size(), created);
        browser.resize(600, 500);
        // At a width of 600 the middle is (600 + 8) / 2 = 304: Cancel starts there, and OK ends 2
        // pixels before it, at 302.
        QCOMPARE(browser.OkBtn->x(), (600 + 8) / 2 - browser.OkBtn->width() - 2);
        QCOMPARE(browser.CancelBtn->x(), (600 + 8) / 2);
        // The created height cancels out, leaving 500 - 52 = 448: the tree takes all the height
        // gained.
        QCOMPARE(browser.ShellTreeView->height(), created.height() - 52 + 500 - created.height());
    }
};

QTEST_MAIN(DirectoryBrowseTest)
#include "DirectoryBrowseTest.moc"
