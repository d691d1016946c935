#pragma once

#include "CharacterRules.h"
#include "batch/OptionLetters.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Finds where the find text of one pair occurs under the pair's options, in a buffer of one encoding.
// The find text and the buffer fall into characters (CharacterRules.h), and an occurrence always begins
// and ends on a character boundary. Letter case folds for ASCII letters that stand as characters of
// their own, never for a trail byte. In whitespace mode a run of whitespace in the buffer is seen once,
// as one space, at its first byte, and no occurrence starts inside a run; with "l" a line break (CR LF,
// LF or CR) is one character. In whole-word mode only whitespace and the ends of the buffer bound a word;
// with word bounds no word character may stand next to an occurrence.
//
// The search is the Knuth-Morris-Pratt automaton over symbols: one per byte of a character, the first
// byte folded and marked as a character's start, a whitespace run or a line break as one symbol. So the
// buffer is read once, whatever the find text, and the candidate search below skips the stretches where
// no occurrence can begin, a block at a time, whenever the automaton is back at its start.
class PairMatcher {
public:
    static constexpr std::size_t NoMatch = static_cast<std::size_t>(-1);
    static constexpr int NoByte = -1;

    // The candidates found in the last block searched, so that close candidates cost one search.
    struct Cursor {
        std::size_t BlockStart = 0;
        std::uint64_t Candidates = 0; // bit k: BlockStart + k
    };

    // What stands right before the position a search starts from, when that is text already written
    // (the end of a replacement); otherwise the buffer's own bytes tell.
    struct Preceding {
        bool Written = false;
        int Byte = NoByte;          // its last byte, NoByte when nothing stands before
        bool WordCharacter = false; // whether its last character is a word character
        std::size_t Intact = 0;     // where the buffer's own bytes begin (a character boundary): those
                                    // before may have been written over and are never read
    };

    // The state of one pass over one buffer, whose positions only go up.
    class Scan {
    public:
        Scan(const PairMatcher& matcher, const unsigned char* data, std::size_t size);

    private:
        friend class PairMatcher;
        Cursor cursor_;
        CharacterBounds entries_;         // where the automaton starts
        CharacterBounds before_;          // the characters before occurrences
        std::vector<std::size_t> starts_; // where the last symbols began, when symbols may span bytes
    };

    // findText is decoded (not in cell form) and in the encoding of the buffers to be searched.
    PairMatcher(std::string_view findText, const PairOptions& options,
                TextEncoding encoding = TextEncoding::CodePage);

    // True when the find text is empty: such a pair finds nothing.
    bool Empty() const { return symbols_.empty(); }
    // No occurrence is shorter: every symbol of the find text takes at least one buffer byte.
    std::size_t ShortestOccurrence() const { return symbols_.size(); }
    TextEncoding Encoding() const { return encoding_; }
    bool WordBounds() const { return wordBounds_; }

    // The first occurrence that begins at or after `from`: its last position, with its first in
    // `start`, or NoMatch. Calls of one scan come with `from` just after the last occurrence or later.
    std::size_t FindNext(const unsigned char* data, std::size_t size, std::size_t from,
                         const Preceding& preceding, Scan& scan, std::size_t& start) const;

    // Whether FindShort may stand for FindNext: a short find text of ASCII characters, no bounds looked at.
    bool Short() const { return shortAscii_ && !bounded_; }

    // FindNext for such a find text: each candidate at a character boundary is compared at once. The
    // start of the occurrence, or NoMatch; it is ShortestOccurrence() bytes long.
    SORVANE_HOT_INLINE std::size_t FindShort(const unsigned char* data, std::size_t size, std::size_t from,
                                             std::size_t intact, Scan& scan) const {
        const std::size_t length = symbols_.size();
        const auto* pattern = reinterpret_cast<const unsigned char*>(shortPattern_.data());
        std::size_t at = from;
        while (true) {
            const std::size_t candidate = NextCandidate(data, size, at, scan.cursor_);
            if (candidate >= size || length > size - candidate)
                return NoMatch;
            at = candidate + 1;
            // From a boundary, ASCII bytes are characters of their own; in the code page an ASCII byte
            // begins one for sure after a byte that ends one.
            if (encoding_ == TextEncoding::CodePage && candidate > intact &&
                !EndsCodePageCharacter(data[candidate - 1])) {
                scan.entries_.Floor(intact);
                if (scan.entries_.StartOf(candidate) != candidate)
                    continue;
            }
            std::size_t index = 0;
            while (index < length && compared_[data[candidate + index]] == pattern[index])
                ++index;
            if (index == length)
                return candidate;
        }
    }

    // Whether the character that ends just before `end` (above 0) in the buffer is a word character.
    bool WordCharacterBefore(const unsigned char* data, std::size_t size, std::size_t end, Scan& scan) const;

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
        if (!first_.White && from + kBlockSpan + symbols_.size() <= size + 1) {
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

    Anchor AnchorFor(std::uint16_t symbol) const;
    // Whether a symbol of the find text may take more than one buffer byte (a run or a line break).
    bool Spans(std::uint16_t symbol) const;
    std::size_t SearchBlocks(const unsigned char* data, std::size_t size, std::size_t from,
                             Cursor& cursor) const;
    bool Bounded(const unsigned char* data, std::size_t size, std::size_t from, const Preceding& preceding,
                 Scan& scan, std::size_t start, std::size_t last) const;
    bool WordCharacterAt(const unsigned char* data, std::size_t size, std::size_t at) const;

    TextEncoding encoding_;
    bool caseSensitive_;
    bool whiteSpaceRuns_;
    bool wholeWords_;
    bool anyLineBreak_;
    bool wordBounds_;
    bool bounded_; // whole words or word bounds: the places around an occurrence are looked at
    bool spanningSymbols_ = false; // a symbol of the find text may take more than one buffer byte
    bool shortAscii_ = false;      // a few ASCII characters, each one symbol
    std::string shortPattern_;     // their bytes as compared
    std::array<unsigned char, 256> compared_{}; // each byte as a character's start is compared
    std::vector<std::uint16_t> symbols_;        // the find text as the automaton reads it
    std::vector<std::uint32_t> fallback_;       // symbols matched after a mismatch, for each count matched
    // The candidate search tests up to three bytes of the find text at distances that are the same in
    // every occurrence: the first, the second (middleOffset_ 1, or 0 when there is none between) and the
    // last before any symbol that may take more than one byte.
    Anchor first_;
    Anchor middle_;
    Anchor last_;
    std::size_t middleOffset_ = 0;
    std::size_t lastOffset_ = 0;
};
