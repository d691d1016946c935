#pragma once

#include <optional>
#include <string>

#include <QString>

struct BatchDefinition;
class Table;
class QWidget;

// What simple replace needs of the main window. Texts and paths in the code page.
class SimpleReplaceHost {
public:
    virtual ~SimpleReplaceHost() = default;

    // The question about unsaved changes; false when the user cancels or a save did not complete.
    virtual bool QuerySaveChanges() = 0;
    virtual void HideWizard() = 0;
    // A new, empty batch with the default options and no definition file.
    virtual void ResetDefinition() = 0;
    virtual void ShowPage(int page) = 0;
    // The file dialog (ChooseFileToReplace); nothing when the user cancels.
    virtual std::optional<std::string> ChooseFileToReplace(const std::string& startFolder) = 0;
    virtual BatchDefinition& Batch() = 0;
    virtual void SetModified(bool modified) = 0;
    // The strings page's add button, as if the user had pressed it.
    virtual void AddStringsBtnClick() = 0;
    // A confirmation with the buttons Yes and No; true for Yes.
    virtual bool ConfirmYesNo(const std::string& question) = 0;
    virtual bool CollectFiles(bool showList) = 0;
    // The file list that the collection filled and the run works through.
    virtual Table& FileList() = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    virtual void RunBatch() = 0;
};

// The command: one chosen file, one string pair, built into a new batch and run like any other. The
// batch stays in the main window whatever the outcome.
void ReplaceinOneFile1Click(SimpleReplaceHost& host, const std::string& desktopFolder);

// The main window's open-file dialog for it: titled "选择要进行替换的文件...", with the eight filters
// of text, web, XML, C++, Delphi, script, CSV and all files, the first one selected, in startFolder.
std::optional<QString> ChooseFileToReplace(QWidget* parent, const QString& startFolder);
