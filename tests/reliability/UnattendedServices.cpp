#include "UnattendedServices.h"

#include <cerrno>
#include <sys/uio.h>

namespace {

// One record per call; the texts keep their bytes (line breaks included), the record ends with a line feed.
// Written with writev, a call that the tests never make fail, so that what the user would have seen
// always reaches them.
void WriteRecord(const char* mark, const std::string& text) {
    const std::string record = mark + text + "\n";
    std::size_t done = 0;
    while (done < record.size()) {
        iovec part{const_cast<char*>(record.data() + done), record.size() - done};
        const ssize_t written = ::writev(2, &part, 1);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

class SilentProgressWindow : public ProgressWindow {
public:
    void SetMessage(const std::string&) override {}
    void Finish() override {}
    bool Cancelled() const override { return false; }
};

} // namespace

UnattendedServices::UnattendedServices(int continueAnswer) : continueAnswer_(continueAnswer) {}

int UnattendedServices::ConfirmReplacement(const std::string&, std::size_t, std::size_t, const std::string&,
                                           const std::string& fileName) {
    // An unattended run never asks this; if it did, nobody would be there to answer.
    WriteRecord(kConfirmationMark, fileName);
    return 2;
}

int UnattendedServices::AskContinue(const std::string& question, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {
    WriteRecord(kQuestionMark, question);
    return continueAnswer_;
}

bool UnattendedServices::ReviewFileList(bool) {
    return true;
}

void UnattendedServices::ShowInfo(const std::string& text) {
    WriteRecord(kInfoMark, text);
}

std::unique_ptr<ProgressWindow> UnattendedServices::OpenProgressWindow(int, const std::string&) {
    return std::make_unique<SilentProgressWindow>();
}
