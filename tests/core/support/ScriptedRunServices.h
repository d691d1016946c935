#pragma once

#include "engine/ProgressWindow.h"
#include "engine/RunServices.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// One call made to the scripted services: its name and its arguments, numbers and flags in decimal
// and "true"/"false", texts as they were passed.
struct ServiceCall {
    std::string Name;
    std::vector<std::string> Arguments;
    std::vector<bool> IsText; // which arguments are texts, quoted by Text()

    // Readable form, such as ConfirmReplacement("a b", 2, 1, "x", "/f.txt"); texts are quoted, with
    // control bytes written as \t, \n, \r or \xNN.
    std::string Text() const;
    bool operator==(const ServiceCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ServiceCall& call);

// What one progress window was told; it outlives the window so that a test can read it afterwards.
struct ProgressRecord {
    int Options = 0;
    std::string Caption;
    std::vector<std::string> Messages;
    int FinishCalls = 0;
    // The window reports Cancelled once it has been given this many messages.
    std::optional<std::size_t> CancelAfterMessages;
};

// The one configurable fake of RunServices for the tests, the test driver and the benchmarks: the
// questions are answered from queues, and every call, the progress windows' included, is recorded in
// order. A question asked with its queue empty fails the test and is answered as cancelled (or not
// continued), so that a run stops instead of going on unscripted, unless a standing answer is set.
class ScriptedRunServices : public RunServices {
public:
    std::deque<int> ConfirmAnswers;
    std::deque<int> ContinueAnswers;
    std::deque<bool> ReviewAnswers;
    bool Unattended = false;
    std::string Title = "Sorvane";
    // Given to the next progress window opened: it reports Cancelled after this many messages.
    std::optional<std::size_t> CancelProgressAfterMessages;
    // Standing answers for a run that nobody scripts call by call: a question with its queue empty gets
    // them (and a review goes on) instead of failing the test.
    std::optional<int> ConfirmWhenNoneScripted;
    std::optional<int> ContinueWhenNoneScripted;
    // When set, they answer in place of the queues (to put the questions to real dialogs, say).
    std::function<int(const std::string& context, std::size_t offset, std::size_t length,
                      const std::string& replaceText, const std::string& fileName)>
        AnswerConfirmation;
    std::function<int(const std::string& question, const std::string& yesCaption,
                      const std::string& yesToAllCaption, const std::string& noCaption,
                      const std::string& cancelCaption)>
        AnswerContinue;
    // Runs for every call as it is recorded (to show it somewhere, say).
    std::function<void(const ServiceCall& call)> OnCall;
    // False: calls go to OnCall but are not kept, so that a long run does not pile them up.
    bool KeepCalls = true;
    // Runs inside each PumpMessages call, after it is recorded (to press a stop button, say).
    std::function<void()> OnPumpMessages;
    // Runs inside each ConfirmReplacement call before it is answered, with the file's name (to change
    // the file while the confirmation is open, say).
    std::function<void(const std::string& fileName)> OnConfirmReplacement;

    // Every call so far, in order.
    const std::vector<ServiceCall>& Calls() const { return calls_; }
    // The readable forms of the calls whose names are listed, in order; of all calls when none is listed.
    std::vector<std::string> Log(std::initializer_list<std::string_view> names = {}) const;
    // How many calls of that name were made.
    std::size_t CallCount(std::string_view name) const;
    // The progress windows opened so far, in order.
    const std::vector<std::shared_ptr<ProgressRecord>>& ProgressWindows() const { return progress_; }
    void ClearCalls() { calls_.clear(); }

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
    void ShowPage(int page) override;
    void ShowInfo(const std::string& text) override;
    void Report(const std::string& subject, const std::string& text) override;
    void PumpMessages() override;
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int options, const std::string& caption) override;
    std::string ApplicationTitle() const override;
    void SetApplicationTitle(const std::string& title) override;

    // Used by the progress windows to put their calls into the same record.
    void Record(ServiceCall call) const;

private:
    mutable std::vector<ServiceCall> calls_;
    std::vector<std::shared_ptr<ProgressRecord>> progress_;
};
