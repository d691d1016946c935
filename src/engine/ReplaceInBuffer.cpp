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

// One pass of a pair over a buffer. The buffer as it stands is always the `written_` bytes of new
// contents at `target_` followed by the input from `copied_` on; the target is set at the first
// replacement. A replace text no longer than the shortest occurrence never makes the buffer grow, so
// then the new contents are written over the old ones, never overtaking the bytes still to be scanned;
// otherwise they go into a scratch block that takes the buffer's place at the end.
class PairPass {
public:
    PairPass(std::string& buffer, const PairMatcher& matcher, const std::string& replacement,
             const std::string& fileName, RunState& state, RunServices& services)
        : buffer_(buffer), matcher_(matcher), replacement_(replacement), fileName_(fileName), state_(state),
          services_(services), data_(buffer.data()), input_(reinterpret_cast<const unsigned char*>(data_)),
          size_(buffer.size()), mayGrow_(replacement.size() > matcher.ShortestOccurrence()),
          unattended_(services.IsUnattended()) {}

    // Scans the whole buffer; true when something was replaced.
    bool Run(long long& occurrences, long long& replacements);

private:
    bool Asking() const { return state_.AskEachReplace && !unattended_; }
    bool Replaced() const { return target_ != nullptr; }

    int ByteBefore(std::size_t start) const {
        if (start > copied_)
            return input_[start - 1];
        return written_ > 0 ? static_cast<unsigned char>(target_[written_ - 1]) : PairMatcher::NoByte;
    }

    // Lets messages through for every interval boundary up to `position`; false when the run stops.
    bool PumpUpTo(std::size_t position);
    // Replaces, without asking, every occurrence from the position on, letting messages through on
    // the way, until the end, a stop, or a run that asks again (left at the candidate to ask about).
#if defined(__GNUC__)
    [[gnu::noinline]] // a function of its own, so that its loop gets the registers to itself
#endif
    void
    ReplaceQuietly();
    // Takes the quiet loop's state back (passed by value, so that the loop's own stays in registers).
    void KeepProgress(PairMatcher::Cursor cursor, std::size_t position, std::size_t written,
                      std::size_t copied, long long replaced) {
        cursor_ = cursor;
        position_ = position;
        written_ = written;
        copied_ = copied;
        found_ += replaced;
        made_ += replaced;
    }
    // Handles the occurrence from `start` to `last`: counts it, asks when the run asks, replaces it.
    void HandleOccurrence(std::size_t start, std::size_t last);
    void MakeRoom(std::size_t start);
    void Replace(std::size_t start, std::size_t last);
    void Finish();
    void LeaveBufferWhole();

    std::string& buffer_;
    const PairMatcher& matcher_;
    const std::string& replacement_;
    const std::string& fileName_;
    RunState& state_;
    RunServices& services_;
    char* const data_;
    const unsigned char* const input_;
    const std::size_t size_;
    const bool mayGrow_;
    const bool unattended_;

    PairMatcher::Cursor cursor_;
    std::size_t position_ = 0;
    std::size_t nextPump_ = 0;
    std::optional<ScratchBlock> scratch_;
    char* target_ = nullptr;
    std::size_t room_ = 0;
    std::size_t written_ = 0;
    std::size_t copied_ = 0;
    long long found_ = 0;
    long long made_ = 0;
};

