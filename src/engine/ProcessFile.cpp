#include "BatchEngine.h"

#include "FileQuestions.h"
#include "UndoReport.h"
#include "LooksLikeText.h"
#include "ModalAnswer.h"
#include "RegexReplace.h"
#include "ReplaceInBuffer.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"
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
    if (ReadWholeFileAsIs(path, buffer, LargestReadableFile(), readAs) != ReadResult::Ok) {
        // One that has gone since it was listed is no concern; one that is there but cannot be read
        // may have needed a change.
        if (!preview_ && FileExists(path))
            LeaveFile(path, 0, 0, LeftBecause::Unreadable);
        return;
    }
    if (applying_ && readAs != applying_->ReadAs) {
        LeaveChangedFile(path, applying_->Events);
        return;
    }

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
                ApplyPairs(copy, path, occurrences, unused, counting);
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
            const PairsOutcome outcome = ApplyPairs(buffer, path, occurrences, replacements, state_);
            changed = outcome.Changed;
            if (outcome.GaveUp) {
                changed = false;
                leftBecause = LeftBecause::RegexGaveUp;
            }
        } catch (const std::bad_alloc&) {
            // No room for the new contents: the file is left as it is, like one too large to read.
            changed = false;
        }
        proceed = changed && !state_.StopRequested;
        if (changed && state_.StopRequested)
            leftBecause = LeftBecause::Stopped;
    }

    if (preview_) {
        if (occurrences > 0)
            NotePreviewFile(path, occurrences, replacements, readAs, proceed, binary);
        return;
    }

    if (proceed && options.Backup != BackupMode::None && !SettleWrites())
        return;
    if (proceed) {
        proceed = MakeBackup(path);
        if (!proceed)
            leftBecause = LeftBecause::BackupFailed;
    }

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
            proceed = AskToGoOn(services_, state_, state_.AskUndoFull, UndoFullQuestion(path), "在所有文件进行替换", true);
            if (!proceed)
                leftBecause = LeftBecause::UndoFull;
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
            rewrite.ModificationTime = KeptModificationTime(path);
        rewrite.Watcher = journal;
        if (applying_)
            rewrite.Watcher = &guards_.emplace_back(readAs, journal, path);
        if (!WriteNewContents(path, std::move(buffer), rewrite, leftBecause))
            return;
    }

    if (leftBecause)
        LeaveFile(path, occurrences, replacements, leftBecause);
    else if (occurrences > 0)
        AppendStatisticsRow(statistics_,
                            {path, occurrences, replacements, writtenNote ? Text(writtenNote) : std::string()});
}

BatchEngine::PairsOutcome BatchEngine::ApplyPairs(std::string& buffer, const std::string& path,
                                                  long long& occurrences, long long& replacements,
                                                  RunState& state) {
    PairsOutcome outcome;
    const Table& strings = batch_.Strings;
    const int pairs = GridEntryCount(strings);
    for (int row = 1; row <= pairs; ++row) {
        const std::string& find = strings.Cell(row, StringsColumn::Find);
        const std::string& replace = strings.Cell(row, StringsColumn::Replace);
        const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, kOptionLettersLength);
        if (ReadOptionLetters(letters).RegularExpression) {
            // The file's encoding decides how a pattern reads its bytes; every file is code-page text here.
            RegexPairs::Entry& entry = regexPairs_.Get(find, replace, letters, RegexEncoding::CodePage);
            if (!entry.Pair) {
                if (entry.Problem && !entry.Reported) {
                    entry.Reported = true;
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
        } else if (ReplaceInBuffer(buffer, find, replace, letters, path, occurrences, replacements, state,
                                   services_)) {
            outcome.Changed = true;
        }
        services_.PumpMessages();
        if (state.StopRequested || state_.StopRequested)
            break;
    }
    return outcome;
}

void BatchEngine::LeaveFile(const std::string& path, long long occurrences, long long replacements,
                            const char* because) {
    const std::string note = Text(because);
    ++state_.FilesLeft;
    AppendStatisticsRow(statistics_, {path, occurrences, replacements, note});
    // A failed save has said so in its own message already.
    if (because != LeftBecause::SaveFailed)
        services_.Report(path, note);
}

bool BatchEngine::WriteNewContents(const std::string& path, std::string contents,
                                   const RewriteOptions& options, const char*& leftBecause) {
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
        services_.ShowInfoAbout(path, SaveFailureMessage(path));
        state_.StopRequested = true;
        leftBecause = LeftBecause::SaveFailed;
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
    // The failed file's row is the last one kept; it was counted as written.
    if (statisticsRows > 0 && statistics_.Cell(statisticsRows, StatisticsColumn::FileName) == path) {
        statistics_.SetCell(statisticsRows, StatisticsColumn::Note, Text(LeftBecause::SaveFailed));
        ++state_.FilesLeft;
    }
    // A file of an applied preview that someone changed at the last moment was not written over.
    for (const ApplyGuard& guard : guards_)
        if (guard.Refused() && guard.Path() == path) {
            if (statisticsRows > 0 && statistics_.Cell(statisticsRows, StatisticsColumn::FileName) == path)
                statistics_.SetCell(statisticsRows, StatisticsColumn::Note, Text("预览后已被修改"));
            changedSincePreview_.push_back(path);
            services_.ShowInfoAbout(path, ChangedSincePreviewText({path}) + Text("\n\n批处理被停止."));
            state_.StopRequested = true;
            return;
        }
    services_.ShowInfoAbout(path, SaveFailureMessage(path));
    state_.StopRequested = true;
}
