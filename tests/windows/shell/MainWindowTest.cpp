/*
 * Drives the main window of a batch find-and-replace program through its real widgets and checks
 * layout, menus, captions, option controls, grids and deletion. Each test builds its own fixture,
 * which holds the window and records the message boxes that come up, so no state passes from one
 * test to the next. Results are read from the widgets, from the batch behind the window and from
 * the shown title. An answer to a message box has to be queued before the click that opens the
 * box. Tests that read sizes after a resize show the window first and let pending events run.
 */
#include "ShellTestSupport.h"

#include "shell/AnchoredPage.h"
#include "shell/BatchGrid.h"
#include "shell/DialogLook.h"
#include "shell/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Only the opening words, since they serve to count boxes by kind. The full wording is compared in
// treatAsTextWarnsAndKeepsTheChoice, so a change to the text has to be made in both places, or the
// count drops to 0.
const QString kBinaryWarningStart = QStringLiteral("本应用程序还可以替换二进制文件中的字符串.");
// Opening words of the warning whose full text backupChoiceEnablesItsFieldsAndWarnsWhenOff
// compares.
const QString kBackupWarningStart = QStringLiteral("由于搜索替换过程受一些实际情况所限");

// Reads the captions through the model, so the result is what the grid's header is given to show,
// in column order. Comparing whole lists also catches a missing or surplus column.
QStringList HeaderTexts(BatchGrid* grid) {
    QStringList texts;
    for (int col = 0; col < grid->model()->columnCount(); ++col)
        texts << grid->model()->headerData(col, Qt::Horizontal).toString();
    return texts;
}

// Returns 0 for an empty list. A text counts once however often the start recurs inside it.
int CountStartingWith(const QStringList& texts, const QString& start) {
    int count = 0;
    for (const QString& text : texts)
        count += text.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace

// Qt Test calls the private slots by itself. A slot ending in _data fills the table for the slot
// of the same name without that ending, which then runs once per row, each time with a fresh
// fixture.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void newWindowShowsEmptyCaptionAndFoldersPage();
    void designedLayout();
    void menuItemsShortCutsAndAccelerators();
    void optionsPageStartsWithTheDefaults();
    void captionStates_data();
    void captionStates();
    void everyOptionControlMarksModifiedAndReachesTheBatch();
    void treatAsTextWarnsAndKeepsTheChoice();
    void backupChoiceEnablesItsFieldsAndWarnsWhenOff();
    void newShowsNoWarningAndRestoresDefaults();
    void deleteKeyWithModifiers_data();
    void deleteKeyWithModifiers();
    void deleteButtonsRemoveTheCurrentRow();
    void deletingFromAnEmptyTableStillMarksModified();
    void gridsFollowTheBatchTables();
    void columnWidthsFollowTheGrids();
    void windowCannotBecomeSmallerThanDesigned();
    void showPageSelectsThePage();
};

