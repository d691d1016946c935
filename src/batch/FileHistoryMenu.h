#pragma once

#include <functional>
#include <string>

// One menu item that the recent-files list puts into its menu.
struct FileHistoryMenuItem {
    std::string Name; // "HistItem0" for the separator, "HistItem1" ... for the entries
    bool Separator = false;
    std::string Caption; // code page, shown as it stands ("&" is a character, not a mnemonic)
    int ImageIndex = -1; // picture in the menu's image list; -1 for none
    std::function<void()> Click;
};

// The menu side of the recent-files list; the main window implements it on its File menu and core
// tests with a recording fake. Positions count the menu's items from 0.
class FileHistoryMenu {
public:
    virtual ~FileHistoryMenu() = default;
    virtual void RemoveItems(int position, int count) = 0;
    virtual void InsertItem(int position, const FileHistoryMenuItem& item) = 0;
};
