#include "ReplaceInBuffer.h"

#include "ConfirmationContext.h"
#include "ModalAnswer.h"
#include "PairMatcher.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kPumpInterval = 1024;
constexpr int kConfirmationStep = 9;

// Room for the new contents at the first replacement. A replace text no longer than the shortest
// occurrence never makes the buffer grow; a longer one may, and room that is never written costs no
// memory, so the most it could need is reserved, up to twice the size.
std::size_t InitialRoom(std::size_t size, std::size_t shortestOccurrence, std::size_t replaceLength) {
    if (replaceLength <= shortestOccurrence)
        return size;
    const std::size_t most = size / shortestOccurrence * replaceLength + replaceLength;
    return std::min(most, 2 * size + replaceLength);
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

    const auto* input = reinterpret_cast<const unsigned char*>(buffer.data());
    const std::size_t size = buffer.size();
    // The buffer as it stands is `output` followed by the input from `copied` on; output is built only
    // once something is replaced, and takes the buffer's place at the end.
    std::string output;
    std::size_t copied = 0;
    bool replaced = false;
    std::size_t nextPump = 0;

    const auto byteBefore = [&](std::size_t position) {
        if (position > copied)
            return static_cast<int>(input[position - 1]);
        return output.empty() ? PairMatcher::NoByte : static_cast<int>(static_cast<unsigned char>(output.back()));
    };
    // Lets messages through for every interval boundary up to `position`; false when the run stops.
    const auto pumpUpTo = [&](std::size_t position) {
        while (nextPump <= position) {
            services.PumpMessages();
            nextPump += kPumpInterval;
            if (state.StopRequested)
                return false;
        }
        return true;
    };

    std::size_t position = 0;
    while (position < size && !state.StopRequested) {
        const std::size_t start = matcher.NextCandidate(input, size, position);
        if (!pumpUpTo(std::min(start, size - 1)) || start >= size)
            break;
        const std::size_t last = matcher.MatchAt(input, size, start, byteBefore(start));
        if (last == PairMatcher::NoMatch) {
            position = start + 1;
            continue;
        }
        ++occurrences;
        const std::size_t length = last - start + 1;

        bool asked = false;
        int answer = AnswerYes;
        if (state.AskEachReplace && !unattended) {
            asked = true;
            const std::string_view rest(buffer.data() + copied, size - copied);
            const std::size_t startAsItStands = output.size() + (start - copied);
            const ConfirmationContext context =
                CutConfirmationContext(output, rest, startAsItStands, startAsItStands + length - 1);
            services.GoToStep(kConfirmationStep);
            answer = services.ConfirmReplacement(context.Text, context.Offset, length, replacement, fileName);
            services.PumpMessages();
            if (answer == AnswerYesToAll)
                state.AskEachReplace = false;
            else if (answer == AnswerCancel)
                state.StopRequested = true;
        }

        const bool accepted = !asked || answer == AnswerYes || answer == AnswerYesToAll;
        if (unattended || (!state.StopRequested && accepted)) {
            if (!replaced) {
                output.reserve(InitialRoom(size, matcher.ShortestOccurrence(), replacement.size()));
                replaced = true;
            }
            output.append(buffer, copied, start - copied);
            output.append(replacement);
            copied = last + 1;
            ++replacements;
        }
        position = last + 1;
    }

    if (replaced) {
        output.append(buffer, copied, size - copied);
        buffer.swap(output);
    }
    return replaced;
}