void MainWindowTest::newWindowShowsEmptyCaptionAndFoldersPage() {
    ShellFixture shell;
    // Moves away from the first page before showing, so that index 0 below proves that showing the
    // window selects the folders page, and does not merely find it there.
    shell.Window->PageControl1->setCurrentIndex(2);
    shell.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell.Window.get()));
    QCOMPARE(ShownTitle(*shell.Window), QStringLiteral("Sorvane []"));
    QCOMPARE(shell.Window->PageControl1->currentIndex(), 0);
    QCOMPARE(shell.Window->PageControl1->tabText(0), QStringLiteral("文件夹"));
    QCOMPARE(shell.Window->PageControl1->tabText(1), QStringLiteral("文件类型"));
    QCOMPARE(shell.Window->PageControl1->tabText(2), QStringLiteral("字符串"));
    QCOMPARE(shell.Window->PageControl1->tabText(3), QStringLiteral("选项"));
    // The page change above and the showing of the window must not count as an edit.
    QVERIFY(!shell.Window->Modified);
    QVERIFY(shell.Window->Activated);
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void MainWindowTest::designedLayout() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    QCOMPARE(OuterWidth(w), 664);
    QCOMPARE(OuterHeight(w), 481);
    QCOMPARE(w.ToolsPnl->height(), 32);
    QCOMPARE(w.ToolsPnl->palette().color(QPalette::Window), QColor(239, 239, 239));

    const std::vector<std::pair<QToolButton*, QString>> tools{
        {w.NewBtn, "新设置"},     {w.NewWizardBtn, "新设置(向导)"}, {w.SpeedButton7, "简单替换"},
        {w.OpenBtn, "载入设置"},  {w.SaveBtn, "保存设置"},          {w.SpeedButton2, "查找替换"},
        {w.SpeedButton1, "帮助"},
    };
    // The seven buttons stand edge to edge: the first starts at x = 3 and each next one 27 pixels
    // further, so the last starts at 3 + 6 * 27 = 165. The order of the list is therefore part of
    // the check.
    int left = 3;
    for (const auto& [button, hint] : tools) {
        QCOMPARE(button->geometry(), QRect(left, 3, 27, 26));
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(button->autoRaise());
        QVERIFY(!button->icon().isNull());
        left += 27;
    }

    // QStringList is built from plain literals here, which QString decodes as UTF-8, so the source
    // has to stay in that encoding. The parentheses keep the commas inside the braces from
    // splitting the QCOMPARE macro's arguments.
    QCOMPARE(HeaderTexts(w.DirsGrd), (QStringList{"文件夹", "包括子文件夹"}));
    QCOMPARE(HeaderTexts(w.FileTypesGrd), (QStringList{"文件掩蔽", "描述"}));
    QCOMPARE(HeaderTexts(w.ExclFileTypesGrd), (QStringList{"文件掩蔽", "描述"}));
    QCOMPARE(HeaderTexts(w.StringsGrd), (QStringList{"查找", "替换为", "选项"}));
    QCOMPARE(w.DirsGrd->verticalHeader()->defaultSectionSize(), 16);
    QCOMPARE(w.DirsGrd->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.DirsGrd->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.DirsGrd->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QCOMPARE(w.Label1->text(), QStringLiteral("在文件夹中的文件内进行替换:"));
    QCOMPARE(w.Label3->text(), QStringLiteral("可执行文件:"));
    for (QPushButton* button : {w.AddDirBtn, w.AddTypeBtn, w.AddExclFileBtn, w.AddStringsBtn})
        QCOMPARE(button->text(), QStringLiteral("添加"));
    for (QPushButton* button : {w.DeleteDirBtn, w.DeleteTypeBtn, w.DeleteExclFileBtn, w.DeleteStringsBtn})
        QCOMPARE(button->text(), QStringLiteral("删除"));

    // The help buttons keep their distance to the bottom right corner of their page, without a tooltip.
    const std::vector<std::pair<QToolButton*, QString>> help{{w.SpeedButton3, "Folders"},
                                                             {w.SpeedButton4, "File Types"},
                                                             {w.SpeedButton5, "Strings"},
                                                             {w.SpeedButton6, "Options"}};
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int page = 0; page < 4; ++page) {
        // The page is brought to the front before its button is measured, so the distances come
        // from a page that has been laid out. The list above has to stay in tab order, because the
        // page number also indexes it.
        w.ShowPage(page);
        QToolButton* button = help[page].first;
        QWidget* sheet = button->parentWidget();
        // The topic is kept in a dynamic property named Hint, because the tooltip has to stay
        // empty.
        QCOMPARE(button->property("Hint").toString(), help[page].second);
        QVERIFY(button->toolTip().isEmpty());
        QCOMPARE(button->size(), QSize(22, 23));
        // Measured from the page's right edge to the button's left edge: 648 - 620 = 28, which
        // leaves 6 pixels beside a button 22 wide. Using the distance instead of x lets the check
        // hold when the page is not exactly 648 wide.
        QCOMPARE(sheet->width() - button->x(), 648 - 620);
        // In the same way 356 - 331 = 25 from the bottom edge, which leaves 2 pixels below a
        // button 23 high.
        QCOMPARE(sheet->height() - button->y(), 356 - 331);
    }
    // The lower file-types grid keeps its height; the upper one takes what the page has beyond its design.
    w.ShowPage(1);
    w.resize(w.width(), w.height() + 100);
    // Lets the pending resize and layout events run; without this the geometries below could still
    // be the old ones.
    QTest::qWait(0);
    QCOMPARE(w.ExclFileTypesGrd->height(), 122);
    // The lower grid moves with the bottom edge: its top stays 356 - 193 = 163 pixels above it.
    QCOMPARE(w.TabSheet2->height() - w.ExclFileTypesGrd->y(), 356 - 193);
    // Both grids are 122 high on a page of 356. On a page of 456, for example, the upper one has
    // to be 122 + 456 - 356 = 222, while the lower one stays at 122.
    QCOMPARE(w.FileTypesGrd->height(), 122 + w.TabSheet2->height() - 356);
    QCOMPARE(w.TabSheet2->height() - w.DeleteExclFileBtn->y(), 356 - 319);
}

