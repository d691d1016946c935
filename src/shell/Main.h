#pragma once

#include "Thermo.h"
#include "batch/BatchDefinition.h"
#include "batch/CommandLine.h"
#include "engine/BatchEngine.h"
#include "engine/RunServices.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AnchoredPage;
class BatchGrid;
class FileDialogs;
class FileHistoryMenu;
class MessageBoxes;
class RadioGroup;
class TableViewModel;
class TEditDirsFrm;
class TEditFileTypeFrm;
class TEditStringsFrm;
class TFileListFrm;
class TReplaceConfirmFrm;
class TStatisticsFrm;
class TFileHistory;
class TWizardFrm;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

// The tables that the main window's grids and the run's windows show: the batch and the run with its file
// list and statistics. As the first base of the main window they are made before any window over them
// and go after the last one, so that no view can read a table that is gone.
class TSorvaneTables {
protected:
    explicit TSorvaneTables(RunServices& services) : journal_(UndoJournalFolder()), engine_(batch_, services) {
        if (!UndoJournalFolder().empty())
            engine_.SetUndoJournal(&journal_);
    }

    BatchDefinition batch_;
    // Where the runs keep what undoing the last of them needs; it outlives the engine that writes it.
    RunJournal journal_;
    BatchEngine engine_;
};

// The main window: the one batch on four pages, every command in the menu and the tool bar, and in its
// caption the definition file the batch belongs to and whether it has unsaved changes. It owns the run
// and gives the engine its services. Message boxes and file dialogs go through the two interfaces it is
// given, so that the tests can answer them.
class TSorvaneFrm : private TSorvaneTables, public QMainWindow, public RunServices {
public:
    TSorvaneFrm(const CommandLine& commandLine, MessageBoxes& boxes, FileDialogs& fileDialogs,
                QWidget* parent = nullptr);
    ~TSorvaneFrm() override;

    // The full path of the definition file of the batch; empty while the batch is unnamed.
    std::string DefinitionFileName;
    // The batch has changes that are not saved ("*" in the caption).
    bool Modified = false;
    // A definition file is being loaded; the options page shows no warning meanwhile.
    bool Loading = false;
    // The first activation has been handled.
    bool Activated = false;

    BatchDefinition& Batch() { return batch_; }
    BatchEngine& Engine() { return engine_; }
    bool RunInProgress() const { return engine_.RunInProgress(); }
    int ExitCode() const { return engine_.ExitCode(); }
    const CommandLine& Arguments() const { return commandLine_; }
    // The progress window that is open now, if any.
    TProgressDialog* CurrentProgressWindow() const { return currentProgress_; }

    // Called once the window has closed for good; start-up ends the program there.
    std::function<void()> OnClosed;

    void UpdateCaption();
    void SetModified(bool modified);
    void ResetDefinition();
    void ShowPage(int page) override;

    // The definition file commands.
    bool QuerySaveChanges();
    void OpenDefinitionFile(const std::string& path);
    std::string DefaultDefinitionsFolder() const;
    void NewMnuClick();
    void OpenMnuClick();
    void SaveMnuClick();
    void SaveAsMnuClick();

    // The first activation: "-f" loads a definition file, "-r" then runs it and ends the program.
    void FormActivate();

    // The recent files in the File menu: read from the store at creation, written back at destruction.
    std::unique_ptr<TFileHistory> History;
    void HistoryClick(const std::string& itemName);

    // The wizard's tip window, made by start-up after the other long-lived windows (none where a test
    // does without it); the run's GoToStep and HideWizard go to it.
    TWizardFrm* WizardFrm = nullptr;

    // The dialogs that live as long as the window, made right after it in this order and reused at each
    // opening: the three editing dialogs, the file list, the replace confirmation and the statistics.
    TEditDirsFrm* EditDirsFrm = nullptr;
    TEditFileTypeFrm* EditFileTypeFrm = nullptr;
    TEditStringsFrm* EditStringsFrm = nullptr;
    TFileListFrm* FileListFrm = nullptr;
    TReplaceConfirmFrm* ReplaceConfirmFrm = nullptr;
    TStatisticsFrm* StatisticsFrm = nullptr;

