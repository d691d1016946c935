#include "FileHistory.h"

#include "common/PathProcedures.h"

#include <algorithm>

namespace {

constexpr std::string_view ListName = "FileHistoryList";
constexpr std::string_view ItemNamePrefix = "HistItem";

// The display procedure keeps the first 255 bytes of a path; a longer path is shown by its end, from a
// separator on, which holds the file name (a name longer than that is shown alone).
std::string_view CaptionSource(std::string_view path) {
    constexpr std::size_t kShown = 255;
    if (path.size() <= kShown)
        return path;
    const std::size_t from = path.find('/', path.size() - kShown);
    return from == std::string_view::npos ? path.substr(path.rfind('/') + 1) : path.substr(from);
}

} // namespace

TFileHistory::TFileHistory() {
    readOutcome_ = ReadStoredList(ListName, files_);
}

StoreOutcome TFileHistory::WriteToStore() const {
    return WriteStoredList(ListName, files_);
}

void TFileHistory::AttachToMenu(FileHistoryMenu& menu, int position,
                                std::function<void(const std::string&)> onItemClick) {
    menuParent_ = &menu;
    menuPosition_ = position;
    onItemClick_ = std::move(onItemClick);
    RebuildMenu();
}

void TFileHistory::AddFile(const std::string& path) {
    // On Linux A.INI and a.ini, or a name with a blank at its end, are other files: only the same bytes
    // are the same entry.
    if (std::find(files_.begin(), files_.end(), path) == files_.end()) {
        // A list made longer by hand is trimmed back here as well.
        const auto keep = static_cast<std::size_t>(std::max(MaxFiles - 1, 0));
        if (files_.size() > keep)
            files_.resize(keep);
        files_.insert(files_.begin(), path);
    }
    RebuildMenu();
}

void TFileHistory::RebuildMenu() {
    if (!menuParent_)
        return;
    if (insertedCount_ > 0)
        menuParent_->RemoveItems(menuPosition_, insertedCount_);
    insertedCount_ = 0;
    for (std::size_t i = files_.size(); i-- > 0;) {
        FileHistoryMenuItem item;
        item.Name = std::string(ItemNamePrefix) + std::to_string(i + 1);
        item.Caption = ShortenPathForDisplay(CaptionSource(files_[i]), DisplayWidth);
        item.ImageIndex = ItemImageIndex;
        item.Click = [this, name = item.Name] {
            if (onItemClick_)
                onItemClick_(name);
        };
        menuParent_->InsertItem(menuPosition_, item);
        ++insertedCount_;
    }
    if (insertedCount_ > 0) {
        FileHistoryMenuItem separator;
        separator.Name = std::string(ItemNamePrefix) + "0";
        separator.Separator = true;
        separator.Caption = "-";
        menuParent_->InsertItem(menuPosition_, separator);
        ++insertedCount_;
    }
}

std::string TFileHistory::FileOfItem(const std::string& itemName) const {
    if (!itemName.starts_with(ItemNamePrefix))
        return {};
    const std::string number = itemName.substr(ItemNamePrefix.size());
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const std::size_t position = std::stoul(number);
    if (position < 1 || position > files_.size())
        return {};
    return files_[position - 1];
}
