#include "BatchEngine.h"

#include "FileQuestions.h"
#include "FileText.h"
#include "LooksLikeText.h"
#include "ModalAnswer.h"
#include "RegexReplace.h"
#include "ReplaceInBuffer.h"
#include "UndoReport.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"
#include "common/AsciiCase.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/CodePage.h"
#include "platform/DosDateTime.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/OpenedFile.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

constexpr std::size_t kOptionLettersLength = 255;

// A file needs its own size and, while a pair is applied, about as much again for the new contents;
// anything larger than this share of the machine's memory is passed over as unreadable.
std::uint64_t LargestReadableFile() {
    static const std::uint64_t largest = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return UINT64_MAX;
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 5 * 2;
    }();
    return largest;
}

std::string Text(const char* utf8) {
    return ToCodePage(utf8);
}

// The notes of the statistics rows of files a run left as they are.
namespace LeftBecause {
const char* const Unreadable = "无法读取, 未修改";
const char* const Binary = "看起来并不像个纯文本文件, 未修改";
const char* const Stopped = "批处理被停止, 未修改";
const char* const BackupFailed = "备份失败, 未修改";
const char* const ReadOnly = "只读文件, 未修改";
const char* const SaveFailed = "保存失败, 批处理被停止";
const char* const RegexGaveUp = "正则表达式超出匹配限制, 未修改";
const char* const UndoFull = "撤销记录已满, 未修改";
const char* const ChangedMeanwhile = "读取后被其他程序修改, 未修改";
const char* const Busy = "正被本程序的另一个副本处理, 未修改";
const char* const LinkOutside = "链接指向所列文件夹之外, 未跟随";
const char* const NoMemory = "内存不足, 未修改";
} // namespace LeftBecause

// The note of a file written past the bound of the run's journal.
const char* const kCannotBeUndone = "超过撤销记录的限度, 不能撤销";

std::string UndoFullQuestion(const std::string& path) {
    return Text("撤销记录已满: 文件 ") + "\"" + path + "\"" + Text(" 的原来内容不能再记入撤销记录, ") +
           Text("修改后将不能用 \"撤销上次运行\" 恢复.\n\n") + Text("您真的要替换这个文件中的字符串吗?");
}

std::string RegexGaveUpMessage(const std::string& findText, const std::string& path, const std::string& why) {
    const std::string q = "\"";
    return Text("正则表达式 ") + q + findText + q + Text(" 在文件 ") + q + path + q + Text(" 中停止了 (") +
           why + Text("), 该文件未被修改. 统计表的 \"说明\" 一栏列出所有这样的文件.");
}

} // namespace

