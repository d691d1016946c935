#include "UnattendedServices.h"

#include "engine/ModalAnswer.h"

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

} // namespace

UnattendedServices::UnattendedServices(int continueAnswer) {
    Unattended = true;
    // An unattended run never asks for a confirmation; if it did, nobody would be there to answer.
    ConfirmWhenNoneScripted = AnswerCancel;
    ContinueWhenNoneScripted = continueAnswer;
    KeepCalls = false;
    OnCall = [](const ServiceCall& call) {
        if (call.Name == "ShowInfo")
            WriteRecord(kInfoMark, call.Arguments[0]);
        else if (call.Name == "AskContinue")
            WriteRecord(kQuestionMark, call.Arguments[0]);
        else if (call.Name == "ConfirmReplacement")
            WriteRecord(kConfirmationMark, call.Arguments[4]);
    };
}
