#include "BatchEngine.h"

#include "ExitCodes.h"
#include "FileCollection.h"
#include "FolderSearch.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"
#include "batch/SubfolderDepth.h"
#include "common/PathProcedures.h"
#include "common/FullPaths.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <unistd.h>

namespace {

constexpr int kFileMessageLength = 32;
// Reading folders, too, mostly waits on the file system.
constexpr unsigned kFolderReaders = 8;

namespace Page {
constexpr int Folders = 0, FileTypes = 1, Strings = 2;
}

// Clears a flag on every way out of the scope, errors included.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Closes a progress window on every way out, so the main window is never left disabled.
class ProgressScope {
public:
    explicit ProgressScope(std::unique_ptr<ProgressWindow> window) : window_(std::move(window)) {}
    ~ProgressScope() {
        if (window_)
            window_->Finish();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    ProgressWindow* get() const { return window_.get(); }
    void Finish() {
        if (window_)
            window_->Finish();
        window_.reset();
    }

private:
    std::unique_ptr<ProgressWindow> window_;
};

std::uint32_t CurrentUser() {
    return static_cast<std::uint32_t>(::geteuid());
}

int DepthLimitOf(const std::string& depthText) {
    switch (SubfolderDepthFromText(depthText)) {
    case SubfolderDepth::FirstLevel:
        return DepthLimit::FirstLevel;
    case SubfolderDepth::All:
        return DepthLimit::Unlimited;
    case SubfolderDepth::None:
        break;
    }
    return DepthLimit::FolderAlone;
}

// The folders of the table, as a message's subject.
std::string FolderList(const Table& folders) {
    std::string list;
    for (int row = 1; row < folders.RowCount(); ++row) {
        const std::string& folder = folders.Cell(row, DirsColumn::Path);
        if (folder.empty())
            continue;
        list += (list.empty() ? "" : ", ") + folder;
    }
    return list;
}

// The message after a collection that had to pass files over: how many, and the first few with why.
std::string PassedOverMessage(const std::vector<StatisticsRow>& rows) {
    constexpr std::size_t kNamed = 5;
    std::string text = ToCodePage("有 ") + std::to_string(rows.size()) + ToCodePage(" 个文件未被处理:\n");
    for (std::size_t k = 0; k < rows.size() && k < kNamed; ++k)
        text += "\n\"" + rows[k].FileName + "\" " + rows[k].Note;
    if (rows.size() > kNamed)
        text += "\n...";
    text += ToCodePage("\n\n它们也列在最终的统计中.");
    return text;
}

} // namespace

BatchEngine::BatchEngine(BatchDefinition& batch, RunServices& services)
    : batch_(batch), services_(services), fileList_(MakeFileListTable()), statistics_(MakeStatisticsTable()) {
}

void BatchEngine::FindAndReplaceMnuClick() {
    // A second command while the first is still finishing after a stop is refused.
    if (runInProgress_)
        return;
    FlagScope inProgress(runInProgress_);
    const bool showList = !services_.IsUnattended() && batch_.Options.ShowFileList;
    if (CollectFiles(showList))
        RunBatch();
    services_.HideWizard();
}

bool BatchEngine::CollectFiles(bool showList) {
    GridClear(fileList_);

    if (GridIsEmpty(batch_.Directories)) {
        services_.ShowPage(Page::Folders);
        FailCheck(ToCodePage("没有指定要搜索文件夹. 要搜索文件究竟位于何处, 必需指定至少一个文件夹."));
        return false;
    }
    if (GridIsEmpty(batch_.FileTypes)) {
        services_.ShowPage(Page::FileTypes);
        FailCheck(ToCodePage("没有指定文件类型. 要搜索/替换字符串, 必需指定至少一种文件类型."));
        return false;
    }

    ProgressScope progress(services_.IsUnattended()
                               ? nullptr
                               : services_.OpenProgressWindow(ProgressOption::TextInsteadOfGauge,
                                                              ToCodePage("正在搜索文件...")));
    // Folder paths and masks are used whole: a cut one would name another folder or other files.
    std::vector<std::string> masks;
    for (const Table* table : {&batch_.FileTypes, &batch_.ExcludeFileTypes})
        for (int row = 1; row < table->RowCount(); ++row)
            masks.push_back(table->Cell(row, MaskColumn::Mask));
    std::vector<std::string> exclusionMasks;
    for (int row = 1; row < batch_.ExcludeFileTypes.RowCount(); ++row)
        exclusionMasks.push_back(batch_.ExcludeFileTypes.Cell(row, MaskColumn::Mask));
    WalkFilter filter(exclusionMasks, batch_.Options.UseIgnoreFiles);
    FolderListings listings(std::move(masks), kFolderReaders, filter.FolderMasks());
    const Table& folders = batch_.Directories;
    WalkRules rules;
    rules.User = CurrentUser();
    for (int row = 1; row < folders.RowCount(); ++row)
        if (const std::string canonical = CanonicalFolderPath(folders.Cell(row, DirsColumn::Path)); !canonical.empty())
            rules.ListedFolders.push_back(WithTrailingSeparator(canonical));
    FileCollection included;
    FileCollection excluded;
    PassedOverFiles passedOver;
    PassedOverFiles passedOverButExcluded;
    bool stopped = false;
    for (int row = 1; row < folders.RowCount() && !stopped; ++row) {
        const int depthLimit = DepthLimitOf(folders.Cell(row, DirsColumn::Depth));
        const std::string folder = WithTrailingSeparator(folders.Cell(row, DirsColumn::Path));
        if (!FitsSystemPathLimit(folder)) {
            passedOver.emplace(WithoutTrailingSeparator(folder), ToCodePage("未搜索: 文件夹路径超过系统允许的长度"));
            continue;
        }
        for (int mask = 1; mask < batch_.FileTypes.RowCount() && !stopped; ++mask)
            stopped = SearchFolder(folder, batch_.FileTypes.Cell(mask, MaskColumn::Mask), included, depthLimit,
                                   progress.get(), listings, rules, passedOver, &filter);
        if (stopped)
            break;
        for (int mask = 1; mask < batch_.ExcludeFileTypes.RowCount() && !stopped; ++mask)
            stopped = SearchFolder(folder, batch_.ExcludeFileTypes.Cell(mask, MaskColumn::Mask), excluded, depthLimit,
                                   progress.get(), listings, rules, passedOverButExcluded, &filter);
    }
    progress.Finish();

    included.RemoveAll(excluded);
    // A file the user left out is not reported as passed over.
    passedOver_.clear();
    for (const auto& [path, reason] : passedOver)
        if (!passedOverButExcluded.count(path))
            passedOver_.push_back({path, 0, 0, reason});
    if (!passedOver_.empty() && !services_.IsUnattended())
        services_.ShowInfo(PassedOverMessage(passedOver_));
    for (const StatisticsRow& row : passedOver_)
        services_.Report(row.FileName, row.Note);
    if (included.Empty()) {
        services_.ShowInfoAbout(FolderList(folders), ToCodePage("没有找到文件."));
        // Nothing was run, which a script must not take for a run that found nothing to change.
        if (services_.IsUnattended())
            exitCode_ = ExitCode::NotRun;
        return false;
    }

    fileList_.SetDataRows(included.Rows());
    services_.GoToStep(8);

    // After a stop the review only lets the user cancel; no run follows a stopped collection in any case.
    const bool result = (showList ? services_.ReviewFileList(stopped) : true) && !stopped;
    services_.PumpMessages();
    return result;
}

void BatchEngine::FailCheck(const std::string& message) {
    if (services_.IsUnattended()) {
        exitCode_ = ExitCode::NotRun;
        services_.Report(std::string(), message);
    } else {
        services_.ShowInfo(message);
    }
}

void BatchEngine::ReportUnusablePatterns() {
    const Table& strings = batch_.Strings;
    for (int row = 1; row <= GridEntryCount(strings); ++row) {
        const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, 255);
        if (!ReadOptionLetters(letters).RegularExpression)
            continue;
        const std::string& find = strings.Cell(row, StringsColumn::Find);
        RegexPairs::Entry& entry = regexPairs_.Get(find, strings.Cell(row, StringsColumn::Replace), letters,
                                                   RegexEncoding::CodePage);
        if (entry.Problem && !entry.Reported) {
            entry.Reported = true;
            ++state_.PairsUnusable;
            services_.ShowInfo(RegexProblemMessage(DecodeCellText(find), *entry.Problem));
        }
    }
}