    void FindAndReplaceMnuClick();
    // The preview of the run, and applying the files the user ticked in it.
    void PreviewMnuClick();
    // Puts back the files of the last run that rewrote any.
    void UndoMnuClick();
    void Exit1Click();
    void Wizard1Click();
    void ReplaceinOneFile1Click();
    void Help1Click();
    void SpeedButton3Click(QToolButton* helpButton);
    void AboutMnuClick();

    void AddDirBtnClick();
    void EditDirBtnClick();
    void AddTypeBtnClick();
    void EditTypeBtnClick();
    void AddExclFileBtnClick();
    void EditExclFileBtnClick();
    void AddStringsBtnClick();
    void EditStringsBtnClick();

    void DeleteDirBtnClick();
    void DeleteTypeBtnClick();
    void DeleteExclFileBtnClick();
    void DeleteStringsBtnClick();

    // The options page; each handler sets the modified mark.
    void BinaryFilesRdoClick();
    void ReadOnlyFilesRdoClick();
    void CheckBackUp();
    void PreserveDateTimeChkClick();
    void BackFolderEdtChange();
    void BackPrefixEdtChange();
    void BackSuffixEdtChange();
    void PromptEachReplaceChkClick();
    void FileEncodingChkClick();
    void ShowFileListChkClick();
    void ShowFinalStatsChkClick();
    void UseIgnoreFilesChkClick();
    void BinaryTestChkClick();

    // The column widths follow the grids' widths.
    void FormResize();
    void PageControl1Change();

