#pragma once

#include "AnchorLayout.h"
#include "FieldText.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class MessageBoxes;
class QPushButton;
class TSizeGrip;

// The file-type dialog: one file mask and its description, for the included and the excluded list.
class TEditFileTypeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEditFileTypeFrm(MessageBoxes& boxes, QWidget* parent = nullptr);

    void SetFields(const std::string& mask, const std::string& description);
    // The trimmed mask and the description as typed, as the dialog closed with OK.
    const std::string& Mask() const { return mask_; }
    const std::string& Description() const { return description_; }

    QLabel* Label1;
    QLineEdit* FileMaskEdt;
    QLabel* Label2;
    QLineEdit* FileDescriptionEdt;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FormCloseQuery(int result);
    void FormResize();

    FieldText maskText_;
    FieldText descriptionText_;
    std::string mask_;
    std::string description_;
    MessageBoxes& boxes_;
    AnchorLayout anchors_;
};
