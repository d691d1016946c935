#include "ConfirmationContext.h"

namespace {

constexpr std::size_t kReach = 512;
constexpr int kLineBreaks = 8;

constexpr bool IsLineBreak(unsigned char byte) {
    return byte == 10 || byte == 13;
}

} // namespace

ConfirmationContext CutConfirmationContext(std::string_view head, std::string_view tail, std::size_t start,
                                           std::size_t last) {
    const std::size_t size = head.size() + tail.size();
    const auto at = [&](std::size_t position) {
        return static_cast<unsigned char>(position < head.size() ? head[position]
                                                                 : tail[position - head.size()]);
    };

    std::size_t first = start;
    int breaks = 0;
    while (first > 0 && !(breaks >= kLineBreaks && IsLineBreak(at(first))) && start - first < kReach) {
        if (IsLineBreak(at(first)))
            ++breaks;
        --first;
    }
    while (first < start && IsLineBreak(at(first)))
        ++first;

    std::size_t end = last;
    breaks = 0;
    while (end + 1 < size && !(breaks >= kLineBreaks && IsLineBreak(at(end))) && end - start < kReach) {
        if (IsLineBreak(at(end)))
            ++breaks;
        ++end;
    }
    while (end > last && IsLineBreak(at(end)))
        --end;

    ConfirmationContext context;
    context.Offset = start - first;
    context.Text.reserve(end - first + 1);
    for (std::size_t position = first; position <= end; ++position) {
        const unsigned char byte = at(position);
        const bool shown = byte >= 32 || byte == 9 || byte == 10 || byte == 13;
        context.Text += shown ? static_cast<char>(byte) : '.';
    }
    return context;
}
