// The main window's commands of guidance and help: the wizard, simple replace, the help and the About
// box, and the run's services that move and hide the wizard.
#include "Main.h"

#include "StandardBoxes.h"
#include "guidance/AboutDialog.h"
#include "guidance/HelpLauncher.h"
#include "guidance/SimpleReplace.h"
#include "guidance/Wizard.h"
#include "platform/CodePage.h"
#include "platform/KnownFolders.h"

#include <QToolButton>
#include <QVariant>

namespace {

// Simple replace drives the main window through this.
class MainWindowSimpleReplace : public SimpleReplaceHost {
public:
    // Holds references and owns neither object, so the window and the boxes must outlive it;
    // ReplaceinOneFile1Click keeps it on the stack for a single call.
    MainWindowSimpleReplace(TSorvaneFrm& window, MessageBoxes& boxes) : window_(window), boxes_(boxes) {}

    bool QuerySaveChanges() override { return window_.QuerySaveChanges(); }
    void HideWizard() override { window_.HideWizard(); }
    void ResetDefinition() override { window_.ResetDefinition(); }
    void ShowPage(int page) override { window_.ShowPage(page); }
    std::optional<std::string> ChooseFileToReplace(const std::string& startFolder) override {
        // Qt takes and gives Unicode while the host interface speaks the code page, so the folder
        // is converted on the way in and the chosen path on the way out.
        const std::optional<QString> file =
            ::ChooseFileToReplace(&window_, QString::fromStdString(ToUtf8(startFolder)));
        if (!file)
            return std::nullopt;
        return ToCodePage(file->toStdString());
    }
    BatchDefinition& Batch() override { return window_.Batch(); }
    void SetModified(bool modified) override { window_.SetModified(modified); }
    void AddStringsBtnClick() override { window_.AddStringsBtnClick(); }
    bool ConfirmYesNo(const std::string& question) override {
        // Anything but an explicit Yes comes back as false.
        return AskConfirmation(boxes_, &window_, question, false) == Confirmation::Yes;
    }
    bool CollectFiles(bool showList) override { return window_.Engine().CollectFiles(showList); }
    Table& FileList() override { return window_.Engine().FileList(); }
    void ShowInfo(const std::string& text) override { window_.ShowInfo(text); }
    void RunBatch() override { window_.Engine().RunBatch(); }

private:
    TSorvaneFrm& window_;
    MessageBoxes& boxes_;
};

} // namespace

void TSorvaneFrm::Wizard1Click() {
    if (WizardFrm)
        WizardFrm->ShowWizard();
}

// Both services do nothing when there is no wizard window, so a run can call them without asking
// first.
void TSorvaneFrm::GoToStep(int step) {
    if (WizardFrm)
        WizardFrm->GoToStep(step);
}

void TSorvaneFrm::HideWizard() {
    if (WizardFrm)
        WizardFrm->HideWizard();
}

void TSorvaneFrm::ReplaceinOneFile1Click() {
    // The call below needs its leading "::", since inside this method the plain name would find
    // the method itself.
    MainWindowSimpleReplace host(*this, boxes_);
    ::ReplaceinOneFile1Click(host, DesktopOrHomeFolder());
}

void TSorvaneFrm::Help1Click() {
    // ShowHelp gets a callback for its texts, which leads them to ShowInfo of this window.
    ShowHelp(this, std::string(), [this](const std::string& text) { ShowInfo(text); });
}

// The button comes in as an argument, so the handler is not tied to one page: a hint of "Options"
// asks for "Options.htm".
void TSorvaneFrm::SpeedButton3Click(QToolButton* helpButton) {
    // The page's help button carries its topic in its hint.
    const std::string topic = ToCodePage(helpButton->property("Hint").toString().toStdString()) + ".htm";
    ShowHelp(this, topic, [this](const std::string& text) { ShowInfo(text); });
}

void TSorvaneFrm::AboutMnuClick() {
    // The box lives on the stack although the window is its parent; exec returns once it is
    // closed, and its destructor then takes it off the window's list of children.
    TAboutBox aboutBox(this);
    aboutBox.exec();
}
