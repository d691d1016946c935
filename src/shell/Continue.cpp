/*
 * Asks a question with up to four buttons and returns the answer as the dialog's result code. A
 * click ends the dialog with that button's answer, closing the window counts as AnswerCancel, and
 * Escape is swallowed. AskContinue fills in the texts, hides the buttons without a caption and
 * waits in exec.
 */
#include "Continue.h"

#include "DesignedFont.h"
#include "DialogLook.h"
#include "WidgetText.h"
#include "engine/ModalAnswer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TContinueFrm::TContinueFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("继续吗?"));
    setFont(DesignedFont());
    setFixedSize(432, 228);

    StaticText1 = new QLabel(this);
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setGeometry(16, 16, 401, 129);

    // Button is a reference to the form's own pointer, so the loop below fills in the members
    // themselves.
    struct {
        QPushButton*& Button;
        int Left, Top, Answer;
    } buttons[] = {{Button1Btn, 6, 168, AnswerYes},
                   {Button2Btn, 222, 168, AnswerYesToAll},
                   {Button3Btn, 6, 200, AnswerNo},
                   {Button4Btn, 222, 200, AnswerCancel}};
    for (auto& b : buttons) {
        b.Button = new QPushButton(this);
        b.Button->setGeometry(b.Left, b.Top, 206, 25);
        // The lambda keeps a copy of the answer, as this table is gone by the time a button is
        // clicked.
        const int answer = b.Answer;
        connect(b.Button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
    // Tab runs down the left column and then up the right one: buttons 1, 3, 4, 2.
    setTabOrder(Button1Btn, Button3Btn);
    setTabOrder(Button3Btn, Button4Btn);
    setTabOrder(Button4Btn, Button2Btn);
}

// QDialog calls this when the window is closed; its own version would return its Rejected code
// instead of one of the answers.
void TContinueFrm::reject() {
    done(AnswerCancel);
}

void TContinueFrm::keyPressEvent(QKeyEvent* event) {
    // Stopped here because QDialog would turn Escape into reject and so into AnswerCancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int AskContinue(QWidget* owner, const std::string& question, const std::string& caption1,
                const std::string& caption2, const std::string& caption3, const std::string& caption4) {
    TContinueFrm dialog(owner);
    dialog.StaticText1->setText(ShownText(question));
    const std::pair<QPushButton*, const std::string*> buttons[] = {{dialog.Button1Btn, &caption1},
                                                                   {dialog.Button2Btn, &caption2},
                                                                   {dialog.Button3Btn, &caption3},
                                                                   {dialog.Button4Btn, &caption4}};
    for (const auto& [button, caption] : buttons) {
        button->setText(ShownText(*caption));
        // An empty caption removes the choice, but the other buttons keep their places.
        button->setVisible(!caption->empty());
    }
    dialog.Button1Btn->setFocus();
    return dialog.exec();
}
