/*
 * Plays the user and the windows for a run, so that a test can script the answers and check
 * afterwards what was asked and shown. Each service method builds a ServiceCall with CallBuilder
 * and hands it to Record before it acts, so the log keeps the order in which calls were made. A
 * question then looks for its answer in a fixed order: the answer function, the queue, the
 * standing answer, and finally a test failure with a stopping answer. Progress windows record
 * through the same services object, so they must not outlive it.
 */
#include "ScriptedRunServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Builds a ServiceCall argument by argument.
class CallBuilder {
public:
    explicit CallBuilder(std::string name) { call_.Name = std::move(name); }
    // Marked as text, so that the readable form quotes it: the text 5 prints as "5", the number 5
    // without quotes.
    CallBuilder& Text(std::string_view text) { return Add(std::string(text), true); }
    CallBuilder& Number(long long number) { return Add(std::to_string(number), false); }
    CallBuilder& Flag(bool flag) { return Add(flag ? "true" : "false", false); }
    // Lets a finished chain be passed straight to Record.
    operator ServiceCall() const { return call_; }

private:
    // Adds to both lists together, because ServiceCall::Text matches an argument to its flag by
    // index.
    CallBuilder& Add(std::string argument, bool isText) {
        call_.Arguments.push_back(std::move(argument));
        call_.IsText.push_back(isText);
        return *this;
    }
    ServiceCall call_;
};

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // bytes. Unsigned, they fall through to the default case and are copied unchanged, so
        // UTF-8 stays readable.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\t':
            quoted += "\\t";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        default:
            if (byte < 32 || byte == 127) {
                // Backslash, x, two hex digits and the terminating zero: byte 7 becomes \x07.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

// The record is shared with the services object, so what the window was told remains readable
// after the run has destroyed the window.
class ScriptedProgressWindow : public ProgressWindow {
public:
    ScriptedProgressWindow(const ScriptedRunServices& services, std::shared_ptr<ProgressRecord> record)
        : services_(services), record_(std::move(record)) {}

    void SetMessage(const std::string& text) override {
        services_.Record(CallBuilder("Progress.SetMessage").Text(text));
        record_->Messages.push_back(text);
    }
    void Finish() override {
        services_.Record(CallBuilder("Progress.Finish"));
        ++record_->FinishCalls;
    }
    bool Cancelled() const override {
        // Without a limit the window does not cancel. With a limit of 2 it answers false after one
        // message and true from the second on; a limit of 0 cancels at once.
        const bool cancelled =
            record_->CancelAfterMessages && record_->Messages.size() >= *record_->CancelAfterMessages;
        services_.Record(CallBuilder("Progress.Cancelled"));
        return cancelled;
    }

private:
    const ScriptedRunServices& services_;
    std::shared_ptr<ProgressRecord> record_;
};

} // namespace

std::string ServiceCall::Text() const {
    std::string text = Name + "(";
    for (std::size_t index = 0; index < Arguments.size(); ++index) {
        if (index > 0)
            text += ", ";
        // A call put together by hand may have fewer flags than arguments; those without a flag
        // print unquoted.
        const bool quoted = index < IsText.size() && IsText[index];
        text += quoted ? Quoted(Arguments[index]) : Arguments[index];
    }
    return text + ")";
}

std::ostream& operator<<(std::ostream& out, const ServiceCall& call) {
    return out << call.Text();
}

// Const, with calls_ mutable, because const services such as IsUnattended are recorded too.
void ScriptedRunServices::Record(ServiceCall call) const {
    // OnCall must run first, as the call is moved away below. It runs even when calls are not
    // kept, in which case Log and CallCount find nothing.
    if (OnCall)
        OnCall(call);
    if (KeepCalls)
        calls_.push_back(std::move(call));
}

std::vector<std::string> ScriptedRunServices::Log(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> log;
    for (const ServiceCall& call : calls_) {
        // Names must match exactly, and a name that was not called simply adds nothing.
        if (names.size() == 0 || std::find(names.begin(), names.end(), call.Name) != names.end())
            log.push_back(call.Text());
    }
    return log;
}

std::size_t ScriptedRunServices::CallCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [&](const ServiceCall& call) { return call.Name == name; }));
}

bool ScriptedRunServices::IsUnattended() const {
    Record(CallBuilder("IsUnattended"));
    return Unattended;
}

