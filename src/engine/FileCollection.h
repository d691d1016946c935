#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Orders lines by bytes with the ASCII letters folded to one case.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
};

// The files a collection found: one line per file (path, tab, date-time text), kept sorted without
// regard to letter case and without duplicates. A file reached under two spellings (a hard link,
// a folder named twice) is the same device and inode: it is kept once, under the line that sorts first,
// so that no file gets every replacement twice.
class FileCollection {
public:
    void Add(std::string_view path, std::string_view dateTime, std::uint64_t device, std::uint64_t inode);

    // Removes every file that the other collection also holds, by its line (ignoring case) or by identity.
    void RemoveAll(const FileCollection& exclusions);

    bool Empty() const { return lines_.empty(); }
    std::size_t Size() const { return lines_.size(); }

    // The rows of the file list: path and date-time text, in order.
    std::vector<std::vector<std::string>> Rows() const;

private:
    struct Identity {
        std::uint64_t Device;
        std::uint64_t Inode;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& id) const noexcept {
            return std::hash<std::uint64_t>()(id.Inode * 0x9E3779B97F4A7C15ull ^ id.Device);
        }
    };

    std::map<std::string, Identity, CaseInsensitiveLess> lines_;
    std::unordered_map<Identity, std::string, IdentityHash> byIdentity_;
};
