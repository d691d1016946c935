/*
 * Runs the table's pairs over one shared buffer, so a later pair can match text that an earlier
 * one inserted. The silent services answer every question with cancel, without showing anything.
 */
#include "ApplyPairs.h"

#include "ModalAnswer.h"
#include "ReplaceInBuffer.h"
#include "batch/BatchDefinition.h"

namespace {

constexpr std::size_t kOptionLettersLength = 255;

} // namespace

bool ApplyPairs(std::string& buffer, const Table& strings, const std::string& path, long long& occurrences,
                long long& replacements, RunState& state, RunServices& services) {
    bool changed = false;
    const int pairs = GridEntryCount(strings);
    for (int row = 1; row <= pairs; ++row) {
        // Only the option letters are cut; the find and replace cells are passed whole.
        const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, kOptionLettersLength);
        if (ReplaceInBuffer(buffer, strings.Cell(row, StringsColumn::Find),
                            strings.Cell(row, StringsColumn::Replace), letters, path, occurrences,
                            replacements, state, services))
            changed = true;
        // Messages are handled before the flag is read, so a stop requested during them prevents
        // the next pair; replacements already made stay in the buffer.
        services.PumpMessages();
        if (state.StopRequested)
            break;
    }
    return changed;
}

// AskToReplace turns this answer into a stop request and leaves the occurrence unreplaced.
int SilentRunServices::ConfirmReplacement(const std::string&, std::size_t, std::size_t, const std::string&,
                                          const std::string&) {
    return AnswerCancel;
}

int SilentRunServices::AskContinue(const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::string&) {
    return AnswerCancel;
}
