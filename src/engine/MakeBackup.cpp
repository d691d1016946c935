#include "BatchEngine.h"

#include "BackupNaming.h"
#include "FileQuestions.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

// The backup before a rewrite. Where the file will be replaced by a rename, the backup is the old file
// itself under a second name (a link, whole or absent, made now, before the rename); a copy only where no
// link can be made, where the file is written in place (its inode gets the new contents) or where it may
// yet be left alone (a read-only file the run may pass over keeps a backup that is not the live file).
// Copies and the folders made for them carry the program's backup mark, so that no later run collects
// them; a link is marked once its file is replaced. Folders chosen in this run are known by their paths.
// Nothing (the file left without a row) when an earlier file's write failed before the question.
std::optional<bool> BatchEngine::MakeBackup(const std::string& path, OpenedFile& file) {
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
        copied = LinkOrCopy(path, file, WithTrailingSeparator(chosen) + name);
        break;
    }
    case BackupMode::CopyWithNewName: {
        bool buildable = false;
        target = ChooseBackupBeside(folder, name, options.BackupPrefix, options.BackupSuffix, buildable);
        copiedTo = " 不能被复制到 ";
        copied = buildable && LinkOrCopy(path, file, target);
        break;
    }
    }

    if (copied || !state_.AskBackupFailure)
        return true;
    // The question shows the run as it is, with every earlier file in place.
    if (!SettleWrites())
        return std::nullopt;
    return AskToGoOn(services_, state_, state_.AskBackupFailure, BackupFailedQuestion(path, copiedTo, target),
                     "在所有文件进行替换", true);
}

bool BatchEngine::LinkOrCopy(const std::string& path, OpenedFile& file, const std::string& backup) {
    const bool mayBeLeft = AttributesOf(file).ReadOnly &&
                           batch_.Options.ReadOnlyFiles != static_cast<int>(ReadOnlyFilesMode::AlwaysModify);
    if (file.AtRead.st_nlink == 1 && !mayBeLeft) {
        switch (LinkFileNoOverwrite(file.File.Get(), file.Folder.Get(), file.FolderPath, file.Name, backup,
                                    file.Backup)) {
        case LinkOutcome::Linked:
            // The link changed the file's change time and nothing else; the rename still follows.
            if (!AcceptOwnMetadataChange(file))
                return false;
            FlushBackupFolderLater(FolderPart(backup));
            return true;
        case LinkOutcome::Failed:
            return false;
        case LinkOutcome::CannotLink:
            break;
        }
    }
    return CopyFileNoOverwrite(path, backup, true);
}

// The links made into one backup folder share one flush of it, done before the run goes on to another
// backup folder, and when the run settles its writes.
void BatchEngine::FlushBackupFolderLater(const std::string& folder) {
    if (owedBackupFlush_ == folder)
        return;
    FlushOwedBackupFolder();
    owedBackupFlush_ = folder;
}

bool BatchEngine::FlushOwedBackupFolder() {
    if (owedBackupFlush_.empty())
        return true;
    const std::string folder = NativePath(std::exchange(owedBackupFlush_, {}));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
