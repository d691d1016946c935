#pragma once

#include <string>

// Where the backup of a file goes, as the batch's options name it, looked up in the file's folder (open
// as `folderFd`) by name, never through a path. Nothing is made or copied here. Names in the code page.

// The subfolder named by the option, "BACKUP" when the name is not a valid file name; a folder of that
// name from an earlier run is passed over for the next free "001", "002", ...
std::string ChooseBackupFolderName(int folderFd, const std::string& folderOption);

// The copy beside the file: prefix, name and suffix, numbered "001", ... while the name is taken.
// `buildable` is false when the prefix or suffix holds a separator: that would put the copy into
// another folder, and counts as a failed backup.
std::string ChooseBackupBeside(int folderFd, const std::string& name, const std::string& prefixOption,
                               const std::string& suffixOption, bool& buildable);
