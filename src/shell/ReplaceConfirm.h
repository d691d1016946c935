#pragma once

#include "AnchorLayout.h"

#include <QDialog>

#include <cstddef>
#include <string>

class QLabel;
class QPushButton;
class QTextEdit;
class TSizeGrip;

// The replace confirmation: an occurrence in its context, the context as it would read after the
// replacement, and the answers 6 yes, 10 yes to all, 7 no and 2 cancel. One instance serves every run.
class TReplaceConfirmFrm : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceConfirmFrm(QWidget* parent = nullptr);

    // Shows the occurrence of length bytes at offset within context (code-page bytes) and its
    // replacement; gives the answer, 2 when the dialog is closed by its close box.
    int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                           const std::string& replaceText, const std::string& fileName);

    QLabel* Label3;
    QLabel* FileNameLbl;
    QLabel* StringFoundLbl;
    QTextEdit* FoundWhatEdt;
    QLabel* ReplaceWithLbl;
    QTextEdit* BeReplacedWithEdt;
    QLabel* Label4;
    QPushButton* YesBtn;
    QPushButton* YesToAllBtn;
    QPushButton* NoBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;

    // The close box answers cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // There is no cancel button: Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormResize();

    AnchorLayout anchors_;
};
