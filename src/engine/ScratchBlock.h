#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The block that new contents which may grow are written into. One is kept between passes of a thread
// (up to a limit), so that a large buffer has its pages faulted in once rather than on every pass; a
// kept block's whole length is room to write into.
class ScratchBlock {
public:
    // Takes the kept block, or makes one of expectedSize bytes when it is smaller than atLeast.
    ScratchBlock(std::size_t expectedSize, std::size_t atLeast);

    char* Data() { return block_.data(); }
    std::size_t Room() const { return block_.size(); }

    // More room for `needed` bytes after the first `written`, which are kept. The block grows to what
    // the rest would need if it grew like the part done so far (`copied` bytes of `total` read).
    void Grow(std::size_t written, std::size_t needed, std::size_t copied, std::size_t total);

    // Makes the first `length` bytes the buffer's contents; the buffer's old block is kept for the next
    // pass.
    void PutInPlaceOf(std::string& buffer, std::size_t length);

private:
    std::string block_;
};

// memmove for the short spans between close occurrences, without a call. Every byte is read before any
// is written in the short cases, so overlapping spans (moving bytes towards the front) work too.
inline void MoveShortSpan(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memmove(to, from, count);
    } else if (count >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else {
        for (std::size_t index = 0; index < count; ++index)
            to[index] = from[index];
    }
}
