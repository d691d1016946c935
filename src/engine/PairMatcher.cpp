#include "PairMatcher.h"

#include <algorithm>
#include <bit>

namespace {

constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

// A symbol is a byte, with this bit when the byte begins a character.
constexpr std::uint16_t kCharacterStart = 0x100;
constexpr std::uint16_t kSpaceSymbol = kCharacterStart | 32;     // a whitespace run, in whitespace mode
constexpr std::uint16_t kLineBreakSymbol = kCharacterStart | 10; // a line break, with "l"

// Find texts up to this length are compared at each candidate before the automaton takes over.
constexpr std::size_t kShortFindText = 32;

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

PairMatcher::Scan::Scan(const PairMatcher& matcher, const unsigned char* data, std::size_t size)
    : entries_(matcher.encoding_, data, size), before_(matcher.encoding_, data, size) {
    if (matcher.spanningSymbols_)
        starts_.resize(std::bit_ceil(matcher.symbols_.size()));
}

PairMatcher::PairMatcher(std::string_view findText, const PairOptions& options, TextEncoding encoding)
    : encoding_(encoding), caseSensitive_(options.CaseSensitive), whiteSpaceRuns_(options.IgnoreWhiteSpaces),
      wholeWords_(options.WholeWords), anyLineBreak_(options.AnyLineBreak), wordBounds_(options.WordBounds),
      bounded_(wholeWords_ || wordBounds_) {
    for (int byte = 0; byte < 256; ++byte) {
        const auto compared = static_cast<unsigned char>(byte);
        compared_[byte] =
            !caseSensitive_ && IsLowerAscii(compared) ? static_cast<unsigned char>(compared - 32) : compared;
    }
    const std::string text = whiteSpaceRuns_ ? CollapseWhiteSpace(findText) : std::string(findText);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // The find text falls into characters by the rules of the buffers it is made for; a symbol for each
    // byte, as the scan makes them.
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = bytes[at];
        if (whiteSpaceRuns_ && IsWhiteSpaceByte(byte)) {
            symbols_.push_back(kSpaceSymbol);
            spanningSymbols_ = true;
            ++at;
            continue;
        }
        if (anyLineBreak_ && (byte == kLineFeed || byte == kCarriageReturn)) {
            symbols_.push_back(kLineBreakSymbol);
            spanningSymbols_ = true;
            at += byte == kCarriageReturn && at + 1 < text.size() && bytes[at + 1] == kLineFeed ? 2 : 1;
            continue;
        }
        const std::size_t length = CharacterLength(encoding_, bytes, text.size(), at);
        symbols_.push_back(static_cast<std::uint16_t>(kCharacterStart | compared_[byte]));
        for (std::size_t k = 1; k < length; ++k)
            symbols_.push_back(bytes[at + k]);
        at += length;
    }
    if (symbols_.empty())
        return;
    shortAscii_ = !spanningSymbols_ && symbols_.size() <= kShortFindText &&
                  std::all_of(symbols_.begin(), symbols_.end(), [](std::uint16_t symbol) {
                      return symbol >= kCharacterStart && symbol < kCharacterStart + 0x80;
                  });
    if (shortAscii_)
        for (const std::uint16_t symbol : symbols_)
            shortPattern_ += static_cast<char>(symbol & 0xFF);

    // How many symbols still match after a mismatch: the longest proper prefix that ends the part matched.
    fallback_.assign(symbols_.size() + 1, 0);
    for (std::size_t matched = 2; matched <= symbols_.size(); ++matched) {
        std::uint32_t candidate = fallback_[matched - 1];
        while (candidate > 0 && symbols_[candidate] != symbols_[matched - 1])
            candidate = fallback_[candidate];
        if (symbols_[candidate] == symbols_[matched - 1])
            ++candidate;
        fallback_[matched] = candidate;
    }

    // The anchors must stand at fixed distances from the first in every occurrence: a run or a line
    // break may take more than one byte, so the last anchor is the symbol before the first of them (or
    // that symbol itself when the find text begins with one: a whitespace anchor alone).
    lastOffset_ = symbols_.size() - 1;
    for (std::size_t index = 0; index < symbols_.size(); ++index) {
        if (Spans(symbols_[index])) {
            lastOffset_ = index == 0 ? 0 : index - 1;
            break;
        }
    }
    first_ = AnchorFor(symbols_.front());
    last_ = AnchorFor(symbols_[lastOffset_]);
    // The second byte as a third anchor, where it lies between the two.
    middleOffset_ = lastOffset_ >= 2 ? 1 : 0;
    middle_ = AnchorFor(symbols_[middleOffset_]);
}

bool PairMatcher::Spans(std::uint16_t symbol) const {
    return (whiteSpaceRuns_ && symbol == kSpaceSymbol) || (anyLineBreak_ && symbol == kLineBreakSymbol);
}

