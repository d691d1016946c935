/*
 * Edits one search folder and its subfolder depth. SetFields fills the controls, and closing by
 * any route runs done, which lets FormCloseQuery tidy the path and, for OK, validate it. Only a
 * passed check stores the path in folder_, while DepthText reads the combo box directly. The
 * browse button runs the folder browser on top and copies its answer into the field. The message
 * boxes are held by reference and must outlive the dialog.
 */
#include "EditDirs.h"

#include "ApplicationTitle.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "DialogMessages.h"
#include "DirectoryBrowse.h"
#include "SizeGrip.h"
#include "StandardBoxes.h"
#include "WidgetText.h"
#include "batch/SubfolderDepth.h"
#include "common/TrimBlanks.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order here is the order of the combo box rows: the constructor, SetFields and DepthText all
// use a row number as an index into this array. The first entry is also the default.
constexpr SubfolderDepth kDepthItems[] = {SubfolderDepth::None, SubfolderDepth::FirstLevel,
                                          SubfolderDepth::All};

} // namespace

TEditDirsFrm::TEditDirsFrm(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      boxes_(boxes), anchors_(ClientSizeOf(496, 183)) {
    setWindowTitle(QStringLiteral("编辑文件夹"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(496, 183);
    resize(client);

    Label1 = new QLabel(QStringLiteral("文件夹:"), this);
    Label1->setGeometry(8, 10, 200, 14);
    DirEdt = new QLineEdit(this);
    DirEdt->setGeometry(8, 26, 390, 22);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    Button1->setGeometry(405, 25, 75, 24);
    Label2 = new QLabel(QStringLiteral("包括子文件夹:"), this);
    Label2->setGeometry(8, 60, 200, 14);
    LevelsCBx = new QComboBox(this);
    LevelsCBx->setEditable(false);
    for (SubfolderDepth depth : kDepthItems)
        LevelsCBx->addItem(ShownText(SubfolderDepthText(depth)));
    LevelsCBx->setGeometry(8, 76, 145, 22);
    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setGeometry(165, client.height() - 35, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(244, client.height() - 35, 75, 25);
    Label1->setBuddy(DirEdt);
    Label2->setBuddy(LevelsCBx);

    anchors_.Add(DirEdt, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(Button1, AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(OkBtn, AnchorEdge::LeftBottom);
    anchors_.Add(CancelBtn, AnchorEdge::LeftBottom);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TEditDirsFrm::Button1Click);

    SizeGrip1 = new TSizeGrip(this);

    // FormCreate: the first depth, a fixed height, and no narrower than 300.
    LevelsCBx->setCurrentIndex(0);
    // Equal minimum and maximum heights leave only the width adjustable. The outer limit of 300
    // becomes a client width of 292.
    setMinimumHeight(height());
    setMaximumHeight(height());
    setMinimumWidth(ClientSizeOf(300, 0).width());
    // A hidden widget gets its resize event only when it is shown, so the first layout is done by
    // hand.
    FormResize();
}

// The depth starts at row 0 and moves only on an exact text match, so an unknown text selects the
// first row.
void TEditDirsFrm::SetFields(const std::string& folder, const std::string& depthText) {
    DirEdt->setText(dirText_.Fill(folder));
    int item = 0;
    for (int i = 0; i < LevelsCBx->count(); ++i)
        if (SubfolderDepthText(kDepthItems[i]) == depthText)
            item = i;
    LevelsCBx->setCurrentIndex(item);
}

// A combo box without a selection reports -1, which is raised to 0 to stay inside the array.
std::string TEditDirsFrm::DepthText() const {
    return SubfolderDepthText(kDepthItems[std::max(0, LevelsCBx->currentIndex())]);
}

void TEditDirsFrm::done(int result) {
    if (FormCloseQuery(result))
        QDialog::done(result);
}

// Returns whether the dialog may close. For OK the checks run in order: convertible to the code
// page, not empty, and existing or confirmed by the user. folder_ changes only after the last one,
// so a refusal or a cancel keeps its earlier value.
bool TEditDirsFrm::FormCloseQuery(int result) {
    // The folder is trimmed and written back however the dialog closes.
    std::optional<std::string> folder = dirText_.Read(DirEdt->text());
    if (folder) {
        const std::string trimmed = TrimBlanks(*folder);
        // Writing back only on a difference spares the line edit a needless setText, which would
        // drop its undo history.
        if (trimmed != *folder)
            DirEdt->setText(dirText_.Fill(trimmed));
        folder = trimmed;
    } else if (TrimmedShown(DirEdt->text()) != DirEdt->text()) {
        // Text that the code page cannot hold has no converted form to trim, so the shown string
        // is trimmed instead.
        DirEdt->setText(TrimmedShown(DirEdt->text()));
    }
    if (result != QDialog::Accepted)
        return true;
    if (!folder) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("文件夹")));
        return false;
    }
    // A field of blanks alone has become empty by the trimming above and is refused here too.
    if (folder->empty()) {
        ShowPlainMessage(boxes_, this, kApplicationTitle,
                         ToCodePage("没有输入文件夹. 请指定已有文件夹以便查找文件."));
        return false;
    }
    if (!FolderExists(*folder)) {
        const std::string question = ToCodePage("文件夹 \"") + *folder + ToCodePage("\" 并不存在.\n\n") +
                                     ToCodePage("您一定要继续吗?");
        // A missing folder is allowed on an explicit Yes; any other answer keeps the dialog open.
        if (AskConfirmation(boxes_, this, question, false) != Confirmation::Yes)
            return false;
    }
    folder_ = *folder;
    return true;
}

void TEditDirsFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// At the designed outer width of 496, w / 2 is 248: OK goes to 171 and ends at 246, Cancel starts
// at 250. The vertical position comes from the anchors, which must be applied first.
void TEditDirsFrm::FormResize() {
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    OkBtn->move(w / 2 - OkBtn->width() - 2, OkBtn->y());
    CancelBtn->move(w / 2 + 2, CancelBtn->y());
}

// Typed text that cannot be converted reaches the browser as an empty path. The field changes only
// when the browser is accepted; cancelling it leaves the typing alone.
void TEditDirsFrm::Button1Click() {
    TDirectoryBrowseFrm browser(boxes_, this);
    const std::optional<std::string> typed = dirText_.Read(DirEdt->text());
    browser.SetFolder(typed.value_or(std::string()));
    if (browser.exec() == QDialog::Accepted)
        DirEdt->setText(dirText_.Fill(browser.GetFolder()));
}
