/*
 * Converts between the core's code-page bytes and the QString of widgets, with UTF-8 as the step
 * between them.
 */
#include "WidgetText.h"

#include "platform/CodePage.h"

#include <algorithm>

QString ShownText(std::string_view codePage) {
    return QString::fromStdString(ToUtf8(codePage));
}

std::optional<std::string> TypedText(const QString& shown) {
    return ToCodePageExact(shown.toStdString());
}

QString ShownPrefix(std::string_view codePage, std::size_t maxBytes) {
    if (codePage.size() <= maxBytes)
        return ShownText(codePage);
    // A byte from 0x81 up leads a two-byte character in this code page.
    std::size_t end = 0;
    // The walk starts at byte 0 because a second byte can itself be 0x81 or more, so looking back
    // from the limit could not tell where a character begins.
    while (end < maxBytes)
        end += static_cast<unsigned char>(codePage[end]) >= 0x81 ? 2 : 1;
    end = std::min(end, codePage.size());
    return ShownText(codePage.substr(0, end)) + QChar(0x2026);
}

QString TrimmedShown(const QString& shown) {
    qsizetype begin = 0;
    qsizetype end = shown.size();
    while (begin < end && shown[begin].unicode() <= 32)
        ++begin;
    while (end > begin && shown[end - 1].unicode() <= 32)
        --end;
    return shown.mid(begin, end - begin);
}