PairMatcher::Anchor PairMatcher::AnchorFor(std::uint16_t symbol) const {
    Anchor anchor;
    const auto patternByte = static_cast<unsigned char>(symbol & 0xFF);
    if (Spans(symbol)) {
        // Any whitespace byte: a line break begins with one too.
        anchor.White = true;
    } else if ((symbol & kCharacterStart) != 0 && !caseSensitive_ && IsUpperAscii(patternByte)) {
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
    if (symbols_.empty() || size < symbols_.size())
        return size;
    const std::size_t lastStart = size - symbols_.size();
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

std::size_t PairMatcher::FindNext(const unsigned char* data, std::size_t size, std::size_t from,
                                  const Preceding& preceding, Scan& scan, std::size_t& start) const {
    const std::size_t length = symbols_.size();
    if (length == 0 || from >= size)
        return NoMatch;
    // `from` begins a character, and what lies before it may have been written over already.
    scan.entries_.Floor(preceding.Intact);
    scan.entries_.Know(from);
    scan.before_.Floor(preceding.Intact);
    scan.before_.Know(from);
    const std::size_t ringMask = scan.starts_.empty() ? 0 : scan.starts_.size() - 1;
    std::size_t* const starts = scan.starts_.data();
    std::size_t tokens = 0;
    std::size_t at = from;
    std::size_t boundary = from; // the first character boundary at or after `at`
    std::uint32_t matched = 0;
    bool whiteBefore = preceding.Written ? preceding.Byte != NoByte &&
                                               IsWhiteSpaceByte(static_cast<unsigned char>(preceding.Byte))
                                         : from > 0 && IsWhiteSpaceByte(data[from - 1]);
    while (true) {
        if (matched == 0) {
            // Nothing is under way: on to the next place where an occurrence could begin, at a boundary.
            std::size_t candidate = NextCandidate(data, size, at, scan.cursor_);
            while (true) {
                if (candidate >= size)
                    return NoMatch;
                if (candidate > boundary) {
                    scan.entries_.Know(boundary);
                    boundary = scan.entries_.BoundaryFrom(candidate);
                }
                if (candidate == boundary)
                    break;
                candidate = NextCandidate(data, size, boundary, scan.cursor_);
            }
            if (candidate != at) {
                at = candidate;
                whiteBefore = IsWhiteSpaceByte(data[at - 1]);
            }
            if (shortAscii_ && at + length <= size) {
                // A short find text of ASCII characters is compared at once: from a boundary, ASCII bytes
                // are characters of their own. Whether or not it occurs here, the next try is the next byte.
                bool fits = true;
                for (std::size_t index = 0; index < length && fits; ++index)
                    fits = compared_[data[at + index]] == static_cast<unsigned char>(symbols_[index]);
                if (fits && (!bounded_ || Bounded(data, size, from, preceding, scan, at, at + length - 1))) {
                    start = at;
                    return at + length - 1;
                }
                whiteBefore = IsWhiteSpaceByte(data[at]);
                boundary = ++at;
                if (at >= size)
                    return NoMatch;
                continue;
            }
        }

        const unsigned char byte = data[at];
        const bool characterStart = at == boundary;
        if (characterStart)
            boundary = at + CharacterLength(encoding_, data, size, at);
        std::uint16_t symbol;
        std::size_t last = at;
        if (whiteSpaceRuns_ && IsWhiteSpaceByte(byte)) {
            const bool insideRun = whiteBefore;
            whiteBefore = true;
            if (insideRun) {
                if (++at >= size)
                    return NoMatch;
                continue;
            }
            symbol = kSpaceSymbol;
        } else {
            whiteBefore = false;
            if (anyLineBreak_ && (byte == kLineFeed || byte == kCarriageReturn)) {
                symbol = kLineBreakSymbol;
                if (byte == kCarriageReturn && at + 1 < size && data[at + 1] == kLineFeed)
                    boundary = ++last + 1;
            } else {
                symbol =
                    characterStart ? static_cast<std::uint16_t>(kCharacterStart | compared_[byte]) : byte;
            }
        }

        while (matched > 0 && symbols_[matched] != symbol)
            matched = fallback_[matched];
        if (symbols_[matched] == symbol)
            ++matched;
        if (spanningSymbols_)
            starts[tokens++ & ringMask] = at;
        if (matched == length) {
            const std::size_t first =
                spanningSymbols_ ? starts[(tokens - length) & ringMask] : last + 1 - length;
            // The occurrence must end with a character, and stand where its bounds allow.
            if (last + 1 == boundary &&
                (!bounded_ || Bounded(data, size, from, preceding, scan, first, last))) {
                start = first;
                return last;
            }
            matched = fallback_[matched];
        }
        at = last + 1;
        if (at >= size)
            return NoMatch;
    }
}

bool PairMatcher::Bounded(const unsigned char* data, std::size_t size, std::size_t from,
                          const Preceding& preceding, Scan& scan, std::size_t start, std::size_t last) const {
    const bool afterWritten = start == from && preceding.Written;
    if (wholeWords_) {
        const int before = afterWritten ? preceding.Byte : start > 0 ? data[start - 1] : NoByte;
        if (before != NoByte && !IsWhiteSpaceByte(static_cast<unsigned char>(before)))
            return false;
        if (last + 1 < size && !IsWhiteSpaceByte(data[last + 1]))
            return false;
    }
    if (wordBounds_) {
        const bool wordBefore = afterWritten ? preceding.WordCharacter
                                             : start > 0 && WordCharacterBefore(data, size, start, scan);
        if (wordBefore || (last + 1 < size && WordCharacterAt(data, size, last + 1)))
            return false;
    }
    return true;
}

bool PairMatcher::WordCharacterBefore(const unsigned char* data, std::size_t size, std::size_t end,
                                      Scan& scan) const {
    (void)size;
    std::size_t start = 0;
    if (!scan.entries_.StartBefore(end, start))
        start = scan.before_.StartOf(end - 1);
    return IsWordCharacter(encoding_,
                           std::string_view(reinterpret_cast<const char*>(data + start), end - start));
}

bool PairMatcher::WordCharacterAt(const unsigned char* data, std::size_t size, std::size_t at) const {
    const std::size_t length = CharacterLength(encoding_, data, size, at);
    return IsWordCharacter(encoding_, std::string_view(reinterpret_cast<const char*>(data + at), length));
}
