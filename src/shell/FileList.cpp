/*
 * Shows the found files in a modal window and lets the user take entries out before going on. The
 * grid's model and the remove button work on the same Table, which the caller owns, so a removal
 * stays in force even when the user then cancels. ReviewFileList sets the caption and the continue
 * button before it runs the dialog. FormResize does the layout in two steps, first the anchors and
 * then the centred buttons and the path column.
 */
#include "FileList.h"

#include "BatchGrid.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "SizeGrip.h"
#include "TableViewModel.h"
#include "batch/Table.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

// Keeps a reference to fileList, so the table must outlive the window. The anchors start from the
// same 800 by 430 design size that the control positions below are computed from.
TFileListFrm::TFileListFrm(Table& fileList, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      fileList_(fileList), anchors_(ClientSizeOf(800, 430)) {
    setWindowTitle(QStringLiteral("文件列表"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(800, 430);
    resize(client);

    Label1 = new QLabel(QStringLiteral("文件将被搜索/替换的字符串:"), this);
    Label1->setGeometry(8, 6, 400, 14);
    model_ = new TableViewModel(fileList_, this);
    FileListGrd = new BatchGrid(model_, this);
    // At a client size of 800 by 430 this gives a grid of 784 by 346, ending at y 368, just above
    // the check box at 372.
    FileListGrd->setGeometry(8, 22, client.width() - 16, client.height() - 84);
    FileListGrd->setColumnWidth(0, 636);
    FileListGrd->setColumnWidth(1, 139);
    DontShowThisAgainChk = new QCheckBox(QStringLiteral("不再显示这个对话框"), this);
    DontShowThisAgainChk->setGeometry(8, client.height() - 58, 250, 18);
    RemoveBtn = new QPushButton(QStringLiteral("从列表中移除"), this);
    RemoveBtn->setGeometry(8, client.height() - 35, 105, 25);
    // Holding the focus after its click, it must not become the default button: Enter goes on.
    RemoveBtn->setAutoDefault(false);
    OkBtn = new QPushButton(QStringLiteral("继续 >>"), this);
    OkBtn->setGeometry(321, client.height() - 35, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(404, client.height() - 35, 75, 25);

    anchors_.Add(FileListGrd, AnchorEdge::All);
    anchors_.Add(DontShowThisAgainChk, AnchorEdge::LeftBottom);
    anchors_.Add(RemoveBtn, AnchorEdge::LeftBottom);
    anchors_.Add(OkBtn, AnchorEdge::LeftBottom);
    anchors_.Add(CancelBtn, AnchorEdge::LeftBottom);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(RemoveBtn, &QPushButton::clicked, this, &TFileListFrm::RemoveBtnClick);
    connect(DontShowThisAgainChk, &QCheckBox::clicked, this, &TFileListFrm::DontShowThisAgainChkClick);

    SizeGrip1 = new TSizeGrip(this);

    setMinimumSize(ClientSizeOf(400, 200));
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // done here.
    FormResize();
}

bool TFileListFrm::ReviewFileList(bool collectionStopped) {
    ShowFileCount();
    // Set on every call, so a stopped collection does not leave the button disabled for the next
    // review.
    OkBtn->setEnabled(!collectionStopped);
    // Cancel, Escape and the close button all end in a rejected dialog and so give false.
    return exec() == QDialog::Accepted;
}

void TFileListFrm::ShowFileCount() {
    setWindowTitle(QStringLiteral("已找到文件: ") + QString::number(GridEntryCount(fileList_)));
}

void TFileListFrm::RemoveBtnClick() {
    const int row = FileListGrd->CurrentTableRow();
    GridDeleteRow(fileList_, row);
    // The next file moves up into the place of the one removed and becomes the selected one.
    FileListGrd->SetCurrentTableRow(row);
    ShowFileCount();
}

void TFileListFrm::DontShowThisAgainChkClick() {
    // Inverted, because the box says "don't show" while the signal carries "show": a tick emits
    // false.
    emit ShowFileListOptionChanged(!DontShowThisAgainChk->isChecked());
}

void TFileListFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFileListFrm::FormShow() {
    // Cleared quietly: only a tick made while the window is up switches the option.
    const QSignalBlocker quiet(DontShowThisAgainChk);
    DontShowThisAgainChk->setChecked(false);
    FileListGrd->SetCurrentTableRow(FileListGrd->CurrentTableRow());
    FormResize();
}

void TFileListFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFileListFrm::FormResize() {
    // Must come first: the moves below keep the y the anchors gave and replace only the x.
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    // The two buttons stand on either side of the middle, 4 pixels apart. With w at 800 and
    // buttons 75 wide, this one starts at 323 and the other at 402.
    OkBtn->move(w / 2 - OkBtn->width() - 2, OkBtn->y());
    CancelBtn->move(w / 2 + 2, CancelBtn->y());
    // The path column takes the width the date column leaves; room is kept for the scroll bar.
    const int room = FileListGrd->width() - FileListGrd->columnWidth(1) - 6 -
                     FileListGrd->verticalScrollBar()->sizeHint().width();
    // With a grid of 784, a date column of 139 and a scroll bar of 16, room is 623. The floor of
    // 20 keeps the column visible when the window is narrow or the date column has been widened.
    FileListGrd->setColumnWidth(0, std::max(room, 20));
}
