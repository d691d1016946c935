#include "BackupNaming.h"

#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/FileSystem.h"

namespace {

bool HoldsSeparator(const std::string& text) {
    return text.find(kPathSeparator) != std::string::npos;
}

} // namespace

std::string ChooseBackupFolder(const std::string& folder, const std::string& folderOption,
                               const std::set<std::string>& madeThisRun) {
    std::string folderName = TrimBlanks(folderOption);
    if (!IsValidFileName(folderName))
        folderName = "BACKUP";
    const std::string base = WithoutTrailingSeparator(folder + folderName);
    std::string chosen = base;
    for (int number = 1; FolderExists(chosen) && !madeThisRun.count(chosen); ++number)
        chosen = base + ZeroPad(number, 3);
    return chosen;
}

std::string ChooseBackupBeside(const std::string& folder, const std::string& name,
                               const std::string& prefixOption, const std::string& suffixOption,
                               bool& buildable) {
    const std::string prefix = TrimBlanks(prefixOption);
    const std::string suffix = TrimBlanks(suffixOption);
    const std::string base = folder + prefix + name + suffix;
    std::string chosen = base;
    for (int number = 1; FileExists(chosen); ++number)
        chosen = base + ZeroPad(number, 3);
    buildable = !HoldsSeparator(prefix) && !HoldsSeparator(suffix);
    return chosen;
}
