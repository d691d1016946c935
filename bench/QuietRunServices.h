#pragma once

#include "engine/ModalAnswer.h"
#include "engine/RunServices.h"

#include <cstdio>
#include <memory>
#include <string>

// The services of a run that asks nothing and never waits: every question is answered yes, every
// review continues, and a message goes to standard error.
class QuietRunServices : public RunServices {
public:
    explicit QuietRunServices(bool unattended) : unattended_(unattended) {}

    bool IsUnattended() const override { return unattended_; }
    int ConfirmReplacement(const std::string&, std::size_t, std::size_t, const std::string&,
                           const std::string&) override {
        return AnswerYes;
    }
    int AskContinue(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) override {
        return AnswerYes;
    }
    bool ReviewFileList(bool) override { return true; }
    void ShowStatistics() override {}
    void GoToStep(int) override {}
    void HideWizard() override {}
    void ShowPage(int) override {}
    void ShowInfo(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void PumpMessages() override {}
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int, const std::string&) override { return nullptr; }
    std::string ApplicationTitle() const override { return title_; }
    void SetApplicationTitle(const std::string& title) override { title_ = title; }

private:
    bool unattended_;
    std::string title_ = "Sorvane";
};
