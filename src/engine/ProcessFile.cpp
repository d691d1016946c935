#include "BatchEngine.h"

#include "LooksLikeText.h"
#include "ModalAnswer.h"
#include "ReplaceInBuffer.h"
#include "common/AsciiCase.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "common/TextProcedures.h"
#include "common/TrimBlanks.h"
#include "platform/CodePage.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"

#include <new>
#include <unistd.h>

namespace {

constexpr std::size_t kOptionLettersLength = 255;

const std::string Q = "\"";

std::string Text(const char* utf8) {
    return ToCodePage(utf8);
}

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

std::string BinaryQuestion(const std::string& path) {
    return Text("文件 ") + Q + path + Q + Text(" 看起来并不像个纯文本文件.") + Text("修改二进制文件会导致不可预测的结果.\n\n") +
           Text("您真的要替换这个文件中的字符串吗?");
}

std::string BackupFailedQuestion(const std::string& path, const char* copiedTo, const std::string& target) {
    return Text("备份失败!\n\n文件 ") + Q + path + Q + Text(copiedTo) + Q + target + Q + ". " +
           Text("如果文件中的更改不是所要求的 ") + Text("那就很难以恢复到以前的状态.\n\n") + Text("您真的要替换这个文件中的字符串吗?");
}

std::string ReadOnlyQuestion(const std::string& path) {
    return Text("文件 ") + Q + path + Q + Text(" 不能打开来写入. 文件可能被 ") + Text("标为只读, 或您没有足够的网络权限.\n\n") +
           Text("您真的要替换这个文件中的字符串吗?");
}

std::string UndoFullQuestion(const std::string& path) {
    return Text("撤销记录已满: 文件 ") + Q + path + Q + Text(" 的原来内容不能再记入撤销记录, ") +
           Text("修改后将不能用 \"撤销上次运行\" 恢复.\n\n") + Text("您真的要替换这个文件中的字符串吗?");
}

std::string SaveFailureMessage(const std::string& path) {
    return Text("发生意外错误, 在保存文件 ") + Q + path + Q + Text(". 请从备份中恢复 ") + Text("该文件.\n\n") + Text("批处理被停止.");
}

// Puts one of the four-answer questions and applies the common answers: false when the file is to be
// left alone. Yes to all clears the ask flag; cancel also stops the run.
bool AskToGoOn(RunServices& services, RunState& state, bool& askFlag, const std::string& question,
               const char* yesToAllCaption, bool pumpAfter) {
    const int answer = services.AskContinue(question, Text("在这个文件进行替换"), Text(yesToAllCaption),
                                            Text("跳过这个文件"), Text("全部取消"));
    if (pumpAfter)
        services.PumpMessages();
    switch (answer) {
    case AnswerYes:
        return true;
    case AnswerYesToAll:
        askFlag = false;
        return true;
    case AnswerNo:
        return false;
    default:
        state.StopRequested = true;
        return false;
    }
}

// A prefix or suffix that holds a separator would put the copy into another folder: such a name
// cannot be built, and the backup counts as failed.
bool HoldsSeparator(const std::string& text) {
    return text.find(kPathSeparator) != std::string::npos;
}

} // namespace

