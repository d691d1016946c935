/*
 * Cuts the text shown around an occurrence in three passes: it widens byte by byte to line breaks
 * or the reach, pulls both ends in to whole characters, then copies the bytes with control bytes
 * masked. Positions count through head and tail as one buffer until the final offset, which counts
 * from the start of the cut text. The occurrence must lie inside that buffer, since positions are
 * not checked.
 */
#include "ConfirmationContext.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace {

constexpr std::size_t kReach = 512;
constexpr int kLineBreaks = 8;

constexpr bool IsLineBreak(unsigned char byte) {
    return byte == 10 || byte == 13;
}

} // namespace

ConfirmationContext CutConfirmationContext(std::string_view head, std::string_view tail, std::size_t start,
                                           std::size_t last, TextEncoding encoding) {
    const std::size_t size = head.size() + tail.size();
    const auto at = [&](std::size_t position) {
        return static_cast<unsigned char>(position < head.size() ? head[position]
                                                                 : tail[position - head.size()]);
    };

    std::size_t first = start;
    int breaks = 0;
    // The occurrence's own first byte is tested too, so a line break there counts. The ninth break
    // ends the walk: line feeds alone give eight lines above, CR LF pairs four.
    while (first > 0 && !(breaks >= kLineBreaks && IsLineBreak(at(first))) && start - first < kReach) {
        if (IsLineBreak(at(first)))
            ++breaks;
        --first;
    }
    while (first < start && IsLineBreak(at(first)))
        ++first;

    std::size_t end = last;
    breaks = 0;
    // Measured from start, not last, so an occurrence longer than 512 bytes gets nothing after it.
    while (end + 1 < size && !(breaks >= kLineBreaks && IsLineBreak(at(end))) && end - start < kReach) {
        if (IsLineBreak(at(end)))
            ++breaks;
        ++end;
    }
    while (end > last && IsLineBreak(at(end)))
        --end;

    // The reach may end inside a character: such a character is left out. The occurrence itself begins
    // and ends on boundaries. In the code page, a character begins for sure after a byte that ends one.
    std::size_t from = first;
    if (encoding == TextEncoding::CodePage) {
        while (from > 0 && !EndsCodePageCharacter(at(from - 1)))
            --from;
    } else {
        // A UTF-8 character has at most four bytes, so three bytes back include the beginning of
        // one cut at first.
        from = first >= 3 ? first - 3 : 0;
    }
    std::string window;
    // Takes up to three bytes past end, so that a character beginning at end is seen whole.
    const std::size_t windowEnd = std::min(size, end + 4);
    window.reserve(windowEnd - from);
    for (std::size_t position = from; position < windowEnd; ++position)
        window += static_cast<char>(at(position));
    CharacterBounds bounds(encoding, reinterpret_cast<const unsigned char*>(window.data()), window.size());
    first = from + bounds.BoundaryFrom(first - from);
    const std::size_t lastStart = from + bounds.StartOf(end - from);
    // With end 200, a three-byte character starting at 199 would need byte 201, so end drops to
    // 198.
    if (lastStart + CharacterLength(encoding, reinterpret_cast<const unsigned char*>(window.data()),
                                    window.size(), lastStart - from) >
        end + 1)
        end = lastStart - 1;

    std::string text;
    text.reserve(end - first + 1);
    for (std::size_t position = first; position <= end; ++position) {
        const unsigned char byte = at(position);
        // One byte replaces one byte, so offsets into the buffer still fit the text.
        const bool shown = byte >= 32 || byte == 9 || byte == 10 || byte == 13;
        text += shown ? static_cast<char>(byte) : '.';
    }
    ConfirmationContext context;
    const std::size_t offset = start - first;
    const std::size_t length = last - start + 1;
    if (encoding == TextEncoding::CodePage) {
        context.Text = std::move(text);
        context.Offset = offset;
        context.Length = length;
        return context;
    }
    // Conversion can change byte counts, so the three parts are converted apart and measured
    // afterwards.
    const std::string before = ToCodePage(text.substr(0, offset));
    const std::string occurrence = ToCodePage(text.substr(offset, length));
    context.Text = before + occurrence + ToCodePage(text.substr(offset + length));
    context.Offset = before.size();
    context.Length = occurrence.size();
    return context;
}