void MainWindowTest::menuItemsShortCutsAndAccelerators() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{"文件(&F)", "操作(&A)", "帮助(&H)"}));

    QStringList fileItems;
    for (QAction* item : w.FileMnu->actions())
        fileItems << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(fileItems, (QStringList{"新建", "打开", "保存", "另存为", "-", "撤销上次运行", "-", "退出"}));
    QStringList newItems;
    for (QAction* item : w.NewMnu->actions())
        newItems << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(newItems, (QStringList{"清除列表", "向导...", "-", "简单替换"}));
    QCOMPARE(w.FindAndReplaceMnu->text(), QStringLiteral("查找替换"));
    QCOMPARE(w.Help1->text(), QStringLiteral("帮助"));
    QCOMPARE(w.AboutMnu->text(), QStringLiteral("关于"));

    QCOMPARE(w.OpenMnu->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(w.SaveMnu->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    // Save as has no key of its own; an empty sequence is what an action without a shortcut
    // returns.
    QVERIFY(w.SaveAsMnu->shortcut().isEmpty());
    QVERIFY(!w.OpenMnu->icon().isNull());
}

void MainWindowTest::optionsPageStartsWithTheDefaults() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    QCOMPARE(w.BinaryFilesRdo->title(), QStringLiteral("二进制文件"));
    QCOMPARE(w.BinaryFilesRdo->Item(2)->text(), QStringLiteral("当作文本文件"));
    QCOMPARE(w.ReadOnlyFilesRdo->Item(2)->text(), QStringLiteral("一定修改"));
    // Index 1 is the middle choice in both groups. Item(2), whose text is checked above, is the
    // one that treats binary files as text or changes read-only files regardless.
    QCOMPARE(w.BinaryFilesRdo->ItemIndex(), 1);
    QCOMPARE(w.ReadOnlyFilesRdo->ItemIndex(), 1);
    QCOMPARE(w.BinaryFilesRdo->geometry(), QRect(10, 12, 153, 81));
    QCOMPARE(w.GroupBox1->geometry(), QRect(190, 12, 429, 88));
    QCOMPARE(w.GroupBox3->geometry(), QRect(397, 116, 207, 86));
    QVERIFY(w.BackUp2Rdo->isChecked());
    QCOMPARE(w.BackFolderEdt->text(), QStringLiteral("BACKUP"));
    QCOMPARE(w.BackPrefixEdt->text(), QStringLiteral("~"));
    QCOMPARE(w.BackSuffixEdt->text(), QString());
    // Only the fields of the chosen backup mode can be edited, and their labels follow them:
    // Label5 goes with the folder, Label6 and Label7 with the prefix and suffix.
    QVERIFY(w.BackFolderEdt->isEnabled() && w.Label5->isEnabled());
    QVERIFY(!w.BackPrefixEdt->isEnabled() && !w.BackSuffixEdt->isEnabled());
    QVERIFY(!w.Label6->isEnabled() && !w.Label7->isEnabled());
    for (QCheckBox* box : {w.PreserveDateTimeChk, w.SetArchiveChk, w.ShowFileListChk, w.PromptEachReplaceChk,
                           w.ShowFinalStatsChk, w.UseIgnoreFilesChk, w.BinaryTestChk, w.FileEncodingChk})
        QVERIFY(box->isChecked());
    // The source-code and file-encoding groups overlap none of the page's other groups, and lie on it.
    for (QGroupBox* added : {w.GroupBox4, w.GroupBox5}) {
        for (QWidget* other :
             {static_cast<QWidget*>(w.BinaryFilesRdo), static_cast<QWidget*>(w.ReadOnlyFilesRdo),
              static_cast<QWidget*>(w.GroupBox1), static_cast<QWidget*>(w.GroupBox2),
              static_cast<QWidget*>(w.GroupBox3), static_cast<QWidget*>(added == w.GroupBox4 ? w.GroupBox5 : w.GroupBox4)})
            QVERIFY(!added->geometry().intersects(other->geometry()));
        QVERIFY(w.TabSheet4->rect().contains(added->geometry()));
    }
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isVisibleTo() asks instead whether the box would show if its page did.
    QVERIFY(w.FileEncodingChk->isVisibleTo(w.TabSheet4));
    QCOMPARE(w.ShowFileListChk->text(), QStringLiteral("查找替换前显示文件列表"));
    // Filling the controls with the defaults must not mark the settings as changed.
    QVERIFY(!w.Modified);
}

