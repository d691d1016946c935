/*
 * Removes stale temporary files from the folders that a coming run will write to. The listed paths
 * are first boiled down to a set of folders, so that a folder shared by many files is handled
 * once; each of them is then cleaned together with its backup folders.
 */
#include "CleanUpBeforeRun.h"

#include "common/PathProcedures.h"
#include "common/TrimBlanks.h"
#include "engine/RunTables.h"
#include "platform/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

// With backupName BACKUP, Backup and backup007 fit, while BACKUP7 and BACKUP-old do not.
// backupName must come in upper case.
bool IsBackupFolderName(const std::string& name, const std::string& backupName) {
    const std::string upper = UpperCaseAscii(name);
    if (upper.compare(0, backupName.size(), backupName) != 0)
        return false;
    const std::string rest = upper.substr(backupName.size());
    return rest.empty() || (rest.size() == 3 && rest.find_first_not_of("0123456789") == std::string::npos);
}

// The folder of the file a path leads to, links followed (the names here are plain ASCII test files).
std::string ResolvedFolder(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    // realpath fails for a path that does not exist; then the folder as written is used.
    return resolved ? FolderPart(resolved.get()) : FolderPart(path);
}

} // namespace

void CleanUpBeforeRun(const Table& fileList, const BatchOptions& options) {
    std::string backupName = TrimBlanks(options.BackupFolder);
    if (!IsValidFileName(backupName))
        backupName = "BACKUP";
    backupName = UpperCaseAscii(backupName);

    std::set<std::string> folders;
    for (int row = 1; row <= GridEntryCount(fileList); ++row) {
        const std::string& path = fileList.Cell(row, FileListColumn::Path);
        folders.insert(FolderPart(path));
        folders.insert(ResolvedFolder(path));
    }
    for (const std::string& folder : folders) {
        RemoveStaleTemporaryFiles(folder);
        std::vector<DirectoryEntry> entries;
        if (!ListFolder(folder, entries))
            continue;
        // Names are joined without a separator, so folder has to end in a slash.
        for (const DirectoryEntry& entry : entries)
            if (entry.Folder && IsBackupFolderName(entry.Name, backupName))
                RemoveStaleTemporaryFiles(folder + entry.Name);
    }
}
