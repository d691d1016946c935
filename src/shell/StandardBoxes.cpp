/*
 * Shows the program's stock boxes through a MessageBoxes, converting code-page text to QString on
 * the way. The notices ignore the answer; the question maps the index of the pressed button to a
 * Confirmation.
 */
#include "StandardBoxes.h"

#include "ErrorText.h"
#include "MessageBoxes.h"
#include "platform/CodePage.h"

namespace {

QString Shown(const std::string& codePageText) {
    return QString::fromStdString(ToUtf8(codePageText));
}

} // namespace

void ShowPlainMessage(MessageBoxes& boxes, QWidget* parent, const std::string& title,
                      const std::string& text) {
    // The single button, index 0, is both default and escape, so Enter and Esc each close the box.
    boxes.Show(parent, {BoxKind::Plain, Shown(title), Shown(text), {QStringLiteral("确定")}, 0, 0});
}

void ShowErrorBox(MessageBoxes& boxes, QWidget* parent, const std::string& title, const std::string& text) {
    boxes.Show(parent,
               {BoxKind::Error, Shown(title), Shown(WithFullStop(text)), {QStringLiteral("确定")}, 0, 0});
}

Confirmation AskConfirmation(MessageBoxes& boxes, QWidget* parent, const std::string& text, bool withCancel) {
    QStringList buttons{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
    if (withCancel)
        buttons << QStringLiteral("取消");
    // Escape falls on the last button: index 2 with a cancel button, else 1, so that Esc then
    // answers No.
    const int escape = withCancel ? 2 : 1;
    switch (
        boxes.Show(parent, {BoxKind::Question, QStringLiteral("确认"), Shown(text), buttons, 0, escape})) {
    case 0:
        return Confirmation::Yes;
    case 1:
        return Confirmation::No;
    default:
        return Confirmation::Cancel;
    }
}