void MainWindowTest::captionStates_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("caption");
    QTest::newRow("unnamed, no changes") << QString() << false << "Sorvane []";
    // The asterisk stands inside the brackets, before the name if there is one, and so remains
    // alone when no file is set.
    QTest::newRow("unnamed, changed") << QString() << true << "Sorvane [*]";
    // The caption carries the file name without its folder.
    QTest::newRow("named, no changes") << "/home/user/Jobs/site.ini" << false << "Sorvane [site.ini]";
    QTest::newRow("named, changed") << "/home/user/Jobs/site.ini" << true << "Sorvane [*site.ini]";
    QTest::newRow("Chinese name") << "/tmp/网站.ini" << false << "Sorvane [网站.ini]";
    // Qt treats "[*]" in a window title as the place of its own modified mark. A name that
    // contains this sequence still has to appear literally, after the asterisk that reports the
    // change.
    QTest::newRow("placeholder in the name") << "/tmp/[*].ini" << true << "Sorvane [*[*].ini]";
    // The limit covers the whole caption: "Sorvane [" takes 9 bytes, which leaves 246 for the
    // name. The closing bracket and the remaining 54 letters are cut off, and so is the extension
    // if there were one.
    QTest::newRow("cut to 255 bytes")
        << "/tmp/" + QString(300, 'a') << false << "Sorvane [" + QString(246, 'a');
}

void MainWindowTest::captionStates() {
    QFETCH(QString, file);
    QFETCH(bool, modified);
    QFETCH(QString, caption);
    ShellFixture shell;
    // The name is stored in the code page, not as a QString. It is set before SetModified, and the
    // caption has to show it even in the rows where the flag stays false.
    shell.Window->DefinitionFileName = CodePage(file);
    shell.Window->SetModified(modified);
    QCOMPARE(ShownTitle(*shell.Window), caption);
}

