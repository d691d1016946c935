#include "BatchEngine.h"

#include "FileText.h"
#include "platform/CodePage.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"

#include <new>

namespace {

// The byte order mark before a UTF-16 file's text.
constexpr std::size_t kUtf16MarkBytes = 2;

// Clears a flag and a pointer on every way out of the scope.
template <typename T> class Setting {
public:
    Setting(T& place, T value) : place_(place), old_(place) { place_ = value; }
    ~Setting() { place_ = old_; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    T& place_;
    T old_;
};

} // namespace

bool BatchEngine::PreviewBatch(RunPreview& preview) {
    if (runInProgress_)
        return false;
    Setting<bool> inProgress(runInProgress_, true);
    preview = RunPreview();
    // The preview window is the review of the files: the file list is not shown first.
    if (!CollectFiles(false) || !HasStringPairs())
        return false;
    preview.FilesCollected = GridEntryCount(fileList_);
    state_.Reset(false);
    NoteListedFolders();
    Setting<RunPreview*> previewing(preview_, &preview);
    ProcessFileList(ToCodePage("正在预览..."), nullptr);
    preview.Stopped = state_.StopRequested;
    return true;
}

void BatchEngine::NotePreviewFile(const std::string& path, long long occurrences, long long replacements,
                                  const FileIdentity& readAs, bool changed, bool binary, bool readOnly) {
    PreviewFile file;
    file.Path = path;
    file.Events = occurrences;
    file.Replacements = replacements;
    file.ReadAs = readAs;
    file.Writable = changed;
    if (binary)
        file.Note = ToCodePage("二进制文件");
    if (changed)
        if (readOnly) {
            switch (batch_.Options.ReadOnlyFiles) {
            case static_cast<int>(ReadOnlyFilesMode::Skip):
                file.Writable = false;
                file.Note = ToCodePage("只读文件, 不会修改");
                break;
            default:
                file.Note = ToCodePage("只读文件");
                break;
            }
        }
    preview_->Files.push_back(std::move(file));
}

void BatchEngine::ApplyPreview(const std::vector<PreviewFile>& files) {
    if (runInProgress_)
        return;
    Setting<bool> inProgress(runInProgress_, true);
    Setting<bool> applyingPreview(applyingPreview_, true);
    changedSincePreview_.clear();
    state_.Reset(false);
    if (!PrepareToWrite())
        return;
    NoteListedFolders();
    // Ticking a file was the answer to the questions the run would have asked about it.
    state_.AskBinary = false;
    state_.AskReadOnly = false;
    GridClear(statistics_);
    std::vector<PreviewFile> writable;
    for (const PreviewFile& file : files)
        if (file.Writable)
            writable.push_back(file);
    commits_ = MakeCommitQueue();
    ProcessFileList(ToCodePage("正在替换..."), &writable);
    services_.GoToStep(10);
    if (!services_.IsUnattended() && batch_.Options.ShowFinalStats)
        services_.ShowStatistics();
}

void BatchEngine::NoteChangedSincePreview(const std::string& path) {
    if (applyingPreview_)
        changedSincePreview_.push_back(path);
}

void BatchEngine::LeaveChangedFile(const std::string& path, long long events) {
    changedSincePreview_.push_back(path);
    ++state_.FilesLeft;
    AppendStatisticsRow(statistics_, {path, events, 0, ToCodePage(kChangedSincePreviewNote)});
}

std::optional<FileChanges> BatchEngine::ChangesOf(const PreviewFile& file) {
    std::string contents;
    OpenedFile opened;
    // Reached as the preview reached it; a file another copy of the program is working on is not shown.
    if (OpenFileBeneath(ListedFolderOf(file.Path), file.Path, listedFolders_, opened, 0) !=
            OpenOutcome::Opened ||
        ReadOpenedFile(opened, contents) != ReadResult::Ok || IdentityOf(opened.AtRead) != file.ReadAs)
        return std::nullopt;
    // The contents the run itself would write, made by the run's own code from the file's text; the
    // changes, which also say where each replacement went, are checked against them.
    FileText text = ReadFileText(contents, batch_.Options.FileEncoding == FileEncodingMode::Recognise);
    // A UTF-16 file is matched in its UTF-8 form: the places of its changes are found in that text.
    const bool utf16 =
        text.Kind == FileEncodingKind::Utf16LittleEndian || text.Kind == FileEncodingKind::Utf16BigEndian;
    RunState state;
    state.Reset(false);
    ReplacementTrace trace;
    state.Trace = &trace;
    long long occurrences = 0, replacements = 0;
    FileChanges changes;
    try {
        const std::string oldText = utf16 ? text.Text : std::string();
        ApplyPairs(text.Text, text.Kind, file.Path, occurrences, replacements, state);
        changes.Changes = TracedChanges(trace);
        if (utf16)
            changes.Changes = InUtf16Bytes(changes.Changes, oldText, text.Text, kUtf16MarkBytes);
        changes.New = WriteFileText(std::move(text));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    changes.Old = std::move(contents);
    changes.Replacements = replacements;
    // What cannot be followed replacement by replacement is shown as one stretch from the first byte
    // that differs to the last.
    if (!ChangesHold(changes))
        changes = ChangesBetween(std::move(changes.Old), std::move(changes.New), replacements);
    return changes;
}