void BatchEngine::ProcessFile(const std::string& path) {
    long long occurrences = 0;
    long long replacements = 0;
    const BatchOptions& options = batch_.Options;

    // The file is reached from the listed folder it was found under, and held (locked) from its read to
    // its rewrite.
    OpenedFile file;
    std::string contents;
    switch (OpenFileBeneath(ListedFolderOf(path), path, listedFolders_, file)) {
    case OpenOutcome::Opened:
        break;
    // A preview leaves nothing and so notes no file it could not look at.
    case OpenOutcome::LinkLeadsOutside:
        if (!preview_)
            LeaveFile(path, 0, LeftBecause::LinkOutside);
        return;
    case OpenOutcome::Busy:
        if (!preview_)
            LeaveFile(path, 0, LeftBecause::Busy);
        return;
    case OpenOutcome::Failed:
        if (!preview_ && FileExists(path))
            LeaveFile(path, 0, LeftBecause::Unreadable);
        return;
    }
    if (ReadOpenedFile(file, contents, LargestReadableFile()) != ReadResult::Ok) {
        // One that has gone since it was listed is no concern; one that is there but cannot be read
        // may have needed a change.
        if (!preview_ && FileExists(path))
            LeaveFile(path, 0, LeftBecause::Unreadable);
        return;
    }
    // What the preview showed is what it read; an apply writes only a file that is still just that.
    const FileIdentity readAs = IdentityOf(file.AtRead);
    if (applying_ && readAs != applying_->ReadAs) {
        LeaveChangedFile(path, applying_->Events);
        return;
    }
    // The pairs work on the text in the file's own encoding; a UTF-16 file's text is its UTF-8 form.
    FileText text = ReadFileText(std::move(contents), options.FileEncoding == FileEncodingMode::Recognise);
    std::string& buffer = text.Text;

    // Why the file is left as it is, when it is.
    const char* leftBecause = nullptr;
    bool proceed = true;
    const bool binary = !LooksLikeText(buffer, static_cast<BinaryTestMode>(options.BinaryTest));
    if (binary && state_.AskBinary) {
        switch (options.BinaryFiles) {
        case static_cast<int>(BinaryFilesMode::Skip):
            proceed = false;
            break;
        case static_cast<int>(BinaryFilesMode::Ask):
            // A preview asks nothing: it shows the file, and whether it is written is the user's choice.
            if (preview_)
                break;
            if (!SettleWrites())
                return;
            proceed = AskToGoOn(services_, state_, state_.AskBinary, BinaryQuestion(path),
                                "在所有二进制文件进行替换", true);
            break;
        default:
            break;
        }
        if (!proceed) {
            // Whether it holds an occurrence decides whether leaving it left part of the work undone.
            RunState counting;
            counting.AskEachReplace = false;
            std::string copy = buffer;
            long long unused = 0;
            try {
                ApplyPairs(copy, text.Kind, path, occurrences, unused, counting);
            } catch (const std::bad_alloc&) {
            }
            if (occurrences > 0)
                leftBecause = LeftBecause::Binary;
        }
    }

    bool changed = false;
    // A confirmation shows the file as it is, after everything before it is in place.
    if (proceed && state_.AskEachReplace && !services_.IsUnattended() && !SettleWrites())
        return;
    if (proceed) {
        try {
            const PairsOutcome outcome =
                ApplyPairs(buffer, text.Kind, path, occurrences, replacements, state_);
            changed = outcome.Changed;
            if (outcome.GaveUp) {
                changed = false;
                leftBecause = LeftBecause::RegexGaveUp;
            }
        } catch (const std::bad_alloc&) {
            // No room for the new contents: the file is left as it is, and says why.
            changed = false;
            leftBecause = LeftBecause::NoMemory;
        }
        if (changed && state_.StopRequested && !leftBecause)
            leftBecause = LeftBecause::Stopped;
        proceed = changed && !leftBecause;
    }

    if (preview_) {
        if (occurrences > 0)
            NotePreviewFile(path, occurrences, replacements, readAs, proceed, binary,
                            AttributesOf(file).ReadOnly);
        return;
    }

    // The backup is made while earlier files are still being written; only its question waits for them.
    // A link goes with the file to the worker that prepares it (the new contents, UTF-16 at most twice
    // the text, decide whether it is queued).
    std::optional<BackupLinkTarget> deferredBackup;
    if (proceed) {
        const bool mayDefer = commits_ && commits_->Accepts(2 * buffer.size() + 16);
        const std::optional<bool> backedUp = MakeBackup(path, file, mayDefer, deferredBackup);
        if (!backedUp)
            return;
        proceed = *backedUp;
        if (!proceed)
            leftBecause = LeftBecause::BackupFailed;
    }

    // The attributes of the file that was read, never of whatever the path leads to now.
    FileAttributes attributes;
    if (proceed) {
        attributes = AttributesOf(file);
        if (attributes.ReadOnly) {
            switch (options.ReadOnlyFiles) {
            case static_cast<int>(ReadOnlyFilesMode::Skip):
                proceed = false;
                break;
            case static_cast<int>(ReadOnlyFilesMode::Ask):
                if (state_.AskReadOnly && !SettleWrites())
                    return;
                if (state_.AskReadOnly)
                    proceed = AskToGoOn(services_, state_, state_.AskReadOnly, ReadOnlyQuestion(path),
                                        "在所有的只读文件进行替换", false);
                break;
            default:
                break;
            }
            if (!proceed)
                leftBecause = LeftBecause::ReadOnly;
        }
    }

    // Past the journal's bound a file can be rewritten only without a way back: the user is asked, and an
    // unattended run goes on and notes it in the statistics.
    RunJournal* journal = journal_;
    const char* writtenNote = nullptr;
    if (proceed && journal && !journal->Reserve(readAs.Size)) {
        journal = nullptr;
        writtenNote = kCannotBeUndone;
        if (state_.AskUndoFull && !services_.IsUnattended()) {
            if (!SettleWrites())
                return;
            proceed = AskToGoOn(services_, state_, state_.AskUndoFull, UndoFullQuestion(path),
                                "在所有文件进行替换", true);
            if (!proceed)
                leftBecause = LeftBecause::UndoFull;
        }
    }

    if (proceed) {
        // The new contents replace the file by the safe protocol, so a failed write leaves it as it
        // was; the read-only attribute needs no lifting, the new file simply gets the old attributes.
        RewriteOptions rewrite;
        rewrite.Attributes = attributes;
        if (options.SetArchiveAttribute)
            rewrite.Attributes->Archive = true;
        if (options.PreserveDateTime)
            rewrite.ModificationTime = KeptModificationTimeOf(file.AtRead.st_mtim.tv_sec);
        // The journal keeps the old contents at the moments the rewrite tells it of.
        rewrite.Watcher = journal;
        WriteNewContents(path, std::move(file), WriteFileText(std::move(text)), rewrite,
                         {path, occurrences, replacements, writtenNote ? Text(writtenNote) : std::string()},
                         std::move(deferredBackup));
        return;
    }

    if (leftBecause)
        LeaveFile(path, occurrences, leftBecause);
    else if (occurrences > 0)
        AppendStatisticsRow(
            statistics_, {path, occurrences, replacements, writtenNote ? Text(writtenNote) : std::string()});
}

