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

// The file list window: the files a collection found, to be pruned before the run goes ahead. Its grid
// is a view of the engine's file list table.
class TFileListFrm : public QDialog {
    Q_OBJECT
public:
    TFileListFrm(Table& fileList, QWidget* parent = nullptr);

    // Shows the list modally; true only when the user continues. Continue is disabled after a stop.
    bool ReviewFileList(bool collectionStopped);
    // The caption "已找到文件: " with the number of files in the table.
    void ShowFileCount();

    QLabel* Label1;
    BatchGrid* FileListGrd;
    QPushButton* RemoveBtn;
    QCheckBox* DontShowThisAgainChk;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;

signals:
    // The main window's show-file-list option is to become show; the box was ticked or unticked.
    void ShowFileListOptionChanged(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RemoveBtnClick();
    void DontShowThisAgainChkClick();
    void FormShow();
    void FormResize();

    Table& fileList_;
    TableViewModel* model_;
    AnchorLayout anchors_;
};
