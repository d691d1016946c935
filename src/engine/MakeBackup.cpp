#include "BatchEngine.h"

#include "FileQuestions.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/FileSystem.h"

namespace {

// A prefix or suffix that holds a separator would put the copy into another folder: such a name
// cannot be built, and the backup counts as failed.
bool HoldsSeparator(const std::string& text) {
    return text.find(kPathSeparator) != std::string::npos;
}

} // namespace

// The backup copy before a rewrite. Copies and the folders made for them carry the program's backup
// mark, so that no later run collects them; folders chosen in this run are known by their exact paths.
bool BatchEngine::MakeBackup(const std::string& path) {
    const BatchOptions& options = batch_.Options;
    const std::string folder = FolderPart(path);
    const std::string name = FileNamePart(path);
    std::string target;
    const char* copiedTo = nullptr;
    bool copied = false;

    switch (options.Backup) {
    case BackupMode::None:
        return true;
    case BackupMode::CopyToSubfolder: {
        std::string folderName = TrimBlanks(options.BackupFolder);
        if (!IsValidFileName(folderName))
            folderName = "BACKUP";
        const std::string base = WithoutTrailingSeparator(folder + folderName);
        std::string chosen = base;
        for (int number = 1; FolderExists(chosen) && !state_.BackupFoldersMade.count(chosen);
             ++number) {
            // Backup folders of earlier runs are passed over, but not the leftovers of a copy cut short.
            CleanFolderOnce(WithTrailingSeparator(chosen));
            chosen = base + ZeroPad(number, 3);
        }
        CreateBackupFolder(chosen);
        state_.BackupFoldersMade.insert(chosen);
        CleanFolderOnce(WithTrailingSeparator(chosen));
        target = chosen;
        copiedTo = " 不能被复制到文件夹 ";
        copied = CopyFileNoOverwrite(path, WithTrailingSeparator(chosen) + name, true);
        break;
    }
    case BackupMode::CopyWithNewName: {
        const std::string prefix = TrimBlanks(options.BackupPrefix);
        const std::string suffix = TrimBlanks(options.BackupSuffix);
        const std::string base = folder + prefix + name + suffix;
        std::string chosen = base;
        for (int number = 1; FileExists(chosen); ++number)
            chosen = base + ZeroPad(number, 3);
        target = chosen;
        copiedTo = " 不能被复制到 ";
        copied = !HoldsSeparator(prefix) && !HoldsSeparator(suffix) && CopyFileNoOverwrite(path, chosen, true);
        break;
    }
    }

    if (copied || !state_.AskBackupFailure)
        return true;
    return AskToGoOn(services_, state_, state_.AskBackupFailure, BackupFailedQuestion(path, copiedTo, target),
                     "在所有文件进行替换", true);
}