BatchEngine::PairsOutcome BatchEngine::ApplyPairs(std::string& buffer, FileEncodingKind encoding,
                                                  const std::string& path, long long& occurrences,
                                                  long long& replacements, RunState& state) {
    // A UTF-16 file's text is matched in its UTF-8 form.
    const TextEncoding textEncoding =
        encoding == FileEncodingKind::CodePage ? TextEncoding::CodePage : TextEncoding::Utf8;
    PairsOutcome outcome;
    const Table& strings = batch_.Strings;
    const int pairs = GridEntryCount(strings);
    for (int row = 1; row <= pairs; ++row) {
        const std::string& find = strings.Cell(row, StringsColumn::Find);
        const std::string& replace = strings.Cell(row, StringsColumn::Replace);
        const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, kOptionLettersLength);
        if (ReadOptionLetters(letters).RegularExpression) {
            // The file's encoding decides how a pattern reads its bytes.
            RegexPairs::Entry& entry = regexPairs_.Get(
                find, replace, letters,
                textEncoding == TextEncoding::Utf8 ? RegexEncoding::Utf8 : RegexEncoding::CodePage);
            if (!entry.Pair) {
                // A pattern that cannot be used is said once, whatever encodings it meets: the entry for
                // the code page (the one checked before the run) keeps that it was said.
                RegexPairs::Entry& said = regexPairs_.Get(find, replace, letters, RegexEncoding::CodePage);
                if (entry.Problem && !entry.Reported && !said.Reported) {
                    entry.Reported = true;
                    said.Reported = true;
                    ++state.PairsUnusable;
                    if (SettleWrites())
                        services_.ShowInfo(RegexProblemMessage(DecodeCellText(find), *entry.Problem));
                }
            } else {
                const RegexPassResult result = ReplaceRegexInBuffer(buffer, *entry.Pair, path, occurrences,
                                                                    replacements, state, services_);
                outcome.Changed = outcome.Changed || result.Replaced;
                if (!result.Failure.empty()) {
                    outcome.GaveUp = true;
                    if (!entry.Reported) {
                        entry.Reported = true;
                        if (SettleWrites())
                            services_.ShowInfoAbout(
                                path, RegexGaveUpMessage(DecodeCellText(find), path, result.Failure));
                    }
                    break;
                }
            }
        } else {
            // The pair's texts are converted once for each encoding.
            const PreparedPair& pair = preparedPairs_.For(row, find, replace, letters, textEncoding);
            if (ReplaceInBuffer(buffer, pair, path, occurrences, replacements, state, services_))
                outcome.Changed = true;
        }
        services_.PumpMessages();
        if (state.StopRequested || state_.StopRequested)
            break;
    }
    return outcome;
}

