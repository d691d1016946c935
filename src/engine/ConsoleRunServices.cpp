/*
 * Lets a run proceed with nobody to answer: questions get fixed replies, progress is silent, and
 * messages of every kind end in Report, which writes one line to the error stream. A stop comes in
 * through PumpMessages, which polls the flag given to StopWhen. Text leaves as UTF-8 with control
 * characters neutralised.
 */
#include "ConsoleRunServices.h"

#include "ModalAnswer.h"
#include "platform/CodePage.h"

#include <utility>

namespace {

class SilentProgressWindow : public ProgressWindow {
public:
    void SetMessage(const std::string&) override {}
    void Finish() override {}
    bool Cancelled() const override { return false; }
};

// Bytes of multi-byte UTF-8 characters are 0x80 or above and pass untouched; a signed char would
// make them negative and count them as controls.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

ConsoleRunServices::ConsoleRunServices(std::ostream& errors, std::string batchSubject)
    : errors_(errors), batchSubject_(std::move(batchSubject)) {}

// Both are kept by address, so they must outlive the last PumpMessages call. They are set
// together, which is why testing one pointer is enough there.
void ConsoleRunServices::StopWhen(const volatile std::sig_atomic_t& flag, RunState& state) {
    stopFlag_ = &flag;
    stopState_ = &state;
}

void ConsoleRunServices::PumpMessages() {
    // Only ever sets the request, so a stop asked for elsewhere is not undone.
    if (stopFlag_ && *stopFlag_ != 0)
        stopState_->StopRequested = true;
}

int ConsoleRunServices::ConfirmReplacement(const std::string&, std::size_t, std::size_t, const std::string&,
                                           const std::string&) {
    // Never asked in an unattended run; were it asked, the batch says to replace.
    return AnswerYesToAll;
}

int ConsoleRunServices::AskContinue(const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {
    // The file is then left, and the engine reports it with the reason.
    return AnswerNo;
}

bool ConsoleRunServices::ReviewFileList(bool) {
    return true;
}

void ConsoleRunServices::ShowInfo(const std::string& text) {
    ShowInfoAbout(std::string(), text);
}

void ConsoleRunServices::ShowInfoAbout(const std::string& subject, const std::string& text) {
    Report(subject, text);
}

void ConsoleRunServices::Report(const std::string& subject, const std::string& text) {
    // An empty subject, as ShowInfo passes, stands for the whole batch.
    errors_ << ConsoleLine(subject.empty() ? batchSubject_ : subject, text) << std::flush;
}

std::unique_ptr<ProgressWindow> ConsoleRunServices::OpenProgressWindow(int, const std::string&) {
    return std::make_unique<SilentProgressWindow>();
}

std::string ConsoleText(const std::string& codePageText) {
    std::string text = ToUtf8(codePageText);
    for (char& c : text)
        if (IsControl(static_cast<unsigned char>(c)))
            c = '?';
    return text;
}

std::string ConsoleLine(const std::string& subject, const std::string& text) {
    std::string flat;
    bool lineBreak = false;
    for (const char c : ToUtf8(text)) {
        if (c == '\n' || c == '\r') {
            lineBreak = true;
            continue;
        }
        // The space is added only once another character follows, so breaks at either end vanish
        // and a run of them gives one space: "A \r\n\r\nB\n" becomes "A B".
        if (lineBreak && !flat.empty() && flat.back() != ' ')
            flat += ' ';
        lineBreak = false;
        flat += IsControl(static_cast<unsigned char>(c)) ? '?' : c;
    }
    return ConsoleText(subject) + ": " + flat + "\n";
}
