#include "QtMessageBoxes.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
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

// The title bar shows the caption beside the window's icon and its buttons; a box fitted to a short text
// alone would leave the caption only "…".
constexpr int kTitleBarControlsWidth = 120;
constexpr int kNarrowestBox = 200;

int WidthForCaption(const QString& caption, const QFont& font) {
    QFont titleFont = font;
    titleFont.setBold(true);
    return std::max(kNarrowestBox,
                    QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarControlsWidth);
}

} // namespace

int QtMessageBoxes::Show(QWidget* parent, const BoxRequest& request) {
    QMessageBox box(IconOf(request.Kind), request.Caption, request.Text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // The box fits itself to its contents when shown; a spacer across its grid keeps it wide enough.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(WidthForCaption(request.Caption, box.font()), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
