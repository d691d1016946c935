#include "ReplaceInBuffer.h"

#include "AskToReplace.h"
#include "ConfirmationContext.h"
#include "ScratchBlock.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kPumpInterval = 1024;

// Room for new contents that may grow: the most they could need, but no more than a sixteenth over the
// size (a block that proves too small grows).
std::size_t InitialRoom(std::size_t size, std::size_t shortestOccurrence, std::size_t replaceLength) {
    const std::size_t most = size / shortestOccurrence * replaceLength + replaceLength;
    return std::min(most, size + size / 16 + replaceLength);
}

// One pass of a pair over a buffer. The buffer as it stands is always the `written_` bytes of new
// contents at `target_` followed by the input from `copied_` on; the target is set at the first
// replacement. A replace text no longer than the shortest occurrence never makes the buffer grow, so
// then the new contents are written over the old ones, never overtaking the bytes still to be scanned;
// otherwise they go into a scratch block that takes the buffer's place at the end.
class PairPass {
public:
    PairPass(std::string& buffer, const PreparedPair& pair, const std::string& fileName, RunState& state,
             RunServices& services)
        : buffer_(buffer), matcher_(pair.Matcher), replacement_(pair.Replacement),
          shownReplacement_(pair.ShownReplacement), fileName_(fileName), state_(state), services_(services),
          data_(buffer.data()), input_(reinterpret_cast<const unsigned char*>(data_)), size_(buffer.size()),
          mayGrow_(pair.Replacement.Longest > pair.Matcher.ShortestOccurrence()),
          unattended_(services.IsUnattended()), short_(pair.Matcher.Short()),
          scan_(pair.Matcher, input_, size_) {
        if (replacement_.TakesLineBreaks)
            fileLineBreak_ = FirstLineBreak(std::string_view(data_, size_), 0, size_);
    }

    // Scans the whole buffer; true when something was replaced.
    bool Run(long long& occurrences, long long& replacements);

private:
    bool Asking() const { return state_.AskEachReplace && !unattended_; }
    bool Replaced() const { return target_ != nullptr; }

    // What stands before the scan's position in the buffer as it now stands.
    PairMatcher::Preceding PrecedingNow() const {
        PairMatcher::Preceding preceding;
        preceding.Intact = copied_;
        if (Replaced() && position_ == copied_) {
            preceding.Written = true;
            if (written_ > 0) {
                preceding.Byte = static_cast<unsigned char>(target_[written_ - 1]);
                preceding.WordCharacter = wordCharacterWritten_;
            }
        }
        return preceding;
    }

    // Lets messages through for every interval boundary up to `position`; false when the run stops.
    bool PumpUpTo(std::size_t position);
    // Handles the occurrence from `start` to `last`: counts it, asks when the run asks, replaces it.
    void HandleOccurrence(std::size_t start, std::size_t last);
    void MakeRoom(std::size_t start, std::size_t replaceLength);
    void Replace(std::size_t start, std::size_t last, const std::string& replacement);
    void Finish();
    void LeaveBufferWhole();

    std::string& buffer_;
    const PairMatcher& matcher_;
    const PairReplacement& replacement_;
    const std::string& shownReplacement_;
    const std::string& fileName_;
    RunState& state_;
    RunServices& services_;
    char* const data_;
    const unsigned char* const input_;
    const std::size_t size_;
    const bool mayGrow_;
    const bool unattended_;
    const bool short_;
    PairMatcher::Scan scan_;
    std::optional<LineBreakKind> fileLineBreak_;

    std::size_t position_ = 0;
    std::size_t nextPump_ = 0;
    std::optional<ScratchBlock> scratch_;
    char* target_ = nullptr;
    std::size_t room_ = 0;
    std::size_t written_ = 0;
    std::size_t copied_ = 0;
    bool wordCharacterWritten_ = false;
    long long found_ = 0;
    long long made_ = 0;
};

bool PairPass::Run(long long& occurrences, long long& replacements) {
    try {
        while (position_ < size_ && !state_.StopRequested) {
            std::size_t start = 0;
            std::size_t last = PairMatcher::NoMatch;
            if (short_) {
                start = matcher_.FindShort(input_, size_, position_, copied_, scan_);
                if (start != PairMatcher::NoMatch)
                    last = start + matcher_.ShortestOccurrence() - 1;
            } else {
                last = matcher_.FindNext(input_, size_, position_, PrecedingNow(), scan_, start);
            }
            if (!PumpUpTo(last == PairMatcher::NoMatch ? size_ - 1 : start) || last == PairMatcher::NoMatch)
                break;
            HandleOccurrence(start, last);
        }
    } catch (...) {
        occurrences += found_;
        replacements += made_;
        LeaveBufferWhole();
        throw;
    }
    occurrences += found_;
    replacements += made_;
    if (!Replaced())
        return false;
    Finish();
    return true;
}

