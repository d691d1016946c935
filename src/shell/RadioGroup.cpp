/*
 * Keeps a column of radio buttons whose ids in the button group are their indexes, so the group
 * itself holds the choice and no separate index can disagree with it. Choices by the user and by
 * code both arrive through idToggled.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {
constexpr int kCaptionHeight = 17;
constexpr int kItemLeft = 8;
} // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        group_->addButton(item, i);
        items_.push_back(item);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && OnClick)
            OnClick();
    });
}

int RadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(items_.size())) {
        items_[index]->setChecked(true);
        return;
    }
    // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted while
    // all are cleared. OnClick stays silent, as it runs only for a button turned on.
    group_->setExclusive(false);
    for (QRadioButton* item : items_)
        item->setChecked(false);
    group_->setExclusive(true);
}

// The items share the height below the caption evenly, as a radio group lays out its items.
void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    if (items_.empty())
        return;
    const int available = height() - kCaptionHeight - 4;
    // With height 100 and three items, 79 is available and step is 26, giving tops of 17, 43 and
    // 69.
    const int step = available / static_cast<int>(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(kItemLeft, kCaptionHeight + static_cast<int>(i) * step,
                               width() - 2 * kItemLeft, step);
}
