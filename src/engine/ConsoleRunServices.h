#pragma once

#include "RunServices.h"
#include "RunState.h"

#include <csignal>
#include <ostream>
#include <string>

// Run services for a run on a console that never waits and shows no window: a question gets the answer
// that leaves the file as it is and goes on with the next (never the one that stops the run), and every
// message and report is one line on the error stream. Replacements are not confirmed (unattended).
class ConsoleRunServices : public RunServices {
public:
    // batchSubject begins the lines about the whole batch: its definition file, or the program's name.
    ConsoleRunServices(std::ostream& errors, std::string batchSubject);

    // The run stops, as after a stop button, at the next point where it lets messages through once the
    // flag is set (by a signal handler).
    void StopWhen(const volatile std::sig_atomic_t& flag, RunState& state);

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
    void ShowInfoAbout(const std::string& subject, const std::string& text) override;
    void Report(const std::string& subject, const std::string& text) override;
    void PumpMessages() override;
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int options, const std::string& caption) override;
    std::string ApplicationTitle() const override { return title_; }
    void SetApplicationTitle(const std::string& title) override { title_ = title; }

private:
    std::ostream& errors_;
    std::string batchSubject_;
    std::string title_ = "Sorvane";
    const volatile std::sig_atomic_t* stopFlag_ = nullptr;
    RunState* stopState_ = nullptr;
};

// What lines about the program's own arguments begin with.
inline const std::string kCommandName = "sorvane";

// One line for a console (UTF-8, ending with a line feed): the subject, ": " and the text, both from the
// code page, the text's line breaks as spaces, any other control character as "?", so that a line is
// always one line whatever a file's name holds.
std::string ConsoleLine(const std::string& subject, const std::string& text);
// A text from the code page for a console line or a field of the statistics: UTF-8, control characters
// (tab and line feed among them) as "?".
std::string ConsoleText(const std::string& codePageText);