void BatchEngine::LeaveFile(const std::string& path, long long occurrences, const char* because) {
    // Only what was written counts as replaced.
    const std::string note = Text(because);
    ++state_.FilesLeft;
    AppendStatisticsRow(statistics_, {path, occurrences, 0, note});
    // A failed save or a file changed meanwhile has said so in its own message already.
    if (because != LeftBecause::SaveFailed && because != ChangedMeanwhileNote())
        services_.Report(path, note);
}

void BatchEngine::MarkLeft(int statisticsRow, const char* because) {
    if (statisticsRow < 1 || statisticsRow >= statistics_.RowCount())
        return;
    statistics_.SetCell(statisticsRow, StatisticsColumn::Replacements, "0");
    statistics_.SetCell(statisticsRow, StatisticsColumn::Note, Text(because));
    ++state_.FilesLeft;
}

// In an apply every file was read first by the preview: one changed since is said to be so, whenever the
// change came.
const char* BatchEngine::ChangedMeanwhileNote() const {
    return applyingPreview_ ? kChangedSincePreviewNote : LeftBecause::ChangedMeanwhile;
}

std::string BatchEngine::ListedFolderOf(const std::string& path) const {
    std::string best;
    for (const std::string& folder : listedFolders_)
        if (folder.size() > best.size() && path.size() > folder.size() &&
            path.compare(0, folder.size(), folder) == 0)
            best = folder;
    return best.empty() ? FolderPart(path) : best;
}

void BatchEngine::ReportChangedFiles() {
    if (!commits_)
        return;
    for (const CommitQueue::Failure& changed : commits_->TakeChangedFiles()) {
        MarkLeft(changed.StatisticsRows, ChangedMeanwhileNote());
        NoteChangedSincePreview(changed.Path);
        services_.ShowInfoAbout(changed.Path, ChangedMeanwhileMessage(changed.Path));
    }
}

std::unique_ptr<CommitQueue> BatchEngine::MakeCommitQueue() {
    return std::make_unique<CommitQueue>(kCommitWorkers, [this](const std::string& path, OpenedFile& file,
                                                                BackupLinkTarget& to, LinkOutcome outcome,
                                                                int statisticsRows) {
        const CommitQueue::BackupVerdict verdict = BackupWithoutLink(path, file, to, outcome);
        if (verdict != CommitQueue::BackupVerdict::GoOn) {
            MarkLeft(statisticsRows, LeftBecause::BackupFailed);
            services_.Report(path, Text(LeftBecause::BackupFailed));
        }
        return verdict;
    });
}

