/*
 * Maps the three search depths to their cell texts and back. Both directions use the same strings,
 * each converted to the code page on first use and then kept, so a text written here compares
 * equal when read.
 */
#include "SubfolderDepth.h"

#include "platform/CodePage.h"

namespace {

const std::string& NoneText() {
    static const std::string text = ToCodePage("无");
    return text;
}

const std::string& FirstLevelText() {
    static const std::string text = ToCodePage("第一层");
    return text;
}

const std::string& AllText() {
    static const std::string text = ToCodePage("所有");
    return text;
}

} // namespace

SubfolderDepth SubfolderDepthFromText(const std::string& text) {
    if (text == FirstLevelText())
        return SubfolderDepth::FirstLevel;
    if (text == AllText())
        return SubfolderDepth::All;
    return SubfolderDepth::None;
}

std::string SubfolderDepthText(SubfolderDepth depth) {
    switch (depth) {
    case SubfolderDepth::FirstLevel:
        return FirstLevelText();
    case SubfolderDepth::All:
        return AllText();
    case SubfolderDepth::None:
        break;
    }
    // Also the answer for a value outside the enumeration.
    return NoneText();
}