// Makes one change at a time through the controls and checks after each that the flag, the caption
// and the batch agree. No change here chooses text mode for binary files or turns backups off,
// because those two open a warning and this test expects no box at all.
void MainWindowTest::everyOptionControlMarksModifiedAndReachesTheBatch() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // Bound once and read after every change, so the controls have to write into this same object;
    // replacing the batch by another one would leave the reference behind.
    const BatchOptions& options = w.Batch().Options;
    struct Change {
        const char* Name;
        std::function<void()> Do;
        std::function<bool()> InBatch;
    };
    // The order matters: a check box emits no toggled signal when it is set to the state it
    // already has. Archive, binary test and file encoding are therefore switched off first and
    // then on again, which tests both directions.
    const std::vector<Change> changes{
        {"set archive off", [&] { w.SetArchiveChk->setChecked(false); },
         [&] { return !options.SetArchiveAttribute; }},
        {"set archive on again", [&] { w.SetArchiveChk->setChecked(true); },
         [&] { return options.SetArchiveAttribute; }},
        {"keep date off", [&] { w.PreserveDateTimeChk->setChecked(false); },
         [&] { return !options.PreserveDateTime; }},
        {"read-only always", [&] { w.ReadOnlyFilesRdo->Item(2)->click(); },
         [&] { return options.ReadOnlyFiles == 2; }},
        {"binary skip", [&] { w.BinaryFilesRdo->Item(0)->click(); },
         [&] { return options.BinaryFiles == 0; }},
        {"folder name", [&] { w.BackFolderEdt->setText("旧版本"); },
         [&] { return options.BackupFolder == ToCodePage("旧版本"); }},
        {"rename backups", [&] { w.BackUp3Rdo->click(); },
         [&] { return options.Backup == BackupMode::CopyWithNewName; }},
        {"prefix", [&] { w.BackPrefixEdt->setText("old-"); }, [&] { return options.BackupPrefix == "old-"; }},
        {"suffix", [&] { w.BackSuffixEdt->setText(".bak"); }, [&] { return options.BackupSuffix == ".bak"; }},
        {"no prompt", [&] { w.PromptEachReplaceChk->setChecked(false); },
         [&] { return !options.PromptEachReplace; }},
        {"no file list", [&] { w.ShowFileListChk->setChecked(false); },
         [&] { return !options.ShowFileList; }},
        {"no statistics", [&] { w.ShowFinalStatsChk->setChecked(false); },
         [&] { return !options.ShowFinalStats; }},
        {"no ignore files", [&] { w.UseIgnoreFilesChk->setChecked(false); },
         [&] { return !options.UseIgnoreFiles; }},
        {"binary by the byte table", [&] { w.BinaryTestChk->setChecked(false); },
         [&] { return options.BinaryTest == static_cast<int>(BinaryTestMode::ControlBytes); }},
        {"binary by NUL only", [&] { w.BinaryTestChk->setChecked(true); },
         [&] { return options.BinaryTest == static_cast<int>(BinaryTestMode::NulOnly); }},
        {"every file in the code page", [&] { w.FileEncodingChk->setChecked(false); },
         [&] { return options.FileEncoding == FileEncodingMode::CodePage; }},
        {"each file's own encoding", [&] { w.FileEncodingChk->setChecked(true); },
         [&] { return options.FileEncoding == FileEncodingMode::Recognise; }},
    };
    for (const Change& change : changes) {
        // Clears the mark left by the previous change; otherwise every step after the first would
        // pass without marking anything.
        w.SetModified(false);
        change.Do();
        // The name of the change is the failure message, since all steps share these lines.
        QVERIFY2(w.Modified, change.Name);
        QVERIFY2(ShownTitle(w).contains('*'), change.Name);
        QVERIFY2(change.InBatch(), change.Name);
    }
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void MainWindowTest::treatAsTextWarnsAndKeepsTheChoice() {
    ShellFixture shell;
    // The box opens within the click, as the count right after it shows, so its answer has to be
    // waiting already.
    shell.Boxes.Queue("确定");
    shell.Window->BinaryFilesRdo->Item(2)->click();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
    const BoxRequest& box = shell.Boxes.Shown.front();
    QCOMPARE(box.Caption, QStringLiteral("Sorvane"));
    QCOMPARE(box.Buttons, QStringList{"确定"});
    QCOMPARE(
        box.Text,
        QStringLiteral(
            "本应用程序还可以替换二进制文件中的字符串. 当然, 更改二进制文件((*.exe, *.dll等)中的内容会导致"
            "不可预测的结果.\n\n建议您不要修改二进制文件.."));
    // The warning only informs: it has a single button, and the choice stands afterwards in both
    // the control and the batch.
    QCOMPARE(shell.Window->BinaryFilesRdo->ItemIndex(), 2);
    QCOMPARE(shell.Window->Batch().Options.BinaryFiles, 2);
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

void MainWindowTest::backupChoiceEnablesItsFieldsAndWarnsWhenOff() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    shell.Boxes.Queue("确定");
    w.BackUp1Rdo->click();
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
    QCOMPARE(shell.Boxes.Shown[0].Text, QStringLiteral("由于搜索替换过程受一些实际情况所限, 会很复杂, "
                                                       "因而结果与所预期的会存在差异.\n\n如果关闭备份功能, "
                                                       "则您将没有任何机会恢复为以前的状态."));
    QVERIFY(w.BackUp1Rdo->isChecked());
    QCOMPARE(w.Batch().Options.Backup, BackupMode::None);
    // Without backups none of the three fields applies, so all of them are disabled.
    for (QWidget* field : {static_cast<QWidget*>(w.BackFolderEdt), static_cast<QWidget*>(w.BackPrefixEdt),
                           static_cast<QWidget*>(w.BackSuffixEdt)})
        QVERIFY(!field->isEnabled());

    // Turning backups on again enables prefix and suffix but not the folder, and it brings no
    // second warning, so the count stays at 1.
    w.BackUp3Rdo->click();
    QVERIFY(w.BackPrefixEdt->isEnabled() && w.BackSuffixEdt->isEnabled() && w.Label6->isEnabled());
    QVERIFY(!w.BackFolderEdt->isEnabled() && !w.Label5->isEnabled());
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(1));
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

