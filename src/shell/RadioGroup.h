#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons, one above the other, of which at most one is chosen. The item
// index counts from 0; -1 means no item is chosen.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return items_[index]; }

    // Run whenever an item becomes the chosen one, by the user or by SetItemIndex.
    std::function<void()> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
};