    // The services of a run.
    bool IsUnattended() const override;
    int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                           const std::string& replaceText, const std::string& fileName) override;
    int AskContinue(const std::string& question, const std::string& yesCaption,
                    const std::string& yesToAllCaption, const std::string& noCaption,
                    const std::string& cancelCaption) override;
    bool ReviewFileList(bool collectionStopped) override;
    void ShowStatistics() override;
    void GoToStep(int step) override;
    void HideWizard() override;
    void ShowInfo(const std::string& text) override;
    // Unattended, also written to standard error for whoever started the run.
    void ShowInfoAbout(const std::string& subject, const std::string& text) override;
    void Report(const std::string& subject, const std::string& text) override;
    void PumpMessages() override;
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int options, const std::string& caption) override;
    std::string ApplicationTitle() const override { return applicationTitle_; }
    void SetApplicationTitle(const std::string& title) override;

    // Boxes in the program's conventions, texts in the code page.
    void ShowErrorMessage(const std::string& text);

    // Tool bar.
    QWidget* ToolsPnl;
    QToolButton* NewBtn;
    QToolButton* NewWizardBtn;
    QToolButton* SpeedButton7;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton1;
    QToolButton* PreviewBtn;

    // Pages.
    QTabWidget* PageControl1;
    AnchoredPage* TabSheet1;
    AnchoredPage* TabSheet2;
    AnchoredPage* TabSheet3;
    AnchoredPage* TabSheet4;

    QLabel* Label1;
    BatchGrid* DirsGrd;
    QPushButton* AddDirBtn;
    QPushButton* EditDirBtn;
    QPushButton* DeleteDirBtn;
    QToolButton* SpeedButton3;

    QLabel* Label2;
    BatchGrid* FileTypesGrd;
    QPushButton* AddTypeBtn;
    QPushButton* EditTypeBtn;
    QPushButton* DeleteTypeBtn;
    QLabel* Label3;
    BatchGrid* ExclFileTypesGrd;
    QPushButton* AddExclFileBtn;
    QPushButton* EditExclFileBtn;
    QPushButton* DeleteExclFileBtn;
    QToolButton* SpeedButton4;

    QLabel* Label4;
    BatchGrid* StringsGrd;
    QPushButton* AddStringsBtn;
    QPushButton* EditStringsBtn;
    QPushButton* DeleteStringsBtn;
    QToolButton* SpeedButton5;

    RadioGroup* BinaryFilesRdo;
    QGroupBox* GroupBox1;
    QRadioButton* BackUp1Rdo;
    QRadioButton* BackUp2Rdo;
    QRadioButton* BackUp3Rdo;
    QLabel* Label5;
    QLineEdit* BackFolderEdt;
    QLabel* Label6;
    QLineEdit* BackPrefixEdt;
    QLabel* Label7;
    QLineEdit* BackSuffixEdt;
    RadioGroup* ReadOnlyFilesRdo;
    QGroupBox* GroupBox2;
    QCheckBox* PreserveDateTimeChk;
    QCheckBox* SetArchiveChk;
    QGroupBox* GroupBox3;
    QCheckBox* ShowFileListChk;
    QCheckBox* PromptEachReplaceChk;
    QCheckBox* ShowFinalStatsChk;
    QGroupBox* GroupBox4;
    QCheckBox* UseIgnoreFilesChk;
    QCheckBox* BinaryTestChk;
    QGroupBox* GroupBox5;
    QCheckBox* FileEncodingChk;
    QToolButton* SpeedButton6;

    QStatusBar* StatusBar1;

    // Main menu.
    QMenu* FileMnu;
    QMenu* NewMnu;
    QAction* Clearlists1;
    QAction* Wizard1;
    QAction* N3;
    QAction* ReplaceinOneFile1;
    QAction* OpenMnu;
    QAction* SaveMnu;
    QAction* SaveAsMnu;
    QAction* N1;
    QAction* UndoMnu;
    QAction* N4;
    QAction* Exit1;
    QMenu* ActionMnu;
    QAction* FindAndReplaceMnu;
    QAction* PreviewMnu;
    QMenu* HelpMnu;
    QAction* Help1;
    QAction* N2;
    QAction* AboutMnu;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class RunCommandsScope;

    // The command line's dry run: the preview's diff and summary on the terminal, the exit code set.
    void DryRunToTerminal();

    void FormCreate();
    void CreateDialogs();
    // An entry that Add wrote becomes the grid's current row, and the batch is marked modified.
    void ShowAddedEntry(BatchGrid* grid, std::optional<int> tableRow);
    void CreateHistory();
    void WriteHistory();
    void BuildToolBar();
    void BuildMenu();
    void BuildFoldersPage();
    void BuildFileTypesPage();
    void BuildStringsPage();
    void BuildOptionsPage();
    void ConnectOptionsPage();
    QToolButton* MakeHelpButton(AnchoredPage* page, const char* topic);

    // Puts the batch's options into the controls of the options page.
    void ShowOptionsOfBatch();
    // The grid's current row removed, the batch marked modified.
    void DeleteCurrentRow(BatchGrid* grid, Table& table);
    void DeleteKeyInGrid(BatchGrid* grid, Table& table);
    // While a run is under way (also after a stop, while it finishes) the commands that change the batch
    // or start another run are not at hand.
    void SetBatchCommandsEnabled(bool enabled);
    bool SaveTo(const std::string& path);
    QString DialogsStartFolder() const;
    // The window over which a box is shown: the progress window while one is open (the main window is
    // disabled then), no window in unattended mode (the main window is off the screen).
    QWidget* DialogParent();
    void RefreshWindowTitle();
    // A close asked for during a run: the run is told to stop, and the window closes once it ended.
    void RequestCloseAfterRun();

    CommandLine commandLine_;
    std::unique_ptr<FileHistoryMenu> historyMenu_;
    MessageBoxes& boxes_;
    FileDialogs& fileDialogs_;

    // Children of the window, so destroyed with the grids, before the tables they read.
    TableViewModel* dirsModel_;
    TableViewModel* fileTypesModel_;
    TableViewModel* exclFileTypesModel_;
    TableViewModel* stringsModel_;

    std::string applicationTitle_;
    std::string caption_;
    QString saveDialogFileName_;
    QPointer<TProgressDialog> currentProgress_;
    bool showingBatchOptions_ = false;
    bool firstActivationStarted_ = false;
    bool closeRequestedDuringRun_ = false;
    bool endingAfterCommandLineRun_ = false;
};
