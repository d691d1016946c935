/*
 * Shows the run's statistics table in a modal dialog with a "don't show again" box. The
 * constructor makes a TableViewModel over the caller's table, which has to outlive the dialog, and
 * places the widgets for a client area of 803 by 395. After that, FormResize owns the layout: it
 * runs at the end of construction, at each showing and at each resize. The choice in the check box
 * is not stored here but leaves as a signal.
 */
#include "Statistics.h"

#include "BatchGrid.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "SizeGrip.h"
#include "TableViewModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

TStatisticsFrm::TStatisticsFrm(Table& statistics, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      anchors_(ClientSizeOf(803, 395)) {
    setWindowTitle(QStringLiteral("统计表"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(803, 395);
    resize(client);

    Label1 = new QLabel(QStringLiteral("事件和替换:"), this);
    Label1->setGeometry(8, 6, 400, 14);
    model_ = new TableViewModel(statistics, this);
    StatisticsGrd = new BatchGrid(model_, this);
    StatisticsGrd->setGeometry(8, 22, client.width() - 16, client.height() - 84);
    // The four widths add up to 1014, more than the grid has; FormResize replaces the 591 before
    // the constructor ends, while the other three stay fixed.
    StatisticsGrd->setColumnWidth(0, 591);
    StatisticsGrd->setColumnWidth(1, 78);
    StatisticsGrd->setColumnWidth(2, 105);
    StatisticsGrd->setColumnWidth(3, 240);
    DontShowThisAgainChk = new QCheckBox(QStringLiteral("不再显示这个对话框"), this);
    DontShowThisAgainChk->setGeometry(8, client.height() - 58, 250, 18);
    CloseBtn = new QPushButton(QStringLiteral("关闭"), this);
    CloseBtn->setGeometry(356, client.height() - 35, 75, 25);
    CloseBtn->setDefault(true);

    anchors_.Add(StatisticsGrd, AnchorEdge::All);
    anchors_.Add(DontShowThisAgainChk, AnchorEdge::LeftBottom);
    anchors_.Add(CloseBtn, AnchorEdge::LeftBottom);

    connect(CloseBtn, &QPushButton::clicked, this, &TStatisticsFrm::CloseBtnClick);
    connect(DontShowThisAgainChk, &QCheckBox::clicked, this, &TStatisticsFrm::DontShowThisAgainChkClick);

    SizeGrip1 = new TSizeGrip(this);

    setMinimumSize(ClientSizeOf(300, 250));
    FormResize();
}

void TStatisticsFrm::ShowStatistics() {
    exec();
}

void TStatisticsFrm::CloseBtnClick() {
    close();
}

void TStatisticsFrm::DontShowThisAgainChkClick() {
    // Connected to clicked, which only a user's action emits; a ticked box sends false.
    emit ShowFinalStatsOptionChanged(!DontShowThisAgainChk->isChecked());
}

void TStatisticsFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TStatisticsFrm::FormShow() {
    // The box starts clear at each showing, and the blocker keeps that reset from reaching a
    // listener as a change.
    const QSignalBlocker quiet(DontShowThisAgainChk);
    DontShowThisAgainChk->setChecked(false);
    FormResize();
}

void TStatisticsFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TStatisticsFrm::FormResize() {
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    // Centring comes after the anchors, so it decides the button's x: for a width of 803 it is 401
    // - 37 = 364.
    CloseBtn->move(w / 2 - CloseBtn->width() / 2, CloseBtn->y());
    const int room = StatisticsGrd->width() - StatisticsGrd->columnWidth(1) - StatisticsGrd->columnWidth(2) -
                     StatisticsGrd->columnWidth(3) - 7 - StatisticsGrd->verticalScrollBar()->sizeHint().width();
    // The first column takes what the others leave: in a grid 787 wide with a 16-pixel scroll bar,
    // 787 - 78 - 105 - 240 - 7 - 16 = 341. A grid 284 wide gives a negative room, and the floor of
    // 20 keeps the column visible.
    StatisticsGrd->setColumnWidth(0, std::max(room, 20));
}
