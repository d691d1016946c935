/*
 * Keeps the controls of the options page and the options of the batch in step, in both directions.
 * ShowOptionsOfBatch copies the batch into the controls; a change in a control leads to a handler
 * that copies the value back and marks the batch modified. showingBatchOptions_ tells the handlers
 * which direction is under way, so that filling the page writes nothing back, while Loading
 * silences the two warnings. ConnectOptionsPage uses the controls that BuildOptionsPage makes, so
 * it has to run after it.
 */
#include "Main.h"

#include "AnchoredPage.h"
#include "RadioGroup.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

const char* const kBinaryFilesWarning = "本应用程序还可以替换二进制文件中的字符串. 当然, "
                                        "更改二进制文件((*.exe, *.dll等)中的内容会导致不可预测的结果."
                                        "\n\n建议您不要修改二进制文件..";
const char* const kNoBackupWarning =
    "由于搜索替换过程受一些实际情况所限, 会很复杂, 因而结果与所预期的会存在差异.\n\n"
    "如果关闭备份功能, 则您将没有任何机会恢复为以前的状态.";

// An item's index is stored in the batch as the mode's number, so the order of the radio items has
// to match the values of the mode.
constexpr int kTreatAsTextItem = static_cast<int>(BinaryFilesMode::TreatAsText);

QString Shown(const std::string& codePageText) {
    return QString::fromStdString(ToUtf8(codePageText));
}

std::string Typed(const QLineEdit* edit) {
    return ToCodePage(edit->text().toStdString());
}

// The item a file mode shows: a number above the last item chooses the last one, a negative one none.
int ItemOfFileMode(int mode) {
    // Serves the binary and the read-only group alike, as both have three items. A number above
    // the last item only looks like the last one on the page: the batch keeps its own number until
    // the user picks another item.
    return mode > kTreatAsTextItem ? kTreatAsTextItem : mode;
}

QCheckBox* MakeCheckBox(const char* text, QGroupBox* group, int top) {
    auto* box = new QCheckBox(QString::fromUtf8(text), group);
    // The width is taken from the group as it is now, so a group is placed before its boxes are
    // made; a group 180 wide gives a box of 168.
    box->setGeometry(9, top, group->width() - 12, 17);
    return box;
}

// Restores a flag on every way out of the scope.
class FlagScope {
public:
    // The old value is kept before the flag is set and put back at the end, so an inner scope
    // leaves the flag on for the outer one.
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

} // namespace

