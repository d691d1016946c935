#include "ReplaceInBuffer.h"

#include "ConfirmationContext.h"
#include "ModalAnswer.h"
#include "PairMatcher.h"
#include "ScratchBlock.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kPumpInterval = 1024;
constexpr int kConfirmationStep = 9;

// Room for new contents that may grow: the most they could need, but no more than a sixteenth over the
// size (a block that proves too small grows).
std::size_t InitialRoom(std::size_t size, std::size_t shortestOccurrence, std::size_t replaceLength) {
    const std::size_t most = size / shortestOccurrence * replaceLength + replaceLength;
    return std::min(most, size + size / 16 + replaceLength);
}

// Shows one occurrence, `start` and `length` within the buffer as it stands (`written` followed by
// `rest`), and gives the answer, with the wizard moved on before and messages let through after.
int AskToReplace(RunServices& services, std::string_view written, std::string_view rest, std::size_t start,
                 std::size_t length, const std::string& replacement, const std::string& fileName) {
    const ConfirmationContext context = CutConfirmationContext(written, rest, start, start + length - 1);
    services.GoToStep(kConfirmationStep);
    const int answer = services.ConfirmReplacement(context.Text, context.Offset, length, replacement, fileName);
    services.PumpMessages();
    return answer;
}

} // namespace

bool ReplaceInBuffer(std::string& buffer, const std::string& findText, const std::string& replaceText,
                     const std::string& optionLetters, const std::string& fileName, long long& occurrences,
                     long long& replacements, RunState& state, RunServices& services) {
    const PairMatcher matcher(DecodeCellText(findText), ReadOptionLetters(optionLetters));
    if (matcher.Empty())
        return false;
    const std::string replacement = DecodeCellText(replaceText);
    const bool unattended = services.IsUnattended();
    // A replace text no longer than the shortest occurrence never makes the buffer grow, so the new
    // contents are written over the old ones, never overtaking the bytes still to be scanned.
    const bool mayGrow = replacement.size() > matcher.ShortestOccurrence();

    char* const data = buffer.data();
    const auto* input = reinterpret_cast<const unsigned char*>(data);
    const std::size_t size = buffer.size();
    const char* const replaceData = replacement.data();
    const std::size_t replaceLength = replacement.size();

    // The buffer as it stands is `written` bytes at `target` followed by the input from `copied` on;
    // the target is set at the first replacement. Kept in plain locals so that the scan keeps them in
    // registers.
    std::optional<ScratchBlock> scratch;
    char* target = nullptr;
    std::size_t room = 0;
    std::size_t written = 0;
    std::size_t copied = 0;
    long long found = 0;
    long long made = 0;

    bool asking = state.AskEachReplace && !unattended;
    bool stopped = state.StopRequested;
    std::size_t nextPump = 0;
    PairMatcher::Cursor cursor;
    std::size_t position = 0;
    try {
        while (position < size && !stopped) {
            const std::size_t start = matcher.NextCandidate(input, size, position, cursor);
            // Messages pass once for every 1024 bytes of the buffer as this pair found it.
            const std::size_t reached = std::min(start, size - 1);
            if (nextPump <= reached) {
                while (nextPump <= reached && !state.StopRequested) {
                    services.PumpMessages();
                    nextPump += kPumpInterval;
                }
                stopped = state.StopRequested;
                asking = state.AskEachReplace && !unattended;
                if (stopped)
                    break;
            }
            if (start >= size)
                break;

            int before = PairMatcher::NoByte;
            if (matcher.NeedsByteBefore()) {
                if (start > copied)
                    before = input[start - 1];
                else if (written > 0)
                    before = static_cast<unsigned char>(target[written - 1]);
            }
            const std::size_t last = matcher.MatchAt(input, size, start, before);
            if (last == PairMatcher::NoMatch) {
                position = start + 1;
                continue;
            }
            ++found;
            const std::size_t length = last - start + 1;

            bool accepted = true;
            if (asking) {
                const int answer = AskToReplace(services, std::string_view(target, written),
                                                std::string_view(data + copied, size - copied),
                                                written + (start - copied), length, replacement, fileName);
                if (answer == AnswerYesToAll)
                    state.AskEachReplace = false;
                else if (answer == AnswerCancel)
                    state.StopRequested = true;
                stopped = state.StopRequested;
                asking = state.AskEachReplace && !unattended;
                accepted = answer == AnswerYes || answer == AnswerYesToAll;
            }

            if (unattended || (!stopped && accepted)) {
                const std::size_t unchanged = start - copied;
                if (target == nullptr) {
                    if (mayGrow) {
                        scratch.emplace(InitialRoom(size, matcher.ShortestOccurrence(), replaceLength), size);
                        target = scratch->Data();
                        room = scratch->Room();
                    } else {
                        target = data;
                        room = size;
                    }
                }
                if (mayGrow) {
                    if (written + unchanged + replaceLength > room) {
                        scratch->Grow(written, unchanged + replaceLength, copied, size);
                        target = scratch->Data();
                        room = scratch->Room();
                    }
                    MoveShortSpan(target + written, data + copied, unchanged);
                } else if (written != copied) {
                    MoveShortSpan(target + written, data + copied, unchanged);
                }
                written += unchanged;
                MoveShortSpan(target + written, replaceData, replaceLength);
                written += replaceLength;
                copied = last + 1;
                ++made;
            }
            position = last + 1;
        }
    } catch (...) {
        // The buffer stays whole: in place, the replacements so far are followed by the rest.
        occurrences += found;
        replacements += made;
        if (target != nullptr && !mayGrow) {
            std::memmove(data + written, data + copied, size - copied);
            buffer.resize(written + size - copied);
        }
        throw;
    }
    occurrences += found;
    replacements += made;
    if (target == nullptr)
        return false;

    const std::size_t rest = size - copied;
    if (mayGrow) {
        if (written + rest > room)
            scratch->Grow(written, rest, copied, size);
        std::memcpy(scratch->Data() + written, data + copied, rest);
        scratch->PutInPlaceOf(buffer, written + rest);
    } else {
        if (written != copied)
            std::memmove(data + written, data + copied, rest);
        buffer.resize(written + rest);
    }
    return true;
}
