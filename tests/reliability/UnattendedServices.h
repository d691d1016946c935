#pragma once

#include "engine/RunServices.h"

#include <string>

// Run services for a run nobody watches, as the program gives them with "-r -s" but without waiting for
// anyone: every message and question is written to standard error (so that a test can read what the
// user would have seen), questions get one fixed answer, and nothing ever blocks.
class UnattendedServices : public RunServices {
public:
    // The answer every four-answer question gets: cancel all unless told otherwise.
    explicit UnattendedServices(int continueAnswer);

    bool IsUnattended() const override { return true; }
    int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                           const std::string& replaceText, const std::string& fileName) override;
    int AskContinue(const std::string& question, const std::string& yesCaption,
                    const std::string& yesToAllCaption, const std::string& noCaption,
                    const std::string& cancelCaption) override;
    bool ReviewFileList(bool collectionStopped) override;
    void ShowStatistics() override {}
    void GoToStep(int) override {}
    void HideWizard() override {}
    void ShowPage(int) override {}
    void ShowInfo(const std::string& text) override;
    void PumpMessages() override {}
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int options, const std::string& caption) override;
    std::string ApplicationTitle() const override { return title_; }
    void SetApplicationTitle(const std::string& title) override { title_ = title; }

private:
    int continueAnswer_;
    std::string title_ = "Sorvane";
};

// How the services mark what they write, one record per line of standard error.
inline constexpr char kInfoMark[] = "INFO: ";
inline constexpr char kQuestionMark[] = "ASK: ";
inline constexpr char kConfirmationMark[] = "CONFIRM: ";
