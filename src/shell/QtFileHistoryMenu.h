#pragma once

#include "batch/FileHistoryMenu.h"

#include <QIcon>

#include <functional>

class QMenu;

// The recent files' items on a Qt menu: a separator or an action per item, named as the list names
// them, the caption shown as it stands ("&" doubled, so it is no mnemonic), the picture looked up by
// its number.
class QtFileHistoryMenu : public FileHistoryMenu {
public:
    QtFileHistoryMenu(QMenu* menu, std::function<QIcon(int)> pictureOf);

    void RemoveItems(int position, int count) override;
    void InsertItem(int position, const FileHistoryMenuItem& item) override;

private:
    QMenu* menu_;
    std::function<QIcon(int)> pictureOf_;
};
