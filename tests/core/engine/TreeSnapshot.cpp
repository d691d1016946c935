/*
 * Turns a folder tree into a map from relative path to a text describing that entry, so that two
 * states of the tree can be compared with ==. SnapshotTree records the folder itself, then Walk
 * goes down recursively, taking the metadata from Describe and adding a link's target or a file's
 * contents. Reading is arranged to disturb access times as little as possible, since they are part
 * of the text.
 */
#include "TreeSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Nanoseconds are not zero-padded, so 5 s and 7 ns reads "5.7"; the text is meant for comparing,
// not as a decimal number.
std::string Times(const struct stat& status) {
    std::ostringstream text;
    text << status.st_atim.tv_sec << "." << status.st_atim.tv_nsec << " " << status.st_mtim.tv_sec << "."
         << status.st_mtim.tv_nsec << " " << status.st_ctim.tv_sec << "." << status.st_ctim.tv_nsec;
    return text.str();
}

// The names come back to back, each ended by a NUL, so the step is the name's length plus one:
// "user.a" moves on by 7. A failed listing returns -1, which skips the loop and gives an empty
// text.
std::string Attributes(const std::string& path) {
    std::vector<char> names(65536);
    const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
    std::string text;
    for (ssize_t at = 0; at < length;) {
        const std::string name(names.data() + at);
        std::vector<char> value(65536);
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        text += name + "=" + std::string(value.data(), size > 0 ? static_cast<std::size_t>(size) : 0) + ";";
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return text;
}

// Files and folders are read without touching their access times, which are part of what is compared.
int OpenQuietly(const std::string& path, int flags) {
    // The kernel refuses O_NOATIME to a caller who neither owns the file nor is privileged, hence
    // the second, plain open.
    const int fd = ::open(path.c_str(), flags | O_NOATIME | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(path.c_str(), flags | O_CLOEXEC);
}

std::string Contents(const std::string& path) {
    const int fd = OpenQuietly(path, O_RDONLY);
    std::string contents;
    char block[65536];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, block, sizeof block)) > 0;)
        contents.append(block, static_cast<std::size_t>(got));
    if (fd >= 0)
        ::close(fd);
    return contents;
}

std::string Describe(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    // Following a link is an access the kernel notes on the link itself, whoever follows it.
    if (S_ISLNK(status.st_mode))
        status.st_atim = {};
    std::ostringstream text;
    // The mode includes the file type bits, so a regular 0644 file starts with "100644". std::dec
    // must follow, or the ids and sizes would be printed in octal too.
    text << std::oct << status.st_mode << std::dec << " " << status.st_uid << ":" << status.st_gid << " #"
         << status.st_ino << " x" << status.st_nlink << " " << status.st_size << " " << Times(status) << " "
         << Attributes(path);
    return text.str();
}

void Walk(const std::string& folder, const std::string& relative,
          std::map<std::string, std::string>& snapshot) {
    // Names are collected and the listing closed before any recursion, so deep trees don't pile up
    // open descriptors.
    std::vector<std::string> names;
    const int fd = OpenQuietly(folder, O_RDONLY | O_DIRECTORY);
    if (DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr) {
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const std::string key = relative.empty() ? name : relative + "/" + name;
        // Described before the entry is opened, so the access time recorded is the one from before
        // this walk reads it.
        std::string& text = snapshot[key] = Describe(path);
        struct stat status {};
        ::lstat(path.c_str(), &status);
        if (S_ISDIR(status.st_mode)) {
            Walk(path, key, snapshot);
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            // readlink adds no terminating NUL, so the returned length bounds the text.
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            text += " -> " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        } else if (S_ISREG(status.st_mode)) {
            // Only regular files are opened; opening a FIFO for reading could block until a writer
            // came.
            text += " [" + Contents(path) + "]";
        }
    }
}

} // namespace

// A folder that does not exist gives the single entry "." with the text "missing".
std::map<std::string, std::string> SnapshotTree(const std::string& folder) {
    std::map<std::string, std::string> snapshot;
    snapshot["."] = Describe(folder);
    Walk(folder, "", snapshot);
    return snapshot;
}