bool PairPass::Run(long long& occurrences, long long& replacements) {
    try {
        while (position_ < size_ && !state_.StopRequested) {
            if (!Asking() && Replaced()) {
                ReplaceQuietly();
                continue;
            }
            const std::size_t start = matcher_.NextCandidate(input_, size_, position_, cursor_);
            if (!PumpUpTo(std::min(start, size_ - 1)) || start >= size_)
                break;
            const int before = matcher_.NeedsByteBefore() ? ByteBefore(start) : PairMatcher::NoByte;
            const std::size_t last = matcher_.MatchAt(input_, size_, start, before);
            if (last == PairMatcher::NoMatch) {
                position_ = start + 1;
                continue;
            }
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

void PairPass::ReplaceQuietly() {
    // The hot loop of a run that does not ask: its state in locals, so that it stays in registers, and
    // written back before anything is called that might fail or look at it.
    const PairMatcher& matcher = matcher_;
    const unsigned char* const input = input_;
    char* const data = data_;
    const std::size_t size = size_;
    const char* const replaceData = replacement_.data();
    const std::size_t replaceLength = replacement_.size();
    const bool needsByteBefore = matcher.NeedsByteBefore();
    const bool inPlace = !mayGrow_;
    PairMatcher::Cursor cursor = cursor_;
    std::size_t position = position_;
    std::size_t nextPump = nextPump_;
    char* target = target_;
    std::size_t room = room_;
    std::size_t written = written_;
    std::size_t copied = copied_;
    long long found = 0;

    while (true) {
        const std::size_t start = matcher.NextCandidate(input, size, position, cursor);
        if (start >= nextPump || start >= size) {
            // Messages pass for the boundaries up to the candidate, or to the end when there is none;
            // nothing before it can start an occurrence.
            if (position < size) {
                position = std::min(start, size);
                KeepProgress(cursor, position, written, copied, found);
                found = 0;
                const bool goOn = PumpUpTo(std::min(start, size - 1));
                nextPump = nextPump_;
                if (!goOn || Asking())
                    return;
            }
            if (start >= size) {
                position = size;
                break;
            }
        }
        int before = PairMatcher::NoByte;
        if (needsByteBefore) {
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
        const std::size_t unchanged = start - copied;
        if (written + unchanged + replaceLength > room) {
            KeepProgress(cursor, position, written, copied, found);
            found = 0;
            MakeRoom(start);
            target = target_;
            room = room_;
        }
        if (!inPlace || written != copied)
            MoveShortSpan(target + written, data + copied, unchanged);
        written += unchanged;
        MoveShortSpan(target + written, replaceData, replaceLength);
        written += replaceLength;
        copied = last + 1;
        ++found;
        position = last + 1;
    }
    KeepProgress(cursor, position, written, copied, found);
}

void PairPass::HandleOccurrence(std::size_t start, std::size_t last) {
    ++found_;
    const std::size_t length = last - start + 1;
    int answer = AnswerYes;
    if (Asking()) {
        const ConfirmationContext context = CutConfirmationContext(
            std::string_view(target_, written_), std::string_view(data_ + copied_, size_ - copied_),
            written_ + (start - copied_), written_ + (last - copied_));
        services_.GoToStep(kConfirmationStep);
        answer = services_.ConfirmReplacement(context.Text, context.Offset, length, replacement_, fileName_);
        services_.PumpMessages();
        if (answer == AnswerYesToAll)
            state_.AskEachReplace = false;
        else if (answer == AnswerCancel)
            state_.StopRequested = true;
    }
    const bool accepted = answer == AnswerYes || answer == AnswerYesToAll;
    if (unattended_ || (!state_.StopRequested && accepted))
        Replace(start, last);
    position_ = last + 1;
}

void PairPass::MakeRoom(std::size_t start) {
    const std::size_t needed = (start - copied_) + replacement_.size();
    if (!Replaced()) {
        if (mayGrow_) {
            scratch_.emplace(InitialRoom(size_, matcher_.ShortestOccurrence(), replacement_.size()), size_);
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

void PairPass::Replace(std::size_t start, std::size_t last) {
    MakeRoom(start);
    const std::size_t unchanged = start - copied_;
    if (mayGrow_ || written_ != copied_)
        MoveShortSpan(target_ + written_, data_ + copied_, unchanged);
    written_ += unchanged;
    MoveShortSpan(target_ + written_, replacement_.data(), replacement_.size());
    written_ += replacement_.size();
    copied_ = last + 1;
    ++made_;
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

bool ReplaceInBuffer(std::string& buffer, const std::string& findText, const std::string& replaceText,
                     const std::string& optionLetters, const std::string& fileName, long long& occurrences,
                     long long& replacements, RunState& state, RunServices& services) {
    const PairMatcher matcher(DecodeCellText(findText), ReadOptionLetters(optionLetters));
    if (matcher.Empty())
        return false;
    const std::string replacement = DecodeCellText(replaceText);
    PairPass pass(buffer, matcher, replacement, fileName, state, services);
    return pass.Run(occurrences, replacements);
}
