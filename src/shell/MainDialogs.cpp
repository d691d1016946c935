// The main window's side of its dialogs: making them once, the eight Add and Edit commands of the
// four lists, and the run's questions and windows.
#include "Main.h"

#include "BatchGrid.h"
#include "Continue.h"
#include "EditDirs.h"
#include "EditFileTypes.h"
#include "EditStrings.h"
#include "EntryEditing.h"
#include "FileList.h"
#include "ReplaceConfirm.h"
#include "Statistics.h"

#include <QCheckBox>

#include <optional>

namespace {

// A dialog owned by the main window is disabled with it while a progress window is open; a run's
// question must still take its answer.
template <class Dialog> Dialog& Usable(Dialog* dialog) {
    dialog->setEnabled(true);
    return *dialog;
}

} // namespace

void TSorvaneFrm::CreateDialogs() {
    EditDirsFrm = new TEditDirsFrm(boxes_, this);
    EditFileTypeFrm = new TEditFileTypeFrm(boxes_, this);
    EditStringsFrm = new TEditStringsFrm(boxes_, this);
    FileListFrm = new TFileListFrm(engine_.FileList(), this);
    ReplaceConfirmFrm = new TReplaceConfirmFrm(this);
    StatisticsFrm = new TStatisticsFrm(engine_.Statistics(), this);
    // The "不再显示这个对话框" boxes switch the options through the options page, which marks the batch.
    connect(FileListFrm, &TFileListFrm::ShowFileListOptionChanged, this,
            [this](bool show) { ShowFileListChk->setChecked(show); });
    connect(StatisticsFrm, &TStatisticsFrm::ShowFinalStatsOptionChanged, this,
            [this](bool show) { ShowFinalStatsChk->setChecked(show); });
}

void TSorvaneFrm::ShowAddedEntry(BatchGrid* grid, std::optional<int> row) {
    if (!row)
        return;
    grid->SetCurrentTableRow(*row);
    SetModified(true);
}

void TSorvaneFrm::AddDirBtnClick() {
    ShowAddedEntry(DirsGrd, AddFolderEntry(*EditDirsFrm, batch_.Directories));
}

void TSorvaneFrm::EditDirBtnClick() {
    if (EditFolderEntry(*EditDirsFrm, batch_.Directories, DirsGrd->CurrentTableRow()))
        SetModified(true);
}

void TSorvaneFrm::AddTypeBtnClick() {
    ShowAddedEntry(FileTypesGrd, AddMaskEntry(*EditFileTypeFrm, batch_.FileTypes));
}

void TSorvaneFrm::EditTypeBtnClick() {
    if (EditMaskEntry(*EditFileTypeFrm, batch_.FileTypes, FileTypesGrd->CurrentTableRow()))
        SetModified(true);
}

void TSorvaneFrm::AddExclFileBtnClick() {
    ShowAddedEntry(ExclFileTypesGrd, AddMaskEntry(*EditFileTypeFrm, batch_.ExcludeFileTypes));
}

void TSorvaneFrm::EditExclFileBtnClick() {
    if (EditMaskEntry(*EditFileTypeFrm, batch_.ExcludeFileTypes, ExclFileTypesGrd->CurrentTableRow()))
        SetModified(true);
}

void TSorvaneFrm::AddStringsBtnClick() {
    ShowAddedEntry(StringsGrd, AddStringPair(*EditStringsFrm, batch_.Strings));
}

void TSorvaneFrm::EditStringsBtnClick() {
    if (EditStringPair(*EditStringsFrm, batch_.Strings, StringsGrd->CurrentTableRow()))
        SetModified(true);
}

int TSorvaneFrm::ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                                    const std::string& replaceText, const std::string& fileName) {
    return Usable(ReplaceConfirmFrm).ConfirmReplacement(context, offset, length, replaceText, fileName);
}

int TSorvaneFrm::AskContinue(const std::string& question, const std::string& yesCaption,
                             const std::string& yesToAllCaption, const std::string& noCaption,
                             const std::string& cancelCaption) {
    return ::AskContinue(DialogParent(), question, yesCaption, yesToAllCaption, noCaption, cancelCaption);
}

bool TSorvaneFrm::ReviewFileList(bool collectionStopped) {
    return Usable(FileListFrm).ReviewFileList(collectionStopped);
}

void TSorvaneFrm::ShowStatistics() {
    Usable(StatisticsFrm).ShowStatistics();
}
