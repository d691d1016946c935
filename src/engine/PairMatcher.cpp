#include "PairMatcher.h"

#include <bit>

namespace {

constexpr unsigned char kSpace = 32;

constexpr bool IsLowerAscii(unsigned char byte) {
    return byte >= 'a' && byte <= 'z';
}
constexpr bool IsUpperAscii(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z';
}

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

    // The anchors must stand at fixed distances from the first in every occurrence: in whitespace mode
    // a run of any length may follow a space of the pattern, so the last anchor is the byte before the
    // first space (or the space itself when the pattern begins with one: a whitespace anchor alone).
    lastOffset_ = pattern_.size() - 1;
    if (whiteSpaceRuns_) {
        const std::size_t space = pattern_.find(' ');
        if (space != std::string::npos)
            lastOffset_ = space == 0 ? 0 : space - 1;
    }
    first_ = AnchorFor(static_cast<unsigned char>(pattern_.front()));
    last_ = AnchorFor(static_cast<unsigned char>(pattern_[lastOffset_]));
    // The second byte as a third anchor, where it lies between the two.
    middleOffset_ = lastOffset_ >= 2 ? 1 : 0;
    middle_ = AnchorFor(static_cast<unsigned char>(pattern_[middleOffset_]));
    firstUnchecked_ = middleOffset_ + 1;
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
    anchor.Folds.fill(anchor.Fold);
    anchor.Values.fill(anchor.Value);
    return anchor;
}

namespace {

bool Fits(unsigned char fold, unsigned char value, bool white, unsigned char byte) {
    return white ? IsWhiteSpaceByte(byte) : (byte | fold) == value;
}

#ifdef SORVANE_PAIR_MATCHER_SSE2
// The whitespace bytes among the 64 from `at`: one bit each.
std::uint64_t WhiteSpaceCandidates(const unsigned char* at) {
    std::uint64_t mask = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * lane));
        const __m128i zeroOrTab =
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_setzero_si128()), _mm_cmpeq_epi8(block, _mm_set1_epi8(9)));
        const __m128i lineBreak =
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(10)), _mm_cmpeq_epi8(block, _mm_set1_epi8(13)));
        const __m128i white =
            _mm_or_si128(_mm_or_si128(zeroOrTab, lineBreak), _mm_cmpeq_epi8(block, _mm_set1_epi8(32)));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(white)))
                << (16 * lane);
    }
    return mask;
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
#ifdef SORVANE_PAIR_MATCHER_SSE2
    // The anchors' bytes stay inside the buffer since they lie within the pattern's length.
    while (position + kBlockSpan <= lastStart + 1) {
        const std::uint64_t mask =
            first_.White ? WhiteSpaceCandidates(data + position) : BlockCandidates(data + position);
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
            Fits(middle_.Fold, middle_.Value, middle_.White, data[position + middleOffset_]) &&
            Fits(last_.Fold, last_.Value, last_.White, data[position + lastOffset_]))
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
