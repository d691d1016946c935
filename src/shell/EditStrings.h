#pragma once

#include "AnchorLayout.h"
#include "FieldText.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class MessageBoxes;
class QPushButton;
class QWidget;
class TSizeGrip;

// The strings dialog: a find text, a replace text and the pair's three options. The memos hold the
// plain texts (line breaks as carriage return and line feed); the table holds them in cell form.
class TEditStringsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEditStringsFrm(MessageBoxes& boxes, QWidget* parent = nullptr);

    void SetTexts(const std::string& findText, const std::string& replaceText);
    // The texts exactly as typed, as the dialog closed with OK.
    const std::string& FindText() const { return find_; }
    const std::string& ReplaceText() const { return replace_; }

    // The letters of the ticked boxes, in the order "c", "n", "w", "x".
    std::string GetOptionLetters() const;
    // Ticks each box whose lower-case letter occurs within the first 255 characters of letters.
    void SetOptionLetters(const std::string& letters);
    // Unticks the case, whitespace and regular-expression boxes; the whole-words box keeps its state.
    void ResetOptions();

    QGroupBox* FindWhatGrp;
    QPlainTextEdit* FindWhatMmo;
    QWidget* Panel;
    QCheckBox* CaseSensitiveChk;
    QCheckBox* IgnoreWhiteSpacesChk;
    QCheckBox* WholeWordsChk;
    QCheckBox* RegularExpressionChk;
    QCheckBox* AnyLineBreakChk;
    QCheckBox* WordBoundsChk;
    QGroupBox* ReplaceWithGrp;
    QPlainTextEdit* ReplaceWithMmo;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TSizeGrip* SizeGrip1;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FormCloseQuery(int result);
    // With "x": false, after PCRE2's message (the cursor put at the fault), when the pair cannot be used.
    bool RegularExpressionIsUsable(const std::string& find, const std::string& replace);
    void FormResize();

    FieldText findText_{FieldText::Lines::CrLf};
    FieldText replaceText_{FieldText::Lines::CrLf};
    std::string find_;
    std::string replace_;
    MessageBoxes& boxes_;
    AnchorLayout anchors_;
};
