#include "PairMatcher.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORVANE_SSE2 1
#endif

namespace {

constexpr unsigned char kSpace = 32;

constexpr bool IsLowerAscii(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }
constexpr bool IsUpperAscii(unsigned char byte) { return byte >= 'A' && byte <= 'Z'; }

// Every maximal run of whitespace, at the ends too, becomes one space.
std::string CollapseWhiteSpace(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    for (char c : text) {
        const bool white = IsWhiteSpaceByte(static_cast<unsigned char>(c));
        if (!white)
            collapsed += c;
        else if (collapsed.empty() || collapsed.back() != ' ')
            collapsed += ' ';
    }
    return collapsed;
}

} // namespace

PairMatcher::PairMatcher(std::string_view findText, const PairOptions& options)
    : caseSensitive_(options.CaseSensitive), whiteSpaceRuns_(options.IgnoreWhiteSpaces),
      wholeWords_(options.WholeWords) {
    pattern_ = whiteSpaceRuns_ ? CollapseWhiteSpace(findText) : std::string(findText);
    if (!caseSensitive_) {
        for (char& c : pattern_) {
            if (IsLowerAscii(static_cast<unsigned char>(c)))
                c = static_cast<char>(c - 32);
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char compared = static_cast<unsigned char>(byte);
        if (whiteSpaceRuns_ && IsWhiteSpaceByte(compared))
            compared = kSpace;
        else if (!caseSensitive_ && IsLowerAscii(compared))
            compared = static_cast<unsigned char>(compared - 32);
        compared_[byte] = compared;
    }
    if (pattern_.empty())
        return;

    // The second anchor must stand at a fixed distance from the first in every occurrence: in whitespace
    // mode a run of any length may follow a space of the pattern, so it is the last byte before the
    // first space.
    secondOffset_ = pattern_.size() - 1;
    if (whiteSpaceRuns_) {
        const std::size_t space = pattern_.find(' ');
        if (space != std::string::npos)
            secondOffset_ = space == 0 ? 0 : space - 1;
    }
    first_ = AnchorFor(static_cast<unsigned char>(pattern_.front()));
    second_ = AnchorFor(static_cast<unsigned char>(pattern_[secondOffset_]));
}

PairMatcher::Anchor PairMatcher::AnchorFor(unsigned char patternByte) const {
    Anchor anchor;
    if (whiteSpaceRuns_ && patternByte == kSpace) {
        anchor.White = true;
    } else if (!caseSensitive_ && IsUpperAscii(patternByte)) {
        // A letter and its lower case differ in bit 5 only; setting it folds exactly those two bytes.
        anchor.Fold = 0x20;
        anchor.Value = static_cast<unsigned char>(patternByte | 0x20);
    } else {
        anchor.Value = patternByte;
    }
    return anchor;
}

namespace {

bool Fits(unsigned char fold, unsigned char value, bool white, unsigned char byte) {
    return white ? IsWhiteSpaceByte(byte) : (byte | fold) == value;
}

#ifdef SORVANE_SSE2
__m128i FitsBlock(__m128i block, __m128i fold, __m128i value, bool white) {
    if (!white)
        return _mm_cmpeq_epi8(_mm_or_si128(block, fold), value);
    const __m128i zeroOrTab =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_setzero_si128()), _mm_cmpeq_epi8(block, _mm_set1_epi8(9)));
    const __m128i lineBreak =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(10)), _mm_cmpeq_epi8(block, _mm_set1_epi8(13)));
    return _mm_or_si128(_mm_or_si128(zeroOrTab, lineBreak), _mm_cmpeq_epi8(block, _mm_set1_epi8(32)));
}
#endif

} // namespace

std::size_t PairMatcher::SearchBlocks(const unsigned char* data, std::size_t size, std::size_t from,
                                      Cursor& cursor) const {
    cursor.Candidates = 0;
    // Every pattern byte takes at least one buffer byte, so no occurrence starts after size - length.
    if (pattern_.empty() || size < pattern_.size())
        return size;
    const std::size_t lastStart = size - pattern_.size();
    std::size_t position = from;
#ifdef SORVANE_SSE2
    constexpr std::size_t kLane = 16;
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(first_.Fold));
    const __m128i firstValue = _mm_set1_epi8(static_cast<char>(first_.Value));
    const __m128i secondFold = _mm_set1_epi8(static_cast<char>(second_.Fold));
    const __m128i secondValue = _mm_set1_epi8(static_cast<char>(second_.Value));
    const auto lane = [&](const unsigned char* at) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + secondOffset_));
        const __m128i fit = _mm_and_si128(FitsBlock(first, firstFold, firstValue, first_.White),
                                          FitsBlock(second, secondFold, secondValue, second_.White));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(fit)));
    };
    // The second anchor's bytes stay inside the buffer since it lies within the pattern's length.
    while (position + kBlockSpan <= lastStart + 1) {
        const unsigned char* at = data + position;
        const std::uint64_t mask = lane(at) | (lane(at + kLane) << kLane) | (lane(at + 2 * kLane) << (2 * kLane)) |
                                   (lane(at + 3 * kLane) << (3 * kLane));
        if (mask != 0) {
            cursor.BlockStart = position;
            cursor.Candidates = mask;
            return position + static_cast<std::size_t>(std::countr_zero(mask));
        }
        position += kBlockSpan;
    }
#endif
    for (; position <= lastStart; ++position) {
        if (Fits(first_.Fold, first_.Value, first_.White, data[position]) &&
            Fits(second_.Fold, second_.Value, second_.White, data[position + secondOffset_]))
            return position;
    }
    return size;
}

std::size_t PairMatcher::MatchRunMode(const unsigned char* data, std::size_t size, std::size_t start,
                                      int before) const {
    const bool whiteBefore = before != NoByte && IsWhiteSpaceByte(static_cast<unsigned char>(before));
    if (wholeWords_ && before != NoByte && !whiteBefore)
        return NoMatch;
    if (IsWhiteSpaceByte(data[start]) && whiteBefore)
        return NoMatch; // inside a run
    std::size_t at = start;
    for (std::size_t index = 0; index < pattern_.size(); ++index) {
        if (index > 0) {
            ++at;
            // The inside of a run was seen with its first byte.
            while (at < size && IsWhiteSpaceByte(data[at]) && IsWhiteSpaceByte(data[at - 1]))
                ++at;
            if (at >= size)
                return NoMatch;
        }
        if (compared_[data[at]] != static_cast<unsigned char>(pattern_[index]))
            return NoMatch;
    }
    if (wholeWords_ && at + 1 < size && !IsWhiteSpaceByte(data[at + 1]))
        return NoMatch;
    return at;
}
