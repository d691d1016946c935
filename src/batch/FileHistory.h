#pragma once

#include "FileHistoryMenu.h"
#include "StoredValues.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The definition files loaded most recently, most recent first, as full paths, kept per user as the
// stored list "FileHistoryList" and shown as items of a menu. A path is one entry only with the very same
// bytes; loaded again, it is not moved.
class TFileHistory {
public:
    // Reads the list from the store; a failure is kept in ReadOutcome for the window to show.
    TFileHistory();
    // The items it made call back into it.
    TFileHistory(const TFileHistory&) = delete;
    TFileHistory& operator=(const TFileHistory&) = delete;

    int MaxFiles = 5;
    int DisplayWidth = 40; // menu captions are paths shortened to this many characters
    int ItemImageIndex = -1;

    const std::vector<std::string>& Files() const { return files_; }
    const StoreOutcome& ReadOutcome() const { return readOutcome_; }

    // Writes the list to the store; the window calls it once, at exit.
    StoreOutcome WriteToStore() const;

    // The menu stays the caller's; the list inserts its items at position and keeps them in step.
    void AttachToMenu(FileHistoryMenu& menu, int position,
                      std::function<void(const std::string&)> onItemClick);

    // Records that the definition file at path was loaded.
    void AddFile(const std::string& path);

    void RebuildMenu();

    // The path for which the item of that name was made; empty for a name the list did not make.
    std::string FileOfItem(const std::string& itemName) const;

private:
    std::vector<std::string> files_;
    StoreOutcome readOutcome_;
    FileHistoryMenu* menuParent_ = nullptr;
    int menuPosition_ = 0;
    int insertedCount_ = 0; // items the list put into the menu, the separator included
    std::function<void(const std::string&)> onItemClick_;
};
