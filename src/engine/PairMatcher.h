#pragma once

#include "batch/OptionLetters.h"

#include <array>
#include <cstddef>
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

    // findText is decoded (not in cell form).
    PairMatcher(std::string_view findText, const PairOptions& options);

    // True when the find text is empty: such a pair finds nothing.
    bool Empty() const { return pattern_.empty(); }
    // No occurrence is shorter: every byte of the (collapsed) find text takes at least one buffer byte.
    std::size_t ShortestOccurrence() const { return pattern_.size(); }

    // The first position at or after `from` whose leading bytes fit the find text, or `size` when there
    // is none. Every position where an occurrence starts is such a candidate; most others are skipped
    // a block at a time.
    std::size_t NextCandidate(const unsigned char* data, std::size_t size, std::size_t from) const;

    // The last position of the occurrence that starts at `start`, or NoMatch. `before` is the byte that
    // stands before `start` in the buffer as it now stands (earlier replacements included), or NoByte
    // at its very start.
    std::size_t MatchAt(const unsigned char* data, std::size_t size, std::size_t start, int before) const;

private:
    // One byte of the find text as the candidate search tests it: (byte | Fold) == Value, or any
    // whitespace byte when White is set.
    struct Anchor {
        unsigned char Fold = 0;
        unsigned char Value = 0;
        bool White = false;
    };

    Anchor AnchorFor(unsigned char patternByte) const;
    bool Fits(const Anchor& anchor, unsigned char byte) const {
        return anchor.White ? IsWhiteSpaceByte(byte) : (byte | anchor.Fold) == anchor.Value;
    }
    bool MatchesRunMode(const unsigned char* data, std::size_t size, std::size_t start,
                        std::size_t& last) const;

    std::string pattern_; // collapsed in whitespace mode, upper-cased when letter case is ignored
    bool caseSensitive_;
    bool whiteSpaceRuns_;
    bool wholeWords_;
    std::array<unsigned char, 256> compared_{}; // each byte as it is compared with the pattern
    Anchor first_;
    Anchor second_;
    std::size_t secondOffset_ = 0; // the second anchor's distance from the first, fixed in every match
};
