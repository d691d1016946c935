#include "QtMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {

QMessageBox::Icon IconOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Plain:
        return QMessageBox::NoIcon;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int QtMessageBoxes::Show(QWidget* parent, const BoxRequest& request) {
    QMessageBox box(IconOf(request.Kind), request.Caption, request.Text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (const QString& caption : request.Buttons)
        buttons.push_back(box.addButton(caption, QMessageBox::ActionRole));
    if (request.DefaultButton >= 0 && request.DefaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[request.DefaultButton]);
    if (request.EscapeButton >= 0 && request.EscapeButton < static_cast<int>(buttons.size()))
        box.setEscapeButton(buttons[request.EscapeButton]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return request.EscapeButton;
}
