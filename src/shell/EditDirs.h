#pragma once

#include "AnchorLayout.h"
#include "FieldText.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class MessageBoxes;
class QPushButton;
class TSizeGrip;

// The folder dialog: one folder path and how deep below it to search.
class TEditDirsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEditDirsFrm(MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the fields: the path, and the depth whose text equals depthText ("无" when none does).
    void SetFields(const std::string& folder, const std::string& depthText);
    // The trimmed folder and the depth text, as the dialog closed with OK.
    const std::string& Folder() const { return folder_; }
    std::string DepthText() const;

    QLabel* Label1;
    QLineEdit* DirEdt;
    QPushButton* Button1;
    QLabel* Label2;
    QComboBox* LevelsCBx;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;

    // Every way of closing passes the checks of FormCloseQuery first.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FormCloseQuery(int result);
    void FormResize();
    void Button1Click();

    FieldText dirText_;
    std::string folder_;
    MessageBoxes& boxes_;
    AnchorLayout anchors_;
};
