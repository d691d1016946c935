#include "BatchEngine.h"

#include "BackupNaming.h"
#include "FileQuestions.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/FileSystem.h"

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
        const std::string chosen = ChooseBackupFolder(folder, options.BackupFolder, state_.BackupFoldersMade);
        CreateBackupFolder(chosen);
        state_.BackupFoldersMade.insert(chosen);
        target = chosen;
        copiedTo = " 不能被复制到文件夹 ";
        copied = CopyFileNoOverwrite(path, WithTrailingSeparator(chosen) + name, true);
        break;
    }
    case BackupMode::CopyWithNewName: {
        bool buildable = false;
        target = ChooseBackupBeside(folder, name, options.BackupPrefix, options.BackupSuffix, buildable);
        copiedTo = " 不能被复制到 ";
        copied = buildable && CopyFileNoOverwrite(path, target, true);
        break;
    }
    }

    if (copied || !state_.AskBackupFailure)
        return true;
    return AskToGoOn(services_, state_, state_.AskBackupFailure, BackupFailedQuestion(path, copiedTo, target),
                     "在所有文件进行替换", true);
}
