#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Orders lines by bytes with the ASCII letters folded to one case.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
};

// The files a collection found: one line per file (path, tab, date-time text), sorted without regard to
// letter case. A file is known by its device and inode: one reached under two spellings (a hard link, a
// folder named twice) is kept once, under the line that sorts first, so that no file gets every
// replacement twice; and two names that differ only in letter case are two files on a file system that
// tells them apart, so both are kept. Lines are gathered as the walks find them and put in order once,
// when the collection is first read.
class FileCollection {
public:
    void Add(std::string_view path, std::string_view dateTime, std::uint64_t device, std::uint64_t inode);

    // Removes every file that the other collection also holds.
    void RemoveAll(const FileCollection& exclusions);

    bool Empty() const { return lines_.empty(); }

    // The rows of the file list: path and date-time text, in order.
    std::vector<std::vector<std::string>> Rows() const;

private:
    struct Identity {
        std::uint64_t Device;
        std::uint64_t Inode;
        bool operator==(const Identity&) const = default;
    };
    struct Line {
        std::string Text;
        Identity File;
    };

    // Sorts, and keeps the first of lines that are equal ignoring case or that name the same file.
    void Settle() const;

    mutable std::vector<Line> lines_;
    mutable bool settled_ = true;
};
