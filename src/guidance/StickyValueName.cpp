/*
 * Decides whether a message may still appear by the mere existence of a value; its content is
 * never read. The name depends on title, owner and message alone, so asking and silencing must use
 * the same three to meet the same value.
 */
#include "StickyValueName.h"

#include "common/AsciiCase.h"
#include "common/TextProcedures.h"
#include "platform/PreferencesStore.h"

namespace {

constexpr std::string_view CommonGroup = "Common";
constexpr std::size_t FirstLineBytes = 255;
constexpr std::size_t MessageKeyBytes = 48;

std::string MessageKey(std::string_view message) {
    // Without a line break find returns npos, and the whole message counts as the first line.
    std::string_view firstLine = message.substr(0, message.find('\n'));
    std::string key = PrintableOnly(firstLine.substr(0, FirstLineBytes));
    // Cut only after the filtering, so dropped bytes do not use up the 48.
    if (key.size() > MessageKeyBytes)
        key.resize(MessageKeyBytes);
    for (char& c : key)
        c = AsciiLower(c);
    return key;
}

} // namespace

std::string StickyValueName(std::string_view message, std::string_view ownerName, std::string_view title) {
    return RemoveSpaces(title) + "." + std::string(ownerName) + ":" + MessageKey(message);
}

StickyAnswer StickyMessageWanted(std::string_view message, std::string_view ownerName) {
    StickyAnswer answer;
    answer.StickyValueName = StickyValueName(message, ownerName);
    const PreferencesKey key(ApplicationKeyName(), CommonGroup);
    answer.Wanted = !key.Exists(answer.StickyValueName);
    return answer;
}

void SuppressStickyMessage(std::string_view valueName) {
    PreferencesKey key(ApplicationKeyName(), CommonGroup);
    key.Write(valueName, ""); // a failure leaves the message unsilenced, which is all it can mean
}