int ScriptedRunServices::ConfirmReplacement(const std::string& context, std::size_t offset,
                                            std::size_t length, const std::string& replaceText,
                                            const std::string& fileName) {
    Record(CallBuilder("ConfirmReplacement")
               .Text(context)
               .Number(static_cast<long long>(offset))
               .Number(static_cast<long long>(length))
               .Text(replaceText)
               .Text(fileName));
    // Runs before the queue is looked at, so the hook can still add the answer to this very
    // question.
    if (OnConfirmReplacement)
        OnConfirmReplacement(fileName);
    // The queue is left untouched when a function answers.
    if (AnswerConfirmation)
        return AnswerConfirmation(context, offset, length, replaceText, fileName);
    // Scripted answers go first; the standing one takes over when they run out.
    if (ConfirmAnswers.empty() && ConfirmWhenNoneScripted)
        return *ConfirmWhenNoneScripted;
    if (ConfirmAnswers.empty()) {
        // ADD_FAILURE marks the test failed without leaving the method, so an answer must still be
        // returned.
        ADD_FAILURE() << "ConfirmReplacement asked with no scripted answer left: " << fileName;
        return 2;
    }
    // Copied before the pop, which destroys the element that front() refers to.
    const int answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}

int ScriptedRunServices::AskContinue(const std::string& question, const std::string& yesCaption,
                                     const std::string& yesToAllCaption, const std::string& noCaption,
                                     const std::string& cancelCaption) {
    Record(CallBuilder("AskContinue")
               .Text(question)
               .Text(yesCaption)
               .Text(yesToAllCaption)
               .Text(noCaption)
               .Text(cancelCaption));
    // The same order of sources as in ConfirmReplacement, but with no hook before it.
    if (AnswerContinue)
        return AnswerContinue(question, yesCaption, yesToAllCaption, noCaption, cancelCaption);
    if (ContinueAnswers.empty() && ContinueWhenNoneScripted)
        return *ContinueWhenNoneScripted;
    if (ContinueAnswers.empty()) {
        ADD_FAILURE() << "AskContinue asked with no scripted answer left: " << question;
        return 2;
    }
    const int answer = ContinueAnswers.front();
    ContinueAnswers.pop_front();
    return answer;
}

bool ScriptedRunServices::ReviewFileList(bool collectionStopped) {
    Record(CallBuilder("ReviewFileList").Flag(collectionStopped));
    // Reviews have no standing answer of their own: either of the other two marks the run as
    // unscripted and lets it go on.
    if (ReviewAnswers.empty() && (ConfirmWhenNoneScripted || ContinueWhenNoneScripted))
        return true;
    if (ReviewAnswers.empty()) {
        ADD_FAILURE() << "ReviewFileList shown with no scripted answer left";
        return false;
    }
    const bool goOn = ReviewAnswers.front();
    ReviewAnswers.pop_front();
    return goOn;
}

void ScriptedRunServices::ShowStatistics() {
    Record(CallBuilder("ShowStatistics"));
}
void ScriptedRunServices::GoToStep(int step) {
    Record(CallBuilder("GoToStep").Number(step));
}
void ScriptedRunServices::HideWizard() {
    Record(CallBuilder("HideWizard"));
}
void ScriptedRunServices::ShowPage(int page) {
    Record(CallBuilder("ShowPage").Number(page));
}
void ScriptedRunServices::ShowInfo(const std::string& text) {
    Record(CallBuilder("ShowInfo").Text(text));
}

void ScriptedRunServices::Report(const std::string& subject, const std::string& text) {
    Record(CallBuilder("Report").Text(subject).Text(text));
}

void ScriptedRunServices::PumpMessages() {
    Record(CallBuilder("PumpMessages"));
    if (OnPumpMessages)
        OnPumpMessages();
}

std::unique_ptr<ProgressWindow> ScriptedRunServices::OpenProgressWindow(int options,
                                                                        const std::string& caption) {
    Record(CallBuilder("OpenProgressWindow").Number(options).Text(caption));
    auto record = std::make_shared<ProgressRecord>();
    record->Options = options;
    record->Caption = caption;
    // Copied at opening, so a later change to the setting reaches later windows but not this one.
    // The setting is not cleared, so it holds for following windows too.
    record->CancelAfterMessages = CancelProgressAfterMessages;
    progress_.push_back(record);
    return std::make_unique<ScriptedProgressWindow>(*this, record);
}

std::string ScriptedRunServices::ApplicationTitle() const {
    Record(CallBuilder("ApplicationTitle"));
    return Title;
}

void ScriptedRunServices::SetApplicationTitle(const std::string& title) {
    Record(CallBuilder("SetApplicationTitle").Text(title));
    // Kept, so that the next ApplicationTitle call returns what the run has set.
    Title = title;
}