void BatchEngine::ProcessFile(const std::string& path) {
    long long occurrences = 0;
    long long replacements = 0;
    const BatchOptions& options = batch_.Options;

    // An interrupted earlier run may have left a file half-written in place under its journal: it is put
    // back before the file is read, and stray temporary files go, here and where a link leads. A preview
    // leaves them: it writes nothing.
    if (!preview_) {
        CleanFolderOnce(FolderPart(path));
        if (const std::string target = LinkTargetFolder(path); !target.empty())
            CleanFolderOnce(target);
    }

    std::string buffer;
    FileIdentity readAs;
    if (ReadWholeFileAsIs(path, buffer, LargestReadableFile(), readAs) != ReadResult::Ok)
        return;
    if (applying_ && readAs != applying_->ReadAs) {
        LeaveChangedFile(path, applying_->Events);
        return;
    }

    bool proceed = true;
    const bool binary = !LooksLikeText(buffer);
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
            proceed = AskToGoOn(services_, state_, state_.AskBinary, BinaryQuestion(path), "在所有二进制文件进行替换", true);
            break;
        default:
            break;
        }
    }

    bool changed = false;
    // A confirmation shows the file as it is, after everything before it is in place.
    if (proceed && state_.AskEachReplace && !services_.IsUnattended() && !SettleWrites())
        return;
    if (proceed) {
        try {
            const Table& strings = batch_.Strings;
            const int pairs = GridEntryCount(strings);
            for (int row = 1; row <= pairs; ++row) {
                const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, kOptionLettersLength);
                if (ReplaceInBuffer(buffer, strings.Cell(row, StringsColumn::Find),
                                    strings.Cell(row, StringsColumn::Replace), letters, path, occurrences,
                                    replacements, state_, services_))
                    changed = true;
                services_.PumpMessages();
                if (state_.StopRequested)
                    break;
            }
        } catch (const std::bad_alloc&) {
            // No room for the new contents: the file is left as it is, like one too large to read.
            changed = false;
        }
        proceed = changed && !state_.StopRequested;
    }

    if (preview_) {
        if (occurrences > 0)
            NotePreviewFile(path, occurrences, replacements, readAs, proceed, binary);
        return;
    }

    if (proceed && options.Backup != BackupMode::None && !SettleWrites())
        return;
    if (proceed)
        proceed = MakeBackup(path);

    std::optional<FileAttributes> attributes;
    if (proceed) {
        attributes = GetFileAttributes(path);
        if (attributes && attributes->ReadOnly) {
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
        }
    }

    // Past the journal's bound a file can be rewritten only without a way back: the user is asked, and an
    // unattended run goes on and notes it in the statistics.
    RunJournal* journal = journal_;
    std::string note;
    if (proceed && journal && !journal->Reserve(readAs.Size)) {
        journal = nullptr;
        note = Text("超过撤销记录的限度, 不能撤销");
        if (state_.AskUndoFull && !services_.IsUnattended()) {
            if (!SettleWrites())
                return;
            proceed = AskToGoOn(services_, state_, state_.AskUndoFull, UndoFullQuestion(path), "在所有文件进行替换", true);
        }
    }

    if (proceed) {
        // The new contents replace the file by the safe protocol, so a failed write leaves it as it
        // was; the read-only attribute needs no lifting, the new file simply gets the old attributes.
        RewriteOptions rewrite;
        if (attributes) {
            rewrite.Attributes = *attributes;
            if (options.SetArchiveAttribute)
                rewrite.Attributes->Archive = true;
        }
        if (options.PreserveDateTime)
            if (const auto dosTime = GetDosDateTime(path))
                rewrite.ModificationTime = DosDateTimeToTime(*dosTime);
        rewrite.Watcher = journal;
        if (applying_)
            rewrite.Watcher = &guards_.emplace_back(readAs, journal);
        if (!WriteNewContents(path, std::move(buffer), rewrite))
            return;
    }

    if (occurrences > 0)
        AppendStatisticsRow(statistics_, {path, occurrences, replacements, proceed ? note : std::string()});
}

bool BatchEngine::WriteNewContents(const std::string& path, std::string contents, const RewriteOptions& options) {
    if (commits_ && commits_->Accepts(contents.size())) {
        // The file's row follows at once; a failure found later keeps it and drops the rows after it.
        const int rowsWithThisFile = GridEntryCount(statistics_) + 1;
        if (auto failure = commits_->Submit(path, std::move(contents), options, rowsWithThisFile)) {
            ReportFailedWrite(failure->Path, failure->StatisticsRows);
            return false;
        }
        return true;
    }
    if (!SettleWrites())
        return false;
    if (!RewriteFileSafely(path, contents, options)) {
        services_.ShowInfo(SaveFailureMessage(path));
        state_.StopRequested = true;
    }
    return true;
}

bool BatchEngine::SettleWrites() {
    if (!commits_)
        return true;
    if (auto failure = commits_->Drain()) {
        ReportFailedWrite(failure->Path, failure->StatisticsRows);
        return false;
    }
    return true;
}

void BatchEngine::ReportFailedWrite(const std::string& path, int statisticsRows) {
    // The files after the failed one were never reached, as far as anyone can see.
    if (statisticsRows == 0)
        GridClear(statistics_);
    else if (statisticsRows < GridEntryCount(statistics_))
        statistics_.SetRowCount(statisticsRows + 1);
    services_.ShowInfo(SaveFailureMessage(path));
    state_.StopRequested = true;
}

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
        for (int number = 1; FolderExists(chosen) && !state_.BackupFoldersMade.count(AsciiUpperCase(chosen));
             ++number) {
            // Backup folders of earlier runs are passed over, but not the leftovers of a copy cut short.
            CleanFolderOnce(WithTrailingSeparator(chosen));
            chosen = base + ZeroPad(number, 3);
        }
        CreateFolderWithParents(chosen);
        state_.BackupFoldersMade.insert(AsciiUpperCase(chosen));
        CleanFolderOnce(WithTrailingSeparator(chosen));
        target = chosen;
        copiedTo = " 不能被复制到文件夹 ";
        copied = CopyFileNoOverwrite(path, WithTrailingSeparator(chosen) + name);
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
        copied = !HoldsSeparator(prefix) && !HoldsSeparator(suffix) && CopyFileNoOverwrite(path, chosen);
        break;
    }
    }

    if (copied || !state_.AskBackupFailure)
        return true;
    return AskToGoOn(services_, state_, state_.AskBackupFailure, BackupFailedQuestion(path, copiedTo, target),
                     "在所有文件进行替换", true);
}