// Puts the window into a state that differs from the defaults in options, strings and file name,
// then starts new settings. Each warning must have come up once, from the clicks that set up the
// state, and not again while the controls are set back.
void MainWindowTest::newShowsNoWarningAndRestoresDefaults() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    shell.Boxes.Queue("确定");
    w.BinaryFilesRdo->Item(2)->click();
    shell.Boxes.Queue("确定");
    w.BackUp1Rdo->click();
    w.BackFolderEdt->setText("x");
    AppendEntry(w.Batch().Strings, {"a", "b", "c"});
    w.DefinitionFileName = "/tmp/job.ini";

    // The settings are modified by now, so NewMnuClick first asks about saving. Declining lets it
    // go on to the reset.
    shell.Boxes.Queue("否(&N)"); // do not save
    w.NewMnuClick();
    QCOMPARE(CountStartingWith(shell.Boxes.Texts(), kBinaryWarningStart), 1);
    QCOMPARE(CountStartingWith(shell.Boxes.Texts(), kBackupWarningStart), 1);
    // The two warnings and the question about saving; a further box of some other kind would show
    // up here.
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(3));
    QCOMPARE(shell.Boxes.Unexpected, 0);
    QCOMPARE(ShownTitle(w), QStringLiteral("Sorvane []"));
    QVERIFY(w.DefinitionFileName.empty());
    // Compares the options as a whole with newly constructed ones, while the checks after it make
    // sure that the controls were set back too.
    QVERIFY(w.Batch().Options == BatchOptions());
    QCOMPARE(w.BinaryFilesRdo->ItemIndex(), 1);
    QVERIFY(w.BackUp2Rdo->isChecked() && w.BackFolderEdt->isEnabled() && !w.BackPrefixEdt->isEnabled());
    QCOMPARE(w.BackFolderEdt->text(), QStringLiteral("BACKUP"));
    QVERIFY(GridIsEmpty(w.Batch().Strings));
}