void TSorvaneFrm::BuildOptionsPage() {
    QWidget* page = TabSheet4;
    // The two groups share their first two items and add a third of their own; reordering them
    // would change what the stored numbers mean.
    const QStringList fileModeItems{QStringLiteral("跳过, 从不修改"), QStringLiteral("询问用户")};

    BinaryFilesRdo = new RadioGroup(QStringLiteral("二进制文件"),
                                    fileModeItems + QStringList{QStringLiteral("当作文本文件")}, page);
    BinaryFilesRdo->setObjectName(QStringLiteral("BinaryFilesRdo"));
    TabSheet4->Place(BinaryFilesRdo, QRect(10, 12, 153, 81));

    GroupBox1 = new QGroupBox(QStringLiteral("备份"), page);
    TabSheet4->Place(GroupBox1, QRect(190, 12, 429, 88));
    // The three buttons have the same parent, which makes Qt treat them as exclusive: checking one
    // unchecks the others.
    BackUp1Rdo = new QRadioButton(QStringLiteral("不备份文件"), GroupBox1);
    BackUp1Rdo->setGeometry(9, 18, 150, 17);
    BackUp2Rdo = new QRadioButton(QStringLiteral("将文件复制到子文件夹"), GroupBox1);
    BackUp2Rdo->setGeometry(9, 40, 150, 17);
    BackUp3Rdo = new QRadioButton(QStringLiteral("重命名文件"), GroupBox1);
    BackUp3Rdo->setGeometry(9, 63, 150, 17);
    Label5 = new QLabel(QStringLiteral("文件夹名:"), GroupBox1);
    Label5->setGeometry(163, 41, 64, 14);
    BackFolderEdt = new QLineEdit(GroupBox1);
    BackFolderEdt->setGeometry(229, 36, 132, 21);
    Label6 = new QLabel(QStringLiteral("文件前缀:"), GroupBox1);
    Label6->setGeometry(163, 64, 64, 14);
    BackPrefixEdt = new QLineEdit(GroupBox1);
    BackPrefixEdt->setGeometry(229, 60, 59, 21);
    Label7 = new QLabel(QStringLiteral("文件后缀:"), GroupBox1);
    Label7->setGeometry(294, 65, 64, 14);
    BackSuffixEdt = new QLineEdit(GroupBox1);
    BackSuffixEdt->setGeometry(361, 60, 59, 21);

    ReadOnlyFilesRdo = new RadioGroup(QStringLiteral("只读文件"),
                                      fileModeItems + QStringList{QStringLiteral("一定修改")}, page);
    ReadOnlyFilesRdo->setObjectName(QStringLiteral("ReadOnlyFilesRdo"));
    TabSheet4->Place(ReadOnlyFilesRdo, QRect(10, 109, 153, 81));

    GroupBox2 = new QGroupBox(QStringLiteral("已修改的文件"), page);
    TabSheet4->Place(GroupBox2, QRect(190, 116, 180, 74));
    PreserveDateTimeChk = MakeCheckBox("保持日期/时间戳", GroupBox2, 22);
    SetArchiveChk = MakeCheckBox("设定档案属性", GroupBox2, 46);

    GroupBox3 = new QGroupBox(QStringLiteral("用户交互"), page);
    TabSheet4->Place(GroupBox3, QRect(397, 116, 207, 86));
    ShowFileListChk = MakeCheckBox("查找替换前显示文件列表", GroupBox3, 18);
    PromptEachReplaceChk = MakeCheckBox("每次替换时都提示", GroupBox3, 40);
    ShowFinalStatsChk = MakeCheckBox("显示最终的统计", GroupBox3, 62);

    GroupBox4 = new QGroupBox(QStringLiteral("源代码"), page);
    TabSheet4->Place(GroupBox4, QRect(10, 212, 360, 64));
    UseIgnoreFilesChk = MakeCheckBox("遵循忽略文件 (.gitignore, .ignore)", GroupBox4, 18);
    BinaryTestChk = MakeCheckBox("只有含 NUL 字节的文件才是二进制文件", GroupBox4, 40);

    GroupBox5 = new QGroupBox(QStringLiteral("文件编码"), page);
    TabSheet4->Place(GroupBox5, QRect(397, 212, 207, 64));
    FileEncodingChk = MakeCheckBox("识别每个文件的编码", GroupBox5, 18);
    FileEncodingChk->setObjectName(QStringLiteral("FileEncodingChk"));
    FileEncodingChk->setToolTip(QStringLiteral("UTF-8, 带标记的 UTF-16, 其它按 GB18030; "
                                               "不选中时所有文件都按 GB18030 读取, 与旧版本相同"));

    SpeedButton6 = MakeHelpButton(TabSheet4, "Options");

    // The initial state is the batch's: the default options, the folder name the one backup field at hand.
    ShowOptionsOfBatch();
    // Set by hand, because CheckBackUp, which later matches these fields to the chosen button, is
    // not connected yet.
    Label5->setEnabled(true);
    BackFolderEdt->setEnabled(true);
    // The casts give the list one element type; labels and line edits mixed would not compile in
    // it.
    for (QWidget* renaming : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(BackPrefixEdt),
                              static_cast<QWidget*>(Label7), static_cast<QWidget*>(BackSuffixEdt)})
        renaming->setEnabled(false);
}

