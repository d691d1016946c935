/*
 * Starts the batch, preview, dry run and undo commands of the main window, and supplies message
 * boxes, a progress window and event pumping. A command first gives up if a run is in progress,
 * then holds a RunCommandsScope around its engine work. A close asked for meanwhile is kept in
 * closeRequestedDuringRun_: RequestCloseAfterRun and PumpMessages turn it into the engine's stop
 * flag, and the batch and preview handlers close the window once the engine has returned.
 */
#include "Main.h"

#include "MessagePump.h"
#include "Preview.h"
#include "StandardBoxes.h"
#include "Thermo.h"
#include "engine/ConsoleRunServices.h"
#include "engine/DryRun.h"
#include "engine/UndoReport.h"
#include "platform/CodePage.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <iostream>

// Keeps the commands that would change the batch or start another run away while a run is under way,
// on every way out of it.
class TSorvaneFrm::RunCommandsScope {
public:
    explicit RunCommandsScope(TSorvaneFrm& window) : window_(window) {
        window_.SetBatchCommandsEnabled(false);
    }
    // Enables the commands without looking at their earlier state, so scopes must not be nested:
    // the inner one would enable them while the outer run goes on.
    ~RunCommandsScope() { window_.SetBatchCommandsEnabled(true); }
    RunCommandsScope(const RunCommandsScope&) = delete;
    RunCommandsScope& operator=(const RunCommandsScope&) = delete;

private:
    TSorvaneFrm& window_;
};

void TSorvaneFrm::FindAndReplaceMnuClick() {
    // After a stop the main window is enabled while the run finishes its current file; a second
    // command then is refused rather than started inside the first.
    if (RunInProgress())
        return;
    {
        RunCommandsScope scope(*this);
        engine_.FindAndReplaceMnuClick();
    }
    // The flag is cleared before the close is queued, so one request gives one close. The zero
    // timer runs close() from the event loop, after this handler has returned.
    if (closeRequestedDuringRun_) {
        closeRequestedDuringRun_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TSorvaneFrm::PreviewMnuClick() {
    if (RunInProgress())
        return;
    RunPreview preview;
    {
        RunCommandsScope scope(*this);
        // False leaves before any window is shown; the scope's destructor still enables the
        // commands.
        if (!engine_.PreviewBatch(preview))
            return;
    }
    if (preview.Files.empty()) {
        ShowInfo(ToCodePage("预览: 这次运行不会修改任何文件."));
        return;
    }
    TPreviewFrm window(
        preview, [this](const PreviewFile& file) { return engine_.ChangesOf(file); }, this);
    if (window.exec() != QDialog::Accepted || closeRequestedDuringRun_)
        return;
    // Taken from the dialog's rows before the batch commands are disabled, so what is applied is
    // the selection as it was accepted.
    const std::vector<PreviewFile> ticked = window.TickedFiles();
    {
        RunCommandsScope scope(*this);
        engine_.ApplyPreview(ticked);
    }
    if (!engine_.FilesChangedSincePreview().empty())
        ShowInfo(ChangedSincePreviewText(engine_.FilesChangedSincePreview()));
    if (closeRequestedDuringRun_) {
        closeRequestedDuringRun_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TSorvaneFrm::DryRunToTerminal() {
    if (RunInProgress())
        return;
    RunCommandsScope scope(*this);
    engine_.SetExitCode(PrintDryRun(engine_, stdout, stderr));
}

void TSorvaneFrm::UndoMnuClick() {
    if (RunInProgress())
        return;
    if (AskConfirmation(boxes_, DialogParent(),
                        ToCodePage("上次运行修改过的文件将恢复为运行前的内容. 要撤销上次运行吗?"),
                        false) != Confirmation::Yes)
        return;
    UndoOutcome outcome;
    {
        // The scope ends before the report box, so the commands are enabled again while the user
        // reads it.
        RunCommandsScope scope(*this);
        outcome = UndoLastRun(UndoJournalFolder());
    }
    ShowInfo(UndoReportText(outcome));
}

void TSorvaneFrm::SetBatchCommandsEnabled(bool enabled) {
    PageControl1->setEnabled(enabled);
    for (QAction* command :
         {Clearlists1, Wizard1, ReplaceinOneFile1, OpenMnu, FindAndReplaceMnu, PreviewMnu, UndoMnu})
        command->setEnabled(enabled);
    for (QToolButton* command : {NewBtn, NewWizardBtn, SpeedButton7, OpenBtn, SpeedButton2, PreviewBtn})
        command->setEnabled(enabled);
}

void TSorvaneFrm::RequestCloseAfterRun() {
    closeRequestedDuringRun_ = true;
    engine_.State().StopRequested = true;
    // A progress window that is already cancelled is left alone, so a repeated close request does
    // not press its button twice.
    if (currentProgress_ && !currentProgress_->Cancelled())
        currentProgress_->CancelBtn2Click();
}

bool TSorvaneFrm::IsUnattended() const {
    return commandLine_.IsUnattended();
}

void TSorvaneFrm::ShowInfo(const std::string& text) {
    ShowPlainMessage(boxes_, DialogParent(), applicationTitle_, text);
}

void TSorvaneFrm::ShowInfoAbout(const std::string& subject, const std::string& text) {
    Report(subject, text);
    ShowInfo(text);
}

void TSorvaneFrm::Report(const std::string& subject, const std::string& text) {
    // Written to the error stream in an unattended run only; an empty subject is replaced by
    // DefinitionFileName.
    if (IsUnattended())
        std::cerr << ConsoleLine(subject.empty() ? DefinitionFileName : subject, text) << std::flush;
}

void TSorvaneFrm::PumpMessages() {
    PumpPendingMessages(IsUnattended());
    // A run resets its stop flag when it starts; a close asked for before that still stops it.
    if (closeRequestedDuringRun_)
        engine_.State().StopRequested = true;
}

std::unique_ptr<ProgressWindow> TSorvaneFrm::OpenProgressWindow(int options, const std::string& caption) {
    std::unique_ptr<TProgressDialog> window = TProgressDialog::CreateWithOptions(this, options, caption);
    // The caller owns the window; this pointer serves RequestCloseAfterRun and DialogParent.
    currentProgress_ = window.get();
    return window;
}

void TSorvaneFrm::SetApplicationTitle(const std::string& title) {
    applicationTitle_ = title;
    RefreshWindowTitle();
}

QWidget* TSorvaneFrm::DialogParent() {
    if (IsUnattended())
        return nullptr;
    // A visible progress window comes before the main window. With neither usable, the box gets no
    // parent rather than a disabled one.
    if (currentProgress_ && currentProgress_->isVisible())
        return currentProgress_;
    return isEnabled() ? this : nullptr;
}
