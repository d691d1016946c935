#include "FileCollection.h"

#include "common/AsciiCase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

struct IdentityHash {
    template <typename Identity>
    std::size_t operator()(const Identity& id) const noexcept {
        return std::hash<std::uint64_t>()(id.Inode * 0x9E3779B97F4A7C15ull ^ id.Device);
    }
};

} // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t k = 0;
    // Lines share long folder paths: skip equal bytes eight at a time before folding any.
    while (k + 8 <= common && std::memcmp(a.data() + k, b.data() + k, 8) == 0)
        k += 8;
    for (; k < common; ++k) {
        const unsigned char x = AsciiUpper(static_cast<unsigned char>(a[k]));
        const unsigned char y = AsciiUpper(static_cast<unsigned char>(b[k]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void FileCollection::Add(std::string_view path, std::string_view dateTime, std::uint64_t device,
                         std::uint64_t inode) {
    std::string text;
    text.reserve(path.size() + 1 + dateTime.size());
    text.append(path).append(1, '\t').append(dateTime);
    lines_.push_back({std::move(text), {device, inode}});
    settled_ = false;
}

void FileCollection::Settle() const {
    if (settled_)
        return;
    // Lines equal but for letter case keep an order of their own (plain bytes), so the list is the same
    // whatever order the walks found them in.
    std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
        const CaseInsensitiveLess less;
        return less(a.Text, b.Text) || (!less(b.Text, a.Text) && a.Text < b.Text);
    });
    std::unordered_set<Identity, IdentityHash> seen;
    seen.reserve(lines_.size());
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    for (Line& line : lines_) {
        if (!seen.insert(line.File).second)
            continue;
        kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    settled_ = true;
}

void FileCollection::RemoveAll(const FileCollection& exclusions) {
    Settle();
    exclusions.Settle();
    std::unordered_set<Identity, IdentityHash> excludedFiles;
    excludedFiles.reserve(exclusions.lines_.size());
    for (const Line& line : exclusions.lines_)
        excludedFiles.insert(line.File);
    auto excluded = [&](const Line& line) { return excludedFiles.count(line.File) != 0; };
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), excluded), lines_.end());
}

std::vector<std::vector<std::string>> FileCollection::Rows() const {
    Settle();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines_.size());
    for (const Line& line : lines_) {
        // The date-time text never holds a tab, a name on disk may: split at the last one.
        const std::size_t tab = line.Text.rfind('\t');
        rows.push_back({line.Text.substr(0, tab), line.Text.substr(tab + 1)});
    }
    return rows;
}