void TSorvaneFrm::ConnectOptionsPage() {
    BinaryFilesRdo->OnClick = [this] { BinaryFilesRdoClick(); };
    ReadOnlyFilesRdo->OnClick = [this] { ReadOnlyFilesRdoClick(); };
    for (QRadioButton* backup : {BackUp1Rdo, BackUp2Rdo, BackUp3Rdo})
        connect(backup, &QRadioButton::toggled, this, [this](bool selected) {
            // Going from one button to another sends two signals, one for the button turned off
            // and one for the button turned on. Reacting to the second alone runs CheckBackUp once
            // per choice, so its warning appears once.
            if (selected)
                CheckBackUp();
        });
    connect(PreserveDateTimeChk, &QCheckBox::toggled, this, [this] { PreserveDateTimeChkClick(); });
    // Shares the handler of the box above, which therefore reads both boxes.
    connect(SetArchiveChk, &QCheckBox::toggled, this, [this] { PreserveDateTimeChkClick(); });
    // textChanged, unlike textEdited, is also sent when the program sets the text, so filling the
    // page passes through the handlers too.
    connect(BackFolderEdt, &QLineEdit::textChanged, this, [this] { BackFolderEdtChange(); });
    connect(BackPrefixEdt, &QLineEdit::textChanged, this, [this] { BackPrefixEdtChange(); });
    connect(BackSuffixEdt, &QLineEdit::textChanged, this, [this] { BackSuffixEdtChange(); });
    connect(PromptEachReplaceChk, &QCheckBox::toggled, this, [this] { PromptEachReplaceChkClick(); });
    connect(ShowFileListChk, &QCheckBox::toggled, this, [this] { ShowFileListChkClick(); });
    connect(ShowFinalStatsChk, &QCheckBox::toggled, this, [this] { ShowFinalStatsChkClick(); });
    connect(UseIgnoreFilesChk, &QCheckBox::toggled, this, [this] { UseIgnoreFilesChkClick(); });
    connect(BinaryTestChk, &QCheckBox::toggled, this, [this] { BinaryTestChkClick(); });
    connect(FileEncodingChk, &QCheckBox::toggled, this, [this] { FileEncodingChkClick(); });
}

// The handlers below run for the user's changes and for the changes that a load or a reset makes to the
// controls; in the latter case the batch already holds the values, which are not read back from the
// controls (a text the code page cannot show would not come back byte for byte).
void TSorvaneFrm::ShowOptionsOfBatch() {
    // Has to be set before the first control changes, or a handler would copy half-filled controls
    // into the batch. The handlers still set the modified mark while this runs, so a caller that
    // wants the batch unmodified clears the mark afterwards, as OpenDefinitionFile does.
    FlagScope showing(showingBatchOptions_);
    // A copy, so that the controls are filled from one state of the options whatever the handlers
    // do in between.
    const BatchOptions options = batch_.Options;
    PreserveDateTimeChk->setChecked(options.PreserveDateTime);
    BinaryFilesRdo->SetItemIndex(ItemOfFileMode(options.BinaryFiles));
    ReadOnlyFilesRdo->SetItemIndex(ItemOfFileMode(options.ReadOnlyFiles));
    SetArchiveChk->setChecked(options.SetArchiveAttribute);
    // Checking a button that is already checked sends no signal, so CheckBackUp runs here only
    // when the backup mode shown really changes.
    switch (options.Backup) {
    case BackupMode::None:
        BackUp1Rdo->setChecked(true);
        break;
    case BackupMode::CopyToSubfolder:
        BackUp2Rdo->setChecked(true);
        break;
    case BackupMode::CopyWithNewName:
        BackUp3Rdo->setChecked(true);
        break;
    }
    BackFolderEdt->setText(Shown(options.BackupFolder));
    BackPrefixEdt->setText(Shown(options.BackupPrefix));
    BackSuffixEdt->setText(Shown(options.BackupSuffix));
    ShowFileListChk->setChecked(options.ShowFileList);
    PromptEachReplaceChk->setChecked(options.PromptEachReplace);
    ShowFinalStatsChk->setChecked(options.ShowFinalStats);
    UseIgnoreFilesChk->setChecked(options.UseIgnoreFiles);
    // The batch holds this option as a number. Any number other than NulOnly shows as unticked and
    // stays in the batch until the user toggles the box.
    BinaryTestChk->setChecked(options.BinaryTest == static_cast<int>(BinaryTestMode::NulOnly));
    FileEncodingChk->setChecked(options.FileEncoding == FileEncodingMode::Recognise);
}

void TSorvaneFrm::BinaryFilesRdoClick() {
    // Skipped while the page is being filled: a mode beyond the last item would otherwise be
    // replaced by the index of the item that stands for it.
    if (!showingBatchOptions_)
        batch_.Options.BinaryFiles = BinaryFilesRdo->ItemIndex();
    SetModified(true);
    // The value is stored and the mark set before the warning is shown. Loading is what keeps it
    // quiet when a definition file brings this choice with it.
    if (BinaryFilesRdo->ItemIndex() == kTreatAsTextItem && !Loading)
        ShowInfo(ToCodePage(kBinaryFilesWarning));
}

