#pragma once

#include "AnchorLayout.h"

#include <QDialog>

#include <string>

class FolderTreeModel;
class MessageBoxes;
class QPushButton;
class QTreeView;
class TSizeGrip;

// The folder browser: the machine's folders as a tree, to pick one for the folder dialog.
class TDirectoryBrowseFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDirectoryBrowseFrm(MessageBoxes& boxes, QWidget* parent = nullptr);

    // Selects the folder named by a code-page path, or the first entry below "我的电脑" when that fails.
    void SetFolder(const std::string& folder);
    // The selected folder's path in the code page; empty when no folder is selected.
    std::string GetFolder() const;

    QTreeView* ShellTreeView;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;
    FolderTreeModel* Folders;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void FormResize();
    void ShellTreeViewChange();
    // The selected entry's path; empty when nothing is selected or the entry stands for no folder.
    QString SelectedPath() const;

    MessageBoxes& boxes_;
    AnchorLayout anchors_;
};