bool BatchEngine::PrepareToWrite() {
    // Without a record of its rewrites that only this user can change, nothing may be rewritten.
    if (std::string recordFolder; !RewriteRecordUsable(recordFolder)) {
        services_.ShowInfoAbout(recordFolder, ToCodePage("不能在文件夹 \"") + recordFolder +
                                                  ToCodePage("\" 中保存改写记录 (它必须属于当前用户, 且不能被其他用户修改). 没有修改任何文件."));
        if (services_.IsUnattended())
            exitCode_ = ExitCode::NotRun;
        return false;
    }
    for (const InterruptedWrite& kept : CleanUpInterruptedRewrites())
        services_.ShowInfoAbout(kept.File, ToCodePage("文件 \"") + kept.File +
                                               ToCodePage("\" 的一次写入曾被中断, 之后它又被修改过, 所以保持现状. 写入前的内容保存在 \"") +
                                               kept.OldContentsKeptAs + ToCodePage("\"."));
    return true;
}

void BatchEngine::NoteListedFolders() {
    listedFolders_.clear();
    for (int row = 1; row < batch_.Directories.RowCount(); ++row)
        listedFolders_.push_back(WithTrailingSeparator(batch_.Directories.Cell(row, DirsColumn::Path)));
}

void BatchEngine::RunBatch() {
    if (!HasStringPairs())
        return;

    state_.Reset(batch_.Options.PromptEachReplace);
    if (!PrepareToWrite())
        return;
    NoteListedFolders();
    regexPairs_.Clear();
    GridClear(statistics_);
    ReportUnusablePatterns();
    // What the collection had to pass over heads the statistics: the run leaves those files as they are.
    for (const StatisticsRow& row : passedOver_)
        AppendStatisticsRow(statistics_, row);
    state_.FilesLeft += static_cast<int>(passedOver_.size());
    commits_ = MakeCommitQueue();
    ProcessFileList(ToCodePage("正在替换..."), nullptr);

    services_.GoToStep(10);
    if (!services_.IsUnattended() && batch_.Options.ShowFinalStats)
        services_.ShowStatistics();
}

