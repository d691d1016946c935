/*
 * Finds a free backup name by probing the open folder, first with the plain name and then with
 * rising numbers. Options are trimmed of blanks before use.
 */
#include "BackupNaming.h"

#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/BackupFolder.h"
#include "platform/NativePath.h"

namespace {

bool HoldsSeparator(const std::string& text) {
    return text.find(kPathSeparator) != std::string::npos;
}

} // namespace

std::string ChooseBackupFolderName(int folderFd, const std::string& folderOption) {
    std::string folderName = TrimBlanks(folderOption);
    if (!IsValidFileName(folderName))
        folderName = "BACKUP";
    std::string chosen = folderName;
    // Each number is added to the original name, not to the last try: with BACKUP and BACKUP001
    // taken, the result is BACKUP002. Three digits are a minimum, so 1000 follows 999.
    for (int number = 1; FolderEntryExists(folderFd, NativePath(chosen)); ++number)
        chosen = folderName + ZeroPad(number, 3);
    return chosen;
}

std::string ChooseBackupBeside(int folderFd, const std::string& name, const std::string& prefixOption,
                               const std::string& suffixOption, bool& buildable) {
    const std::string prefix = TrimBlanks(prefixOption);
    const std::string suffix = TrimBlanks(suffixOption);
    buildable = !HoldsSeparator(prefix) && !HoldsSeparator(suffix);
    const std::string base = prefix + name + suffix;
    std::string chosen = base;
    // With buildable false the loop ends before any lookup, and the unnumbered name is returned;
    // callers must check the flag first.
    for (int number = 1; buildable && FileEntryExists(folderFd, NativePath(chosen)); ++number)
        chosen = base + ZeroPad(number, 3);
    return chosen;
}
