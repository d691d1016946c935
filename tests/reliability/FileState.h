#pragma once

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// What a test compares of one directory entry before and after a run: the entry itself (links not
// followed), its contents and every extended attribute (what stat and getfattr -d -m - show).
struct FileState {
    bool Exists = false;
    bool Regular = false;
    bool SymbolicLink = false;
    std::string Contents;   // of a regular file
    std::string LinkTarget; // of a symbolic link
    mode_t Mode = 0;        // permission bits with setuid, setgid and sticky (07777)
    uid_t Owner = 0;
    gid_t Group = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;
    timespec Modified{};
    std::map<std::string, std::string> Attributes;
};

FileState ReadFileState(const std::string& path);

// The differences between two states in words ("mode 4755 -> 755"), leaving out the contents, the inode
// and the modification time, which each test judges for itself; empty when the rest is the same.
std::vector<std::string> MetadataDifferences(const FileState& before, const FileState& after);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Every entry below the folder, as paths relative to it, links not followed.
std::vector<std::string> ListTree(const std::string& folder);

// A temporary file or journal that a rewrite or a copy leaves when it is interrupted.
bool IsLeftoverName(const std::string& name);
std::vector<std::string> LeftoversBelow(const std::string& folder);
