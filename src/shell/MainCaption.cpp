/*
 * Puts the whole caption together first and cuts it by bytes afterwards, walking from the start
 * because a trail byte looks like a lead byte when seen alone.
 */
#include "MainCaption.h"

#include "common/PathProcedures.h"

#include <algorithm>

namespace {
constexpr std::size_t kCaptionLength = 255;
}

std::string CutWithoutSplitting(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        // In the code page a byte from 0x81 up leads a character of two bytes.
        const std::size_t next = end + (static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1);
        if (next > limit)
            break;
        end = next;
    }
    // A lead byte that ends the text still counts as two, so end can be one past the size here.
    return text.substr(0, std::min(end, text.size()));
}

std::string MainCaption(const std::string& title, bool modified, const std::string& definitionFileName) {
    std::string caption = title + " [";
    if (modified)
        caption += '*';
    caption += FileNamePart(definitionFileName);
    caption += ']';
    return CutWithoutSplitting(caption, kCaptionLength);
}
