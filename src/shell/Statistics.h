#pragma once

#include "AnchorLayout.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class BatchGrid;
class Table;
class TableViewModel;
class TSizeGrip;

// The statistics window: per file, how many occurrences a run found and how many it replaced. Its
// grid is a view of the engine's statistics table.
class TStatisticsFrm : public QDialog {
    Q_OBJECT
public:
    TStatisticsFrm(Table& statistics, QWidget* parent = nullptr);

    // Shows the table modally; returns when the window is closed.
    void ShowStatistics();

    QLabel* Label1;
    BatchGrid* StatisticsGrd;
    QPushButton* CloseBtn;
    QCheckBox* DontShowThisAgainChk;
    TSizeGrip* SizeGrip1;

signals:
    // The main window's show-final-statistics option is to become show.
    void ShowFinalStatsOptionChanged(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CloseBtnClick();
    void DontShowThisAgainChkClick();
    void FormShow();
    void FormResize();

    TableViewModel* model_;
    AnchorLayout anchors_;
};
