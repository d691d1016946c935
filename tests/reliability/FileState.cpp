/*
 * Records the state of one directory entry and puts the differences between two such records into
 * words. ReadFileState fills a record from lstat, then takes contents from ReadBytes and extended
 * attributes from AttributesOf; MetadataDifferences works on two finished records and never
 * touches the disk. The remaining functions write files and walk folders, LeftoversBelow being
 * ListTree filtered by IsLeftoverName. No state is kept between calls, so a caller must take the
 * first record before the run it wants to judge.
 */
#include "FileState.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Each list or value is asked for twice: a call with size 0 returns the length needed, the next
// fills a buffer of that length. A failed call and an entry without attributes both give an empty
// map.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
    std::map<std::string, std::string> attributes;
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return attributes;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::llistxattr(path.c_str(), names.data(), names.size());
    // The names come back to back, each ended by a zero byte. For "user.a" and "user.b" got is 14,
    // and at moves from 0 to 7 to 14, where the loop ends.
    for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        // An attribute with an empty or unreadable value keeps its name in the map with an empty
        // string, so its loss is still noticed.
        std::string value(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        if (length > 0)
            ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        attributes[name] = value;
    }
    return attributes;
}

std::string Octal(unsigned value) {
    std::ostringstream text;
    text << std::oct << value;
    return text.str();
}

} // namespace

FileState ReadFileState(const std::string& path) {
    FileState state;
    struct stat status {};
    // Any failure of lstat, not just a missing entry, returns the default record with Exists
    // false.
    if (::lstat(path.c_str(), &status) != 0)
        return state;
    state.Exists = true;
    state.Regular = S_ISREG(status.st_mode);
    state.SymbolicLink = S_ISLNK(status.st_mode);
    // Drops the bits for the type of file: 0100644 becomes 0644.
    state.Mode = status.st_mode & 07777;
    state.Owner = status.st_uid;
    state.Group = status.st_gid;
    state.Inode = status.st_ino;
    state.Links = status.st_nlink;
    state.Modified = status.st_mtim;
    // Nothing but a regular file is opened, since opening a named pipe to read could wait for a
    // writer.
    if (state.Regular)
        state.Contents = ReadBytes(path);
    if (state.SymbolicLink) {
        std::error_code ignored;
        state.LinkTarget = std::filesystem::read_symlink(path, ignored).string();
    }
    state.Attributes = AttributesOf(path);
    return state;
}

std::vector<std::string> MetadataDifferences(const FileState& before, const FileState& after) {
    std::vector<std::string> differences;
    if (before.Exists != after.Exists)
        differences.push_back(after.Exists ? "appeared" : "disappeared");
    if (before.Regular != after.Regular || before.SymbolicLink != after.SymbolicLink)
        differences.push_back("kind of entry changed");
    if (before.LinkTarget != after.LinkTarget)
        differences.push_back("link target " + before.LinkTarget + " -> " + after.LinkTarget);
    if (before.Mode != after.Mode)
        differences.push_back("mode " + Octal(before.Mode) + " -> " + Octal(after.Mode));
    if (before.Owner != after.Owner || before.Group != after.Group)
        differences.push_back("owner " + std::to_string(before.Owner) + ":" + std::to_string(before.Group) + " -> " +
                              std::to_string(after.Owner) + ":" + std::to_string(after.Group));
    if (before.Links != after.Links)
        differences.push_back("links " + std::to_string(before.Links) + " -> " + std::to_string(after.Links));
    // This pass finds lost and changed attributes, the next one only added names, so no attribute
    // is reported twice.
    for (const auto& [name, value] : before.Attributes) {
        const auto found = after.Attributes.find(name);
        if (found == after.Attributes.end())
            differences.push_back("attribute " + name + " lost");
        else if (found->second != value)
            differences.push_back("attribute " + name + " changed");
    }
    for (const auto& [name, value] : after.Attributes)
        if (!before.Attributes.count(name))
            differences.push_back("attribute " + name + " added");
    return differences;
}

// A file that can't be opened gives an empty string, just as an empty file does; callers that must
// tell them apart look at FileState::Exists.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are handed over
    // before the function returns. An existing file is truncated, not replaced, and keeps its
    // inode and hard links.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code forms report failure without throwing; the first error ends the walk and the
    // paths gathered so far are returned. A missing folder thus gives an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        paths.push_back(it->path().lexically_relative(folder).string());
    return paths;
}

// Judges the last part of the path alone: "sub/.a.txt.sorvane-x1" matches, "a.txt.sorvane-x1" does
// not, for want of the leading dot.
bool IsLeftoverName(const std::string& name) {
    const std::string fileName = std::filesystem::path(name).filename().string();
    return fileName.size() > 1 && fileName.front() == '.' && fileName.find(".sorvane-") != std::string::npos;
}

std::vector<std::string> LeftoversBelow(const std::string& folder) {
    std::vector<std::string> leftovers;
    for (const std::string& path : ListTree(folder))
        if (IsLeftoverName(path))
            leftovers.push_back(path);
    return leftovers;
}
