#pragma once

#include "batch/OptionLetters.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whitespace for both the "n" and the "w" option: exactly the bytes 0, tab, line feed, carriage return
// and space.
constexpr bool IsWhiteSpaceByte(unsigned char byte) {
    return byte == 0 || byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

// Finds where the find text of one pair occurs under the pair's options, one start position at a time.
// Letter case folds for the ASCII letters only. In whitespace mode a run of whitespace in the buffer is
// seen once, as one space, at its first byte, and no occurrence starts inside a run. In whole-word mode
// only whitespace and the ends of the buffer bound a word.
class PairMatcher {
public:
    static constexpr std::size_t NoMatch = static_cast<std::size_t>(-1);
    static constexpr int NoByte = -1;

    // The candidates found in the last block searched, so that close candidates cost one search.
    struct Cursor {
        std::size_t BlockStart = 0;
        std::uint64_t Candidates = 0; // bit k: BlockStart + k
    };

    // findText is decoded (not in cell form).
    PairMatcher(std::string_view findText, const PairOptions& options);

    // True when the find text is empty: such a pair finds nothing.
    bool Empty() const { return pattern_.empty(); }
    // No occurrence is shorter: every byte of the (collapsed) find text takes at least one buffer byte.
    std::size_t ShortestOccurrence() const { return pattern_.size(); }

    // The first position at or after `from` whose leading bytes fit the find text, or `size` when there
    // is none. Every position where an occurrence starts is such a candidate; most others are skipped
    // a block at a time. The positions asked for never go down while one cursor is used.
    std::size_t NextCandidate(const unsigned char* data, std::size_t size, std::size_t from, Cursor& cursor) const {
        if (cursor.Candidates != 0 && from >= cursor.BlockStart && from - cursor.BlockStart < kBlockSpan) {
            const std::uint64_t left = cursor.Candidates & (~std::uint64_t(0) << (from - cursor.BlockStart));
            if (left != 0)
                return cursor.BlockStart + static_cast<std::size_t>(std::countr_zero(left));
            from = cursor.BlockStart + kBlockSpan;
        }
        return SearchBlocks(data, size, from, cursor);
    }

    // Whether MatchAt looks at the byte before a candidate.
    bool NeedsByteBefore() const { return wholeWords_ || whiteSpaceRuns_; }

    // The last position of the occurrence that starts at the candidate `start`, or NoMatch. `before` is
    // the byte that stands before `start` in the buffer as it now stands (earlier replacements
    // included), or NoByte at its very start.
    std::size_t MatchAt(const unsigned char* data, std::size_t size, std::size_t start, int before) const {
        if (whiteSpaceRuns_)
            return MatchRunMode(data, size, start, before);
        if (wholeWords_ && before != NoByte && !IsWhiteSpaceByte(static_cast<unsigned char>(before)))
            return NoMatch;
        // A candidate's first and last bytes fit already.
        const std::size_t length = pattern_.size();
        const auto* pattern = reinterpret_cast<const unsigned char*>(pattern_.data());
        const unsigned char* at = data + start;
        if (caseSensitive_) {
            for (std::size_t index = 1; index + 1 < length; ++index) {
                if (at[index] != pattern[index])
                    return NoMatch;
            }
        } else {
            for (std::size_t index = 1; index + 1 < length; ++index) {
                if (compared_[at[index]] != pattern[index])
                    return NoMatch;
            }
        }
        const std::size_t last = start + length - 1;
        if (wholeWords_ && last + 1 < size && !IsWhiteSpaceByte(data[last + 1]))
            return NoMatch;
        return last;
    }

private:
    static constexpr std::size_t kBlockSpan = 64;

    // One byte of the find text as the candidate search tests it: (byte | Fold) == Value, or any
    // whitespace byte when White is set.
    struct Anchor {
        unsigned char Fold = 0;
        unsigned char Value = 0;
        bool White = false;
    };

    Anchor AnchorFor(unsigned char patternByte) const;
    std::size_t SearchBlocks(const unsigned char* data, std::size_t size, std::size_t from, Cursor& cursor) const;
    std::size_t MatchRunMode(const unsigned char* data, std::size_t size, std::size_t start, int before) const;

    std::string pattern_; // collapsed in whitespace mode, upper-cased when letter case is ignored
    bool caseSensitive_;
    bool whiteSpaceRuns_;
    bool wholeWords_;
    std::array<unsigned char, 256> compared_{}; // each byte as it is compared with the pattern
    Anchor first_;
    Anchor second_;
    std::size_t secondOffset_ = 0; // the second anchor's distance from the first, fixed in every match
};
