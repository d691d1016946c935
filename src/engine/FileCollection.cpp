#include "FileCollection.h"

#include <algorithm>

namespace {

unsigned char FoldCase(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

} // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < common; ++k) {
        const unsigned char x = FoldCase(static_cast<unsigned char>(a[k]));
        const unsigned char y = FoldCase(static_cast<unsigned char>(b[k]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void FileCollection::Add(std::string_view path, std::string_view dateTime, std::uint64_t device,
                         std::uint64_t inode) {
    std::string line;
    line.reserve(path.size() + 1 + dateTime.size());
    line.append(path).append(1, '\t').append(dateTime);
    if (lines_.count(line))
        return;

    const Identity identity{device, inode};
    auto known = byIdentity_.find(identity);
    if (known != byIdentity_.end()) {
        if (!CaseInsensitiveLess()(line, known->second))
            return;
        lines_.erase(known->second);
        known->second = line;
    } else {
        byIdentity_.emplace(identity, line);
    }
    lines_.emplace(std::move(line), identity);
}

void FileCollection::RemoveAll(const FileCollection& exclusions) {
    for (const auto& [line, identity] : exclusions.lines_) {
        auto byLine = lines_.find(line);
        if (byLine != lines_.end()) {
            byIdentity_.erase(byLine->second);
            lines_.erase(byLine);
            continue;
        }
        auto byId = byIdentity_.find(identity);
        if (byId != byIdentity_.end()) {
            lines_.erase(byId->second);
            byIdentity_.erase(byId);
        }
    }
}

std::vector<std::vector<std::string>> FileCollection::Rows() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines_.size());
    for (const auto& entry : lines_) {
        const std::string& line = entry.first;
        // The date-time text never holds a tab, a name on disk may: split at the last one.
        const std::size_t tab = line.rfind('\t');
        rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return rows;
}
