#include "SimpleReplace.h"

#include "batch/BatchDefinition.h"
#include "batch/SubfolderDepth.h"
#include "common/PathProcedures.h"
#include "engine/RunTables.h"
#include "platform/CodePage.h"

#include <QFileDialog>
#include <QStringList>

namespace {

constexpr int FoldersPage = 0;
constexpr int FileTypesPage = 1;
constexpr int StringsPage = 2;

// The mask is the file's own name, but masks ignore letter case and Linux names may hold "*" and "?":
// other files of the folder can match it too. Only the chosen one stays; false when it is not there.
bool KeepOnlyTheChosenFile(Table& fileList, const std::string& fileName) {
    for (int row = GridEntryCount(fileList); row >= 1; --row)
        if (FileNamePart(fileList.Cell(row, FileListColumn::Path)) != fileName)
            GridDeleteRow(fileList, row);
    return !GridIsEmpty(fileList);
}

} // namespace

void ReplaceinOneFile1Click(SimpleReplaceHost& host, const std::string& desktopFolder) {
    if (!host.QuerySaveChanges())
        return;
    host.HideWizard();
    host.ResetDefinition();
    host.ShowPage(FoldersPage);

    const std::optional<std::string> chosen = host.ChooseFileToReplace(desktopFolder);
    if (!chosen)
        return;
    BatchDefinition& batch = host.Batch();

    // The file's own folder, without subfolders; a root keeps its separator.
    GridAppendRow(batch.Directories);
    const int folderRow = batch.Directories.RowCount() - 1;
    batch.Directories.SetCell(folderRow, DirsColumn::Path, RemoveTrailingBackslash(FolderPart(*chosen)));
    batch.Directories.SetCell(folderRow, DirsColumn::Depth, SubfolderDepthText(SubfolderDepth::None));
    host.SetModified(true);

    host.ShowPage(FileTypesPage);
    GridAppendRow(batch.FileTypes);
    const int maskRow = batch.FileTypes.RowCount() - 1;
    batch.FileTypes.SetCell(maskRow, MaskColumn::Mask, FileNamePart(*chosen));
    batch.FileTypes.SetCell(maskRow, MaskColumn::Description, std::string());
    host.SetModified(true);

    host.ShowPage(StringsPage);
    host.AddStringsBtnClick();
    if (GridIsEmpty(batch.Strings))
        return;
    if (!host.ConfirmYesNo(ToCodePage("要立即开始替换吗?")))
        return;
    // The one file is never shown for review, whatever the option says.
    if (!host.CollectFiles(false))
        return;
    if (!KeepOnlyTheChosenFile(host.FileList(), FileNamePart(*chosen))) {
        host.ShowInfo(ToCodePage("没有找到文件."));
        return;
    }
    host.RunBatch();
}

std::optional<QString> ChooseFileToReplace(QWidget* parent, const QString& startFolder) {
    QFileDialog OpenFileDlg(parent, QStringLiteral("选择要进行替换的文件..."), startFolder);
    OpenFileDlg.setFileMode(QFileDialog::ExistingFile);
    OpenFileDlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Each entry as shown, then the patterns Qt reads from the last parentheses, which it hides.
    // "*.*" of all files is "*" here: Linux names need no dot.
    static const char* const entries[][2] = {
        {"文本文件 (*.txt)", "*.txt"},
        {"网页文件 (*.htm, *.html, *.asp)", "*.htm *.html *.asp"},
        {"Xml 文件 (*.xml)", "*.xml"},
        {"C++ 源码 (*.cpp, *.h)", "*.cpp *.h"},
        {"Delphi 源码 (*.dpr, *.pas)", "*.dpr *.pas"},
        {"脚本 (*.vbs, *.js)", "*.vbs *.js"},
        {"CSV 文件 (*.csv)", "*.csv"},
        {"所有文件 (*.*)", "*"},
    };
    QStringList filters;
    for (const auto& entry : entries)
        filters << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
    OpenFileDlg.setOption(QFileDialog::HideNameFilterDetails);
    OpenFileDlg.setNameFilters(filters);
    OpenFileDlg.selectNameFilter(filters.first());
    if (OpenFileDlg.exec() != QDialog::Accepted || OpenFileDlg.selectedFiles().isEmpty())
        return std::nullopt;
    return OpenFileDlg.selectedFiles().first();
}
