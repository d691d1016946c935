/*
 * Turns the user's answer about one occurrence into a return value and flags in the shared run
 * state.
 */
#include "AskToReplace.h"

#include "ModalAnswer.h"

namespace {

constexpr int kConfirmationStep = 9;

} // namespace

bool AskToReplace(RunServices& services, RunState& state, const std::string& context, std::size_t offset,
                  std::size_t length, const std::string& replacement, const std::string& fileName) {
    services.GoToStep(kConfirmationStep);
    const int answer = services.ConfirmReplacement(context, offset, length, replacement, fileName);
    services.PumpMessages();
    // Yes to all also replaces the current occurrence; an answer other than yes, yes to all or
    // cancel merely skips it.
    if (answer == AnswerYesToAll)
        state.AskEachReplace = false;
    else if (answer == AnswerCancel)
        state.StopRequested = true;
    return answer == AnswerYes || answer == AnswerYesToAll;
}
