#include "Main.h"

#include "Pictures.h"
#include "QtFileHistoryMenu.h"
#include "batch/FileHistory.h"

#include <QMenu>

namespace {

// The recent files go in after "另存为", before the separator above "退出".
constexpr int kHistoryMenuPosition = 4;
// The recent files' picture in the designed image list; here the Open picture.
constexpr int kRecentFilePicture = 35;

QIcon HistoryPicture(int index) {
    return index == kRecentFilePicture ? PictureIcon(Picture::Open) : QIcon();
}

} // namespace

void TSorvaneFrm::CreateHistory() {
    History = std::make_unique<TFileHistory>();
    if (!History->ReadOutcome().Ok())
        ShowErrorMessage(History->ReadOutcome().Error);
    History->ItemImageIndex = kRecentFilePicture;
    historyMenu_ = std::make_unique<QtFileHistoryMenu>(FileMnu, HistoryPicture);
    History->AttachToMenu(*historyMenu_, kHistoryMenuPosition,
                          [this](const std::string& itemName) { HistoryClick(itemName); });
}

void TSorvaneFrm::HistoryClick(const std::string& itemName) {
    OpenDefinitionFile(History->FileOfItem(itemName));
}

void TSorvaneFrm::WriteHistory() {
    // Nobody is there to close a box after an unattended run.
    if (const StoreOutcome written = History->WriteToStore(); !written.Ok() && !IsUnattended())
        ShowErrorMessage(written.Error);
}
