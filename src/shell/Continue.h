#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

// The four-answer question of file processing: a text and up to four buttons whose captions the
// caller chooses; they answer 6, 10, 7 and 2, and the close box answers 2.
class TContinueFrm : public QDialog {
    Q_OBJECT
public:
    explicit TContinueFrm(QWidget* parent = nullptr);

    QLabel* StaticText1;
    QPushButton* Button1Btn; // upper left, 6
    QPushButton* Button2Btn; // upper right, 10
    QPushButton* Button3Btn; // lower left, 7
    QPushButton* Button4Btn; // lower right, 2

    void reject() override;

protected:
    // There is no cancel button: Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

// Asks one question in a dialog made for it and owned by owner; a button whose caption is empty is
// hidden, the others keep their places. Texts are in the code page.
int AskContinue(QWidget* owner, const std::string& question, const std::string& caption1,
                const std::string& caption2, const std::string& caption3, const std::string& caption4);
