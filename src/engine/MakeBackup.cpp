#include "BatchEngine.h"

#include "BackupNaming.h"
#include "FileQuestions.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/CopyFile.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/OpenBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The backup before a rewrite. Where the file will be replaced by a rename, the backup is the old file
// itself under a second name (a link, whole or absent, made now, before the rename); a copy only where no
// link can be made, where the file is written in place (its inode gets the new contents) or where it may
// yet be left alone (a read-only file the run may pass over keeps a backup that is not the live file).
// Copies and the folders made for them carry the program's backup mark, so that no later run collects
// them; a link is marked once its file is replaced. The backup folder is reached from the file's folder
// by its name and held open; before each backup the name must still lead to it, so a folder swapped for
// a link meanwhile never receives a backup.
// Where the file goes to the commit queue (`mayDefer`), a link is left in `deferred` for the worker that
// prepares the file to make. Nothing (the file left without a row) when an earlier file's write failed
// before the question.
std::optional<bool> BatchEngine::MakeBackup(const std::string& path, OpenedFile& file, bool mayDefer,
                                            std::optional<BackupLinkTarget>& deferred) {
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
        copiedTo = " 不能被复制到文件夹 ";
        std::optional<BackupLinkTarget> to = BackupSubfolderFor(path, file, target);
        if (to) {
            to->Name = NativePath(name);
            copied = LinkOrCopy(file, *to, mayDefer, deferred);
        }
        break;
    }
    case BackupMode::CopyWithNewName: {
        copiedTo = " 不能被复制到 ";
        target = folder;
        const UniqueFd own = FolderOfListedPath(path, file);
        bool buildable = false;
        if (own.Valid()) {
            const std::string backupName =
                ChooseBackupBeside(own.Get(), name, options.BackupPrefix, options.BackupSuffix, buildable);
            target = folder + backupName;
            std::optional<BackupFolder> held =
                HoldFolder(own.Get(), NativePath(WithoutTrailingSeparator(folder)));
            if (buildable && held) {
                BackupLinkTarget to{std::move(held->Fd), held->Path, held->Status, NativePath(backupName)};
                copied = LinkOrCopy(file, to, mayDefer, deferred);
            }
        }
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

// The folder the listed path of the file lies in: the one the file was opened in, unless the path is a
// link to a file elsewhere; then the link's own folder, reached beneath the listed folder without links.
UniqueFd BatchEngine::FolderOfListedPath(const std::string& path, const OpenedFile& file) const {
    const std::string folder = FolderPart(path);
    if (NativePath(WithoutTrailingSeparator(folder)) == file.FolderPath)
        return UniqueFd(::fcntl(file.Folder.Get(), F_DUPFD_CLOEXEC, 0));
    const std::string listed = ListedFolderOf(path);
    UniqueFd root(::open(NativePath(listed).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid() || folder.size() <= listed.size())
        return root;
    return OpenBeneath(root.Get(), NativePath(WithoutTrailingSeparator(folder.substr(listed.size()))),
                       O_RDONLY | O_DIRECTORY);
}

// The backup folder of the files of the path's folder in this run: chosen and made for its first file,
// held from then on, and taken only while its name in the folder still leads to it. `shown` gets its path.
std::optional<BackupLinkTarget> BatchEngine::BackupSubfolderFor(const std::string& path,
                                                                const OpenedFile& file, std::string& shown) {
    const std::string folder = FolderPart(path);
    auto chosen = state_.BackupFolders.find(folder);
    const bool direct = NativePath(WithoutTrailingSeparator(folder)) == file.FolderPath;
    UniqueFd ownFd;
    if (!direct)
        ownFd = FolderOfListedPath(path, file);
    const int own = direct ? file.Folder.Get() : ownFd.Get();
    if (chosen == state_.BackupFolders.end()) {
        shown = WithoutTrailingSeparator(folder + ChooseBackupFolderName(own, batch_.Options.BackupFolder));
        if (own < 0)
            return std::nullopt;
        auto made = OpenBackupFolder(own, NativePath(WithoutTrailingSeparator(folder)),
                                     NativePath(FileNamePart(shown)));
        if (!made)
            return std::nullopt;
        chosen = state_.BackupFolders
                     .emplace(folder, RunState::ChosenBackupFolder{FileNamePart(shown), std::move(*made)})
                     .first;
    }
    const RunState::ChosenBackupFolder& backup = chosen->second;
    shown = folder + backup.Name;
    if (own < 0 || !StillNamesFolder(own, NativePath(backup.Name), backup.Folder))
        return std::nullopt;
    UniqueFd fd(::fcntl(backup.Folder.Fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.Valid())
        return std::nullopt;
    return BackupLinkTarget{std::move(fd), backup.Folder.Path, backup.Folder.Status, {}};
}

bool BatchEngine::LinkOrCopy(OpenedFile& file, BackupLinkTarget& to, bool mayDefer,
                             std::optional<BackupLinkTarget>& deferred) {
    const bool readOnly = (file.AtRead.st_mode & S_IWUSR) == 0;
    const bool mayBeLeft =
        readOnly && batch_.Options.ReadOnlyFiles != static_cast<int>(ReadOnlyFilesMode::AlwaysModify);
    if (file.AtRead.st_nlink == 1 && !mayBeLeft && mayDefer && to.FolderStatus.st_dev == file.AtRead.st_dev) {
        deferred = std::move(to);
        return true;
    }
    if (file.AtRead.st_nlink == 1 && !mayBeLeft) {
        const dev_t device = to.FolderStatus.st_dev;
        const ino_t inode = to.FolderStatus.st_ino;
        UniqueFd folder(::fcntl(to.Folder.Get(), F_DUPFD_CLOEXEC, 0));
        switch (LinkFileNoOverwrite(file.File.Get(), file.Folder.Get(), file.FolderPath, file.Name, to,
                                    file.Backup)) {
        case LinkOutcome::Linked:
            // The link changed the file's change time and nothing else; the rename still follows.
            if (!AcceptOwnMetadataChange(file))
                return false;
            if (commits_)
                commits_->OweBackupFolderFlush(folder.Get(), to.FolderStatus);
            else
                FlushBackupFolderLater(std::move(folder), device, inode, to.FolderPath);
            return true;
        case LinkOutcome::Failed:
            return false;
        case LinkOutcome::CannotLink:
            break;
        }
    }
    return CopyFileNoOverwriteAt(file.File.Get(), to.Folder.Get(), to.FolderPath, to.Name, true);
}

// The links made into one backup folder share one flush of it, done before the run goes on to another
// backup folder, and when the run settles its writes.
void BatchEngine::FlushBackupFolderLater(UniqueFd folder, dev_t device, ino_t inode,
                                         const std::string& nativePath) {
    if (owedBackupFlush_.Valid() && owedBackupDevice_ == device && owedBackupInode_ == inode)
        return;
    FlushOwedBackupFolder();
    owedBackupFlush_ = std::move(folder);
    owedBackupPath_ = NameFromDisk(nativePath);
    owedBackupDevice_ = device;
    owedBackupInode_ = inode;
}

bool BatchEngine::FlushOwedBackupFolder() {
    if (!owedBackupFlush_.Valid())
        return true;
    UniqueFd folder = std::move(owedBackupFlush_);
    return FlushToDisk(folder.Get());
}

// A backup link the worker could not make, decided as MakeBackup would have: a copy where a link cannot
// be made here, and otherwise (or when the copy fails) the question.
CommitQueue::BackupVerdict BatchEngine::BackupWithoutLink(const std::string& path, OpenedFile& file,
                                                          BackupLinkTarget& to, LinkOutcome outcome) {
    if (outcome == LinkOutcome::CannotLink &&
        CopyFileNoOverwriteAt(file.File.Get(), to.Folder.Get(), to.FolderPath, to.Name, true))
        return CommitQueue::BackupVerdict::GoOn;
    if (!state_.AskBackupFailure)
        return CommitQueue::BackupVerdict::GoOn;
    const bool intoSubfolder = batch_.Options.Backup == BackupMode::CopyToSubfolder;
    const std::string shown =
        NameFromDisk(intoSubfolder ? to.FolderPath : PathInFolder(to.FolderPath, to.Name));
    if (AskToGoOn(
            services_, state_, state_.AskBackupFailure,
            BackupFailedQuestion(path, intoSubfolder ? " 不能被复制到文件夹 " : " 不能被复制到 ", shown),
            "在所有文件进行替换", true))
        return CommitQueue::BackupVerdict::GoOn;
    return state_.StopRequested ? CommitQueue::BackupVerdict::Stop : CommitQueue::BackupVerdict::Leave;
}
