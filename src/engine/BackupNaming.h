#pragma once

#include <set>
#include <string>

// Where the backup copy of a file goes, as the batch's options name it. Nothing is made or copied here.

// A subfolder of `folder` (which ends in the separator) named by the option, "BACKUP" when the name is
// not a valid file name; a folder of that name from an earlier run (one not in `madeThisRun`, the exact
// paths chosen in this run) is passed over for the next free "001", "002", ...
std::string ChooseBackupFolder(const std::string& folder, const std::string& folderOption,
                               const std::set<std::string>& madeThisRun);

// The copy beside the file: prefix, name and suffix, numbered "001", ... while the name is taken.
// `buildable` is false when the prefix or suffix holds a separator: that would put the copy into
// another folder, and counts as a failed backup.
std::string ChooseBackupBeside(const std::string& folder, const std::string& name,
                               const std::string& prefixOption, const std::string& suffixOption,
                               bool& buildable);
