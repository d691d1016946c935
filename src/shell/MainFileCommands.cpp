#include "Main.h"

#include "ApplicationTitle.h"
#include "FileDialogs.h"
#include "StandardBoxes.h"
#include "batch/DefinitionFile.h"
#include "batch/FileHistory.h"
#include "common/PathConventions.h"
#include "common/TextProcedures.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/ProgramVersion.h"

#include <QFileInfo>

namespace {

constexpr int kFoldersPage = 0;

QString Shown(const std::string& codePageText) {
    return QString::fromStdString(ToUtf8(codePageText));
}

// Sets a flag for the length of a scope, also when the scope is left by an error.
class LoadingScope {
public:
    explicit LoadingScope(bool& loading) : loading_(loading) { loading_ = true; }
    ~LoadingScope() { loading_ = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& loading_;
};

} // namespace

std::string TSorvaneFrm::DefaultDefinitionsFolder() const {
    return AppDataFolder() + "Harrowick" + kPathSeparator + RemoveSpaces(kApplicationTitle) +
           MajorVersionText();
}

// The folder is never created here: the dialogs start in it only when the user made it.
QString TSorvaneFrm::DialogsStartFolder() const {
    const std::string definitions = DefaultDefinitionsFolder();
    return Shown(FolderExists(definitions) ? definitions : DesktopOrHomeFolder());
}

bool TSorvaneFrm::QuerySaveChanges() {
    if (!Modified)
        return true;
    switch (AskConfirmation(boxes_, DialogParent(),
                            ToCodePage("该设置已被修改但尚未保存.\n\n您要立即保存吗?"), true)) {
    case Confirmation::Yes:
        SaveMnuClick();
        return !Modified;
    case Confirmation::No:
        return true;
    case Confirmation::Cancel:
        break;
    }
    return false;
}

void TSorvaneFrm::NewMnuClick() {
    if (RunInProgress())
        return;
    if (QuerySaveChanges())
        ResetDefinition();
}

void TSorvaneFrm::OpenMnuClick() {
    if (RunInProgress())
        return;
    const std::optional<QString> chosen = fileDialogs_.ChooseFileToOpen(DialogParent(), DialogsStartFolder());
    if (chosen)
        OpenDefinitionFile(ToCodePage(chosen->toStdString()));
}

void TSorvaneFrm::OpenDefinitionFile(const std::string& path) {
    // A run reads the tables while it goes on; they are not replaced under it.
    if (RunInProgress())
        return;
    if (!QuerySaveChanges())
        return;
    // A relative path ("-f:t1.ini") is made full here, so that the recent files open it from anywhere.
    DefinitionFileName = FullPathName(path);
    {
        LoadingScope loading(Loading);
        LoadDefinitionFile(batch_, DefinitionFileName);
        ShowOptionsOfBatch();
    }
    History->AddFile(DefinitionFileName);
    SetModified(false);
    ShowPage(kFoldersPage);
    UpdateCaption();
}

void TSorvaneFrm::SaveMnuClick() {
    if (DefinitionFileName.empty())
        SaveAsMnuClick();
    else
        SaveTo(DefinitionFileName);
}

void TSorvaneFrm::SaveAsMnuClick() {
    const QString proposed = DefinitionFileName.empty() ? QStringLiteral("未命名") : saveDialogFileName_;
    const std::optional<QString> chosen =
        fileDialogs_.ChooseFileToSave(DialogParent(), DialogsStartFolder(), proposed);
    if (!chosen)
        return;
    saveDialogFileName_ = QFileInfo(*chosen).fileName();

    // A name the code page cannot hold would be saved under another name, with "?" in its place.
    const std::optional<std::string> path = ToCodePageExact(chosen->toStdString());
    if (!path) {
        ShowErrorMessage(ToCodePage("无法写入 ") + ToCodePage(chosen->toStdString()));
        return;
    }
    if (FileExists(*path)) {
        const std::string question =
            ToCodePage("文件 \"") + *path + ToCodePage("\" 已经存在.\n\n") + ToCodePage("您真的要覆盖吗?");
        if (AskConfirmation(boxes_, DialogParent(), question, false) != Confirmation::Yes)
            return;
    }
    DefinitionFileName = *path;
    if (!SaveTo(*path))
        UpdateCaption();
}

bool TSorvaneFrm::SaveTo(const std::string& path) {
    const std::string error = SaveDefinitionFile(batch_, path);
    if (!error.empty()) {
        ShowErrorMessage(error);
        return false;
    }
    SetModified(false);
    return true;
}

void TSorvaneFrm::ShowErrorMessage(const std::string& text) {
    ShowErrorBox(boxes_, DialogParent(), applicationTitle_, text);
}