void BatchEngine::WriteNewContents(const std::string& path, OpenedFile file, std::string contents,
                                   const RewriteOptions& options, const StatisticsRow& row,
                                   std::optional<BackupLinkTarget> deferredBackup) {
    if (commits_ && commits_->Accepts(contents.size())) {
        // The file's row follows at once; a failure found later keeps it and drops the rows after it.
        const int rowsWithThisFile = GridEntryCount(statistics_) + 1;
        auto failure = commits_->Submit(path, std::move(file), std::move(contents), options, rowsWithThisFile,
                                        std::move(deferredBackup));
        ReportChangedFiles();
        // After a failed earlier write this file counts among those never reached.
        if (failure) {
            ReportFailedWrite(*failure);
            return;
        }
        AppendStatisticsRow(statistics_, row);
        return;
    }
    if (deferredBackup) {
        const dev_t device = deferredBackup->FolderStatus.st_dev;
        const ino_t inode = deferredBackup->FolderStatus.st_ino;
        const std::string folderPath = deferredBackup->FolderPath;
        UniqueFd folder(::fcntl(deferredBackup->Folder.Get(), F_DUPFD_CLOEXEC, 0));
        LinkOutcome linked = LinkFileNoOverwrite(file.File.Get(), file.Folder.Get(), file.FolderPath,
                                                 file.Name, *deferredBackup, file.Backup);
        if (linked == LinkOutcome::Linked && !AcceptOwnMetadataChange(file)) {
            file.Backup = LinkedBackup();
            linked = LinkOutcome::Failed;
        }
        if (linked == LinkOutcome::Linked) {
            FlushBackupFolderLater(std::move(folder), device, inode, folderPath);
        } else {
            if (!SettleWrites())
                return;
            if (BackupWithoutLink(path, file, *deferredBackup, linked) != CommitQueue::BackupVerdict::GoOn) {
                LeaveFile(path, row.Events, LeftBecause::BackupFailed);
                return;
            }
        }
    }
    if (!SettleWrites())
        return;
    switch (RewriteOpenedFile(file, contents, options)) {
    case RewriteOutcome::Done:
        file.Backup.Keep(file.File.Get());
        AppendStatisticsRow(statistics_, row);
        break;
    case RewriteOutcome::ChangedMeanwhile:
        LeaveFile(path, row.Events, ChangedMeanwhileNote());
        NoteChangedSincePreview(path);
        services_.ShowInfoAbout(path, ChangedMeanwhileMessage(path));
        break;
    case RewriteOutcome::Failed:
        services_.ShowInfoAbout(path, SaveFailureMessage(path));
        state_.StopRequested = true;
        LeaveFile(path, row.Events, LeftBecause::SaveFailed);
        break;
    }
}

bool BatchEngine::SettleWrites() {
    // Backups made as links are flushed with their folder before anything after them goes on.
    if (const std::string folder = owedBackupPath_; !FlushOwedBackupFolder()) {
        if (commits_)
            commits_->Drain();
        services_.ShowInfoAbout(folder, SaveFailureMessage(folder));
        state_.StopRequested = true;
        return false;
    }
    if (!commits_)
        return true;
    auto failure = commits_->Drain();
    ReportChangedFiles();
    if (failure) {
        ReportFailedWrite(*failure);
        return false;
    }
    return true;
}

void BatchEngine::ReportFailedWrite(const CommitQueue::Failure& failure) {
    const std::string& path = failure.Path;
    const int statisticsRows = failure.StatisticsRows;
    // The files after the failed one were never reached, as far as anyone can see, but for those written
    // in spite of it.
    const int kept = std::max(statisticsRows, failure.RowsWritten);
    if (kept == 0)
        GridClear(statistics_);
    else if (kept < GridEntryCount(statistics_))
        statistics_.SetRowCount(kept + 1);
    // An answer stopped the run at that file, whose row says why already.
    if (failure.Stopped)
        return;
    // The failed file's row is the last one kept; it was counted as written.
    if (statisticsRows > 0 && statistics_.Cell(statisticsRows, StatisticsColumn::FileName) == path)
        MarkLeft(statisticsRows, LeftBecause::SaveFailed);
    services_.ShowInfoAbout(path, SaveFailureMessage(path));
    state_.StopRequested = true;
}