bool BatchEngine::HasStringPairs() {
    if (GridEntryCount(batch_.Strings) > 0)
        return true;
    services_.ShowPage(Page::Strings);
    FailCheck(ToCodePage("没有指定 \"查找/替换\\ 字符串. 至少必须指定一对字符串."));
    return false;
}

void BatchEngine::ProcessFileList(const std::string& caption, const std::vector<PreviewFile>* applying) {
    const bool unattended = services_.IsUnattended();
    ProgressScope progress(
        unattended ? nullptr : services_.OpenProgressWindow(ProgressOption::TextInsteadOfGauge, caption));
    const std::string savedTitle = unattended ? services_.ApplicationTitle() : std::string();
    if (journal_ && commits_)
        journal_->StartRun();

    const int count = applying ? static_cast<int>(applying->size()) : GridEntryCount(fileList_);
    for (int row = 1; row <= count; ++row) {
        // Copied: the file list window may not change it now, but the path must outlive any view update.
        const std::string path = applying ? (*applying)[static_cast<std::size_t>(row - 1)].Path
                                          : fileList_.Cell(row, FileListColumn::Path);
        if (progress.get()) {
            progress.get()->SetMessage(ShortenPathForDisplay(path, kFileMessageLength));
        } else {
            services_.SetApplicationTitle("ZNX [" + std::to_string(row) + "/" + std::to_string(count) + "]");
            services_.PumpMessages();
        }
        applying_ = applying ? &(*applying)[static_cast<std::size_t>(row - 1)] : nullptr;
        ++state_.FilesSearched;
        ProcessFile(path);
        applying_ = nullptr;
        if (progress.get() && progress.get()->Cancelled())
            state_.StopRequested = true;
        if (commits_ && !state_.StopRequested) {
            auto failure = commits_->FinishReady();
            ReportChangedFiles();
            if (failure)
                ReportFailedWrite(*failure);
        }
        if (state_.StopRequested)
            break;
    }
    SettleWrites();
    commits_.reset();
    const int notKept = journal_ ? journal_->FilesNotKept() : 0;
    if (journal_)
        journal_->FinishRun();
    // A run that left a file needing a change, could not use a pair, or stopped, has not done what it
    // was asked to.
    if (unattended && !preview_ && exitCode_ == ExitCode::Done &&
        (state_.FilesLeft > 0 || state_.PairsUnusable > 0 || state_.StopRequested))
        exitCode_ = ExitCode::FilesLeft;

    if (unattended)
        services_.SetApplicationTitle(savedTitle);
    progress.Finish();
    // The run went on past the journal's bound: what it wrote from there on cannot be undone.
    if (notKept > 0 && !unattended)
        services_.ShowInfo(ToCodePage("这次运行有 ") + std::to_string(notKept) +
                           ToCodePage(" 个文件没有记入撤销记录 (超过了撤销记录的限度, 或记录无法写入). "
                                      "撤销上次运行时, 这些文件不会恢复."));
}