void TSorvaneFrm::ReadOnlyFilesRdoClick() {
    if (!showingBatchOptions_)
        batch_.Options.ReadOnlyFiles = ReadOnlyFilesRdo->ItemIndex();
    SetModified(true);
}

void TSorvaneFrm::CheckBackUp() {
    // Neither button checked means no backup. With BackUp3Rdo chosen, for example, the folder name
    // is greyed, prefix and suffix open up, and the batch gets CopyWithNewName.
    const bool toSubfolder = BackUp2Rdo->isChecked();
    const bool withNewName = BackUp3Rdo->isChecked();
    Label5->setEnabled(toSubfolder);
    BackFolderEdt->setEnabled(toSubfolder);
    Label6->setEnabled(withNewName);
    BackPrefixEdt->setEnabled(withNewName);
    Label7->setEnabled(withNewName);
    BackSuffixEdt->setEnabled(withNewName);
    // The fields above are enabled or greyed even while the page is being filled, since that
    // concerns the controls; just the batch is left alone. Texts in greyed fields stay in the
    // batch.
    if (!showingBatchOptions_)
        batch_.Options.Backup = toSubfolder ? BackupMode::CopyToSubfolder
                                            : (withNewName ? BackupMode::CopyWithNewName : BackupMode::None);
    SetModified(true);
    if (BackUp1Rdo->isChecked() && !Loading)
        ShowInfo(ToCodePage(kNoBackupWarning));
}

void TSorvaneFrm::PreserveDateTimeChkClick() {
    // Both options are written together. Without the guard, filling the first box would store the
    // old state of the second, which ShowOptionsOfBatch sets later.
    if (!showingBatchOptions_) {
        batch_.Options.PreserveDateTime = PreserveDateTimeChk->isChecked();
        batch_.Options.SetArchiveAttribute = SetArchiveChk->isChecked();
    }
    SetModified(true);
}

void TSorvaneFrm::BackFolderEdtChange() {
    // Runs at each change of the text, so the batch follows the typing without a separate step to
    // accept it.
    if (!showingBatchOptions_)
        batch_.Options.BackupFolder = Typed(BackFolderEdt);
    SetModified(true);
}

void TSorvaneFrm::BackPrefixEdtChange() {
    if (!showingBatchOptions_)
        batch_.Options.BackupPrefix = Typed(BackPrefixEdt);
    SetModified(true);
}

void TSorvaneFrm::BackSuffixEdtChange() {
    if (!showingBatchOptions_)
        batch_.Options.BackupSuffix = Typed(BackSuffixEdt);
    SetModified(true);
}

void TSorvaneFrm::PromptEachReplaceChkClick() {
    if (!showingBatchOptions_)
        batch_.Options.PromptEachReplace = PromptEachReplaceChk->isChecked();
    SetModified(true);
}

// Also reached from the file list dialog, whose own option switches this check box and so changes
// the batch and marks it by the same path.
void TSorvaneFrm::ShowFileListChkClick() {
    if (!showingBatchOptions_)
        batch_.Options.ShowFileList = ShowFileListChk->isChecked();
    SetModified(true);
}

// The statistics dialog switches its option through this check box in the same way.
void TSorvaneFrm::ShowFinalStatsChkClick() {
    if (!showingBatchOptions_)
        batch_.Options.ShowFinalStats = ShowFinalStatsChk->isChecked();
    SetModified(true);
}

void TSorvaneFrm::UseIgnoreFilesChkClick() {
    if (!showingBatchOptions_)
        batch_.Options.UseIgnoreFiles = UseIgnoreFilesChk->isChecked();
    SetModified(true);
}

void TSorvaneFrm::BinaryTestChkClick() {
    // A toggle by the user stores one of the two known modes, which replaces whatever other number
    // the batch held before.
    if (!showingBatchOptions_)
        batch_.Options.BinaryTest = static_cast<int>(
            BinaryTestChk->isChecked() ? BinaryTestMode::NulOnly : BinaryTestMode::ControlBytes);
    SetModified(true);
}

void TSorvaneFrm::FileEncodingChkClick() {
    // This option is held as the mode itself, so it needs no cast to a number as the binary test
    // does.
    if (!showingBatchOptions_)
        batch_.Options.FileEncoding =
            FileEncodingChk->isChecked() ? FileEncodingMode::Recognise : FileEncodingMode::CodePage;
    SetModified(true);
}