void MainWindowTest::deleteKeyWithModifiers_data() {
    // The modifiers travel as a plain int, a type Qt Test can hold in a column without
    // registration, and are turned back into flags at the key click.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Delete") << int(Qt::NoModifier);
    QTest::newRow("Shift+Delete") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier);
    QTest::newRow("Alt+Delete") << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+Delete") << int(Qt::ControlModifier | Qt::ShiftModifier);
}

// Delete has to remove the current row whichever of the listed modifiers is held down.
void MainWindowTest::deleteKeyWithModifiers() {
    QFETCH(int, modifiers);
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    Table& dirs = w.Batch().Directories;
    for (const char* path : {"/a", "/b", "/c"})
        AppendEntry(dirs, {path, ToCodePage("所有")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Table rows count entries from 1, so row 2 is "/b". After the deletion "/c" has moved from
    // row 3 to row 2.
    w.DirsGrd->SetCurrentTableRow(2);
    QTest::keyClick(w.DirsGrd, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(GridEntryCount(dirs), 2);
    QCOMPARE(dirs.Cell(1, 0), std::string("/a"));
    QCOMPARE(dirs.Cell(2, 0), std::string("/c"));
    QVERIFY(w.Modified);
    // The current row stays where it was, on the row that moved up.
    QCOMPARE(w.DirsGrd->CurrentTableRow(), 2);
    // Other keys keep their meaning in the grid.
    QTest::keyClick(w.DirsGrd, Qt::Key_Up);
    QCOMPARE(w.DirsGrd->CurrentTableRow(), 1);
    QCOMPARE(GridEntryCount(dirs), 2);
}

void MainWindowTest::deleteButtonsRemoveTheCurrentRow() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // Ties each table to the grid that shows it and the button that deletes from it. Entries is a
    // reference, so the loop edits the window's own batch, not a copy.
    struct Page {
        Table& Entries;
        BatchGrid* Grid;
        QPushButton* Delete;
    };
    const std::vector<Page> pages{{w.Batch().Directories, w.DirsGrd, w.DeleteDirBtn},
                                  {w.Batch().FileTypes, w.FileTypesGrd, w.DeleteTypeBtn},
                                  {w.Batch().ExcludeFileTypes, w.ExclFileTypesGrd, w.DeleteExclFileBtn},
                                  {w.Batch().Strings, w.StringsGrd, w.DeleteStringsBtn}};
    for (const Page& page : pages) {
        AppendEntry(page.Entries, {"first"});
        AppendEntry(page.Entries, {"second"});
        // Row 1 is "first". Deleting it leaves "second" in row 1, which shows that the current row
        // was removed and not the last one.
        page.Grid->SetCurrentTableRow(1);
        // The previous page's deletion has set the flag, so it is cleared to make the click alone
        // answer for it.
        w.SetModified(false);
        page.Delete->click();
        QCOMPARE(GridEntryCount(page.Entries), 1);
        QCOMPARE(page.Entries.Cell(1, 0), std::string("second"));
        QVERIFY(w.Modified);
    }
    QCOMPARE(shell.Boxes.Shown.size(), std::size_t(0));
}

void MainWindowTest::deletingFromAnEmptyTableStillMarksModified() {
    ShellFixture shell;
    shell.Window->DeleteStringsBtn->click();
    QVERIFY(GridIsEmpty(shell.Window->Batch().Strings));
    // An empty table still has two rows: row 0, which holds no entry, and one blank row at 1.
    // Deleting must not take the blank row away.
    QCOMPARE(shell.Window->Batch().Strings.RowCount(), 2);
    QCOMPARE(ShownTitle(*shell.Window), QStringLiteral("Sorvane [*]"));
}

// Changes the tables directly, without telling the grids, and expects the models to follow.
void MainWindowTest::gridsFollowTheBatchTables() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    // The model leaves out row 0 of the table, so an empty table shows as one blank line. The
    // first entry fills that line, which is why two entries give 2 rows and not 3.
    QCOMPARE(w.StringsGrd->model()->rowCount(), 1);
    AppendEntry(w.Batch().Strings, {ToCodePage("旧"), ToCodePage("新"), "cw"});
    AppendEntry(w.Batch().Strings, {"x", "y", ""});
    QCOMPARE(w.StringsGrd->model()->rowCount(), 2);
    // The cell holds code page bytes and the model returns Unicode text, so this also checks the
    // conversion on the way to the screen.
    QCOMPARE(w.StringsGrd->model()->index(0, 0).data().toString(), QStringLiteral("旧"));
    QCOMPARE(w.StringsGrd->model()->index(0, 2).data().toString(), QStringLiteral("cw"));
    GridClear(w.Batch().Strings);
    QCOMPARE(w.StringsGrd->model()->rowCount(), 1);
    QCOMPARE(w.StringsGrd->model()->index(0, 0).data().toString(), QString());
}

void MainWindowTest::columnWidthsFollowTheGrids() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Starts at the smallest size, then grows and shrinks again, so the widths have to follow in
    // both directions.
    for (int extra : {0, 200, 37}) {
        w.resize(w.minimumWidth() + extra, w.minimumHeight() + extra);
        // Shows each page that has a grid after the resize, so that the grids are laid out at the
        // new size before their widths are read.
        for (int page = 0; page < 3; ++page) {
            w.ShowPage(page);
            QTest::qWait(0);
        }
        const int dirs = w.DirsGrd->width();
        QCOMPARE(w.DirsGrd->ColumnWidth(1), 100);
        // The columns leave 6 pixels of the grid's width free. A grid 600 wide gives 600 - 100 - 6
        // = 494 for the path.
        QCOMPARE(w.DirsGrd->ColumnWidth(0), dirs - 100 - 6);
        QCOMPARE(w.FileTypesGrd->ColumnWidth(0), 104);
        QCOMPARE(w.FileTypesGrd->ColumnWidth(1), w.FileTypesGrd->width() - 104 - 6);
        QCOMPARE(w.ExclFileTypesGrd->ColumnWidth(1), w.ExclFileTypesGrd->width() - 104 - 6);
        QCOMPARE(w.StringsGrd->ColumnWidth(2), 121);
        // The two text columns share what the options column leaves, with integer division: at a
        // width of 600, (600 - 121) / 2 - 3 = 236 each, which together with 121 makes 593.
        QCOMPARE(w.StringsGrd->ColumnWidth(0), (w.StringsGrd->width() - 121) / 2 - 3);
        QCOMPARE(w.StringsGrd->ColumnWidth(1), w.StringsGrd->ColumnWidth(0));
    }
    // The path column takes the extra width; the depth column keeps its 100 pixels.
    w.ShowPage(0);
    const int before = w.DirsGrd->ColumnWidth(0);
    w.resize(w.width() + 50, w.height());
    QTest::qWait(0);
    QCOMPARE(w.DirsGrd->ColumnWidth(0), before + 50);
    QCOMPARE(w.DirsGrd->ColumnWidth(1), 100);
}

void MainWindowTest::windowCannotBecomeSmallerThanDesigned() {
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    QCOMPARE(w.minimumSize(), w.size());
    // Qt's width and height leave out the window frame, so the border is added to arrive at the
    // designed outer size.
    QCOMPARE(w.minimumWidth() + kBorderWidth, 664);
    QCOMPARE(w.minimumHeight() + kBorderHeight, 481);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Asks for less than the minimum in both directions; the window has to stop at the designed
    // size.
    w.resize(300, 200);
    QTest::qWait(0);
    QVERIFY(OuterWidth(w) >= 664);
    QVERIFY(OuterHeight(w) >= 481);
}

void MainWindowTest::showPageSelectsThePage() {
    ShellFixture shell;
    // Page 0 comes last and the order is mixed, so a call that leaves the previous page in place
    // fails.
    for (int page : {3, 1, 2, 0}) {
        shell.Window->ShowPage(page);
        QCOMPARE(shell.Window->PageControl1->currentIndex(), page);
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file;
// its generated code has to be compiled after the class definition.
SHELL_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
