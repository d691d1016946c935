#pragma once

#include "batch/OptionLetters.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORVANE_PAIR_MATCHER_SSE2 1
#endif

// The scan calls these once per candidate; a call each would cost more than the work.
#if defined(__GNUC__)
#define SORVANE_HOT_INLINE [[gnu::always_inline]] inline
#else
#define SORVANE_HOT_INLINE inline
#endif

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
    SORVANE_HOT_INLINE std::size_t NextCandidate(const unsigned char* data, std::size_t size,
                                                 std::size_t from, Cursor& cursor) const {
        if (cursor.Candidates != 0 && from >= cursor.BlockStart && from - cursor.BlockStart < kBlockSpan) {
            const std::uint64_t left = cursor.Candidates & (~std::uint64_t(0) << (from - cursor.BlockStart));
            if (left != 0)
                return cursor.BlockStart + static_cast<std::size_t>(std::countr_zero(left));
            from = cursor.BlockStart + kBlockSpan;
        }
#ifdef SORVANE_PAIR_MATCHER_SSE2
        // Close candidates come block after block: the next block is tried here, without a call.
        if (!first_.White && from + kBlockSpan + pattern_.size() <= size + 1) {
            const std::uint64_t mask = BlockCandidates(data + from);
            if (mask != 0) {
                cursor.BlockStart = from;
                cursor.Candidates = mask;
                return from + static_cast<std::size_t>(std::countr_zero(mask));
            }
            from += kBlockSpan;
        }
#endif
        return SearchBlocks(data, size, from, cursor);
    }

    // Whether MatchAt looks at the byte before a candidate.
    bool NeedsByteBefore() const {
        return wholeWords_ || whiteSpaceRuns_;
    }

    // The last position of the occurrence that starts at the candidate `start`, or NoMatch. `before` is
    // the byte that stands before `start` in the buffer as it now stands (earlier replacements
    // included), or NoByte at its very start.
    SORVANE_HOT_INLINE std::size_t MatchAt(const unsigned char* data, std::size_t size, std::size_t start,
                                           int before) const {
        if (whiteSpaceRuns_)
            return MatchRunMode(data, size, start, before);
        if (wholeWords_ && before != NoByte && !IsWhiteSpaceByte(static_cast<unsigned char>(before)))
            return NoMatch;
        // A candidate's anchors fit already; so does the last byte, the last anchor in this mode.
        const std::size_t length = pattern_.size();
        const auto* pattern = reinterpret_cast<const unsigned char*>(pattern_.data());
        const unsigned char* at = data + start;
        if (caseSensitive_) {
            for (std::size_t index = firstUnchecked_; index + 1 < length; ++index) {
                if (at[index] != pattern[index])
                    return NoMatch;
            }
        } else {
            for (std::size_t index = firstUnchecked_; index + 1 < length; ++index) {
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

#ifdef SORVANE_PAIR_MATCHER_SSE2
    // The candidates among the 64 positions from `at` (for anchors that are no whitespace).
    SORVANE_HOT_INLINE std::uint64_t BlockCandidates(const unsigned char* at) const {
        const auto load = [](const unsigned char* from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        };
        const auto vector = [](const std::array<unsigned char, 16>& bytes) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        };
        const __m128i firstFold = vector(first_.Folds), firstValue = vector(first_.Values);
        const __m128i middleFold = vector(middle_.Folds), middleValue = vector(middle_.Values);
        const __m128i lastFold = vector(last_.Folds), lastValue = vector(last_.Values);
        std::uint64_t mask = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const unsigned char* from = at + 16 * lane;
            const __m128i fit = _mm_and_si128(
                _mm_and_si128(
                    _mm_cmpeq_epi8(_mm_or_si128(load(from), firstFold), firstValue),
                    _mm_cmpeq_epi8(_mm_or_si128(load(from + middleOffset_), middleFold), middleValue)),
                _mm_cmpeq_epi8(_mm_or_si128(load(from + lastOffset_), lastFold), lastValue));
            mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(fit)))
                    << (16 * lane);
        }
        return mask;
    }
#endif

    // One byte of the find text as the candidate search tests it: (byte | Fold) == Value, or any
    // whitespace byte when White is set. The block search reads Fold and Value sixteen times over.
    struct Anchor {
        unsigned char Fold = 0;
        unsigned char Value = 0;
        bool White = false;
        alignas(16) std::array<unsigned char, 16> Folds{};
        alignas(16) std::array<unsigned char, 16> Values{};
    };

    Anchor AnchorFor(unsigned char patternByte) const;
    std::size_t SearchBlocks(const unsigned char* data, std::size_t size, std::size_t from,
                             Cursor& cursor) const;
    std::size_t MatchRunMode(const unsigned char* data, std::size_t size, std::size_t start,
                             int before) const;

    std::string pattern_; // collapsed in whitespace mode, upper-cased when letter case is ignored
    bool caseSensitive_;
    bool whiteSpaceRuns_;
    bool wholeWords_;
    std::array<unsigned char, 256> compared_{}; // each byte as it is compared with the pattern
    // The candidate search tests up to three bytes of the pattern at distances that are the same in
    // every occurrence: the first, the second (middleOffset_ 1, or 0 when there is none between) and the
    // last before any space of a collapsed pattern.
    Anchor first_;
    Anchor middle_;
    Anchor last_;
    std::size_t middleOffset_ = 0;
    std::size_t lastOffset_ = 0;
    std::size_t firstUnchecked_ = 1; // the first pattern byte that MatchAt compares; those before are anchors
};