bool PairPass::PumpUpTo(std::size_t position) {
    while (nextPump_ <= position) {
        services_.PumpMessages();
        nextPump_ += kPumpInterval;
        if (state_.StopRequested)
            return false;
    }
    return true;
}

void PairPass::HandleOccurrence(std::size_t start, std::size_t last) {
    ++found_;
    bool accepted = true;
    if (Asking()) {
        const ConfirmationContext context = CutConfirmationContext(
            std::string_view(target_, written_), std::string_view(data_ + copied_, size_ - copied_),
            written_ + (start - copied_), written_ + (last - copied_), matcher_.Encoding());
        accepted = AskToReplace(services_, state_, context.Text, context.Offset, context.Length,
                                shownReplacement_, fileName_);
    }
    if (unattended_ || (!state_.StopRequested && accepted)) {
        std::optional<LineBreakKind> lineBreak;
        if (replacement_.TakesLineBreaks) {
            lineBreak = FirstLineBreak(std::string_view(data_, size_), start, last + 1);
            if (!lineBreak)
                lineBreak = fileLineBreak_;
        }
        Replace(start, last, replacement_.For(lineBreak));
    }
    position_ = last + 1;
}

void PairPass::MakeRoom(std::size_t start, std::size_t replaceLength) {
    const std::size_t needed = (start - copied_) + replaceLength;
    if (!Replaced()) {
        if (mayGrow_) {
            scratch_.emplace(InitialRoom(size_, matcher_.ShortestOccurrence(), replacement_.Longest), size_);
            target_ = scratch_->Data();
            room_ = scratch_->Room();
        } else {
            target_ = data_;
            room_ = size_;
        }
    }
    if (written_ + needed > room_) {
        scratch_->Grow(written_, needed, copied_, size_);
        target_ = scratch_->Data();
        room_ = scratch_->Room();
    }
}

void PairPass::Replace(std::size_t start, std::size_t last, const std::string& replacement) {
    MakeRoom(start, replacement.size());
    const std::size_t unchanged = start - copied_;
    // What now ends the new contents, read before the bytes before the occurrence may move.
    if (matcher_.WordBounds()) {
        if (!replacement.empty())
            wordCharacterWritten_ = replacement_.EndsWithWordCharacter;
        else if (unchanged > 0)
            wordCharacterWritten_ = matcher_.WordCharacterBefore(input_, size_, start, scan_);
    }
    if (mayGrow_ || written_ != copied_)
        MoveShortSpan(target_ + written_, data_ + copied_, unchanged);
    written_ += unchanged;
    MoveShortSpan(target_ + written_, replacement.data(), replacement.size());
    written_ += replacement.size();
    copied_ = last + 1;
    ++made_;
    if (state_.Trace)
        state_.Trace->back().push_back({start, last + 1 - start, replacement.size()});
}
void PairPass::Finish() {
    const std::size_t rest = size_ - copied_;
    if (mayGrow_) {
        if (written_ + rest > room_)
            scratch_->Grow(written_, rest, copied_, size_);
        std::memcpy(scratch_->Data() + written_, data_ + copied_, rest);
        scratch_->PutInPlaceOf(buffer_, written_ + rest);
    } else {
        if (written_ != copied_)
            std::memmove(data_ + written_, data_ + copied_, rest);
        buffer_.resize(written_ + rest);
    }
}

void PairPass::LeaveBufferWhole() {
    // In place, the replacements so far are followed by the rest; a scratch block is simply dropped.
    if (Replaced() && !mayGrow_ && written_ != copied_) {
        std::memmove(data_ + written_, data_ + copied_, size_ - copied_);
        buffer_.resize(written_ + size_ - copied_);
    }
}

} // namespace

bool ReplaceInBuffer(std::string& buffer, const PreparedPair& pair, const std::string& fileName,
                     long long& occurrences, long long& replacements, RunState& state,
                     RunServices& services) {
    if (pair.Matcher.Empty())
        return false;
    if (state.Trace)
        state.Trace->emplace_back();
    PairPass pass(buffer, pair, fileName, state, services);
    const bool replaced = pass.Run(occurrences, replacements);
    if (state.Trace && state.Trace->back().empty())
        state.Trace->pop_back();
    return replaced;
}

bool ReplaceInBuffer(std::string& buffer, const std::string& findText, const std::string& replaceText,
                     const std::string& optionLetters, const std::string& fileName, long long& occurrences,
                     long long& replacements, RunState& state, RunServices& services) {
    const PreparedPair pair(findText, replaceText, optionLetters, TextEncoding::CodePage);
    return ReplaceInBuffer(buffer, pair, fileName, occurrences, replacements, state, services);
}
