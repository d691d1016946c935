/*
 * Saves and loads single texts and lists of texts as named values of one preferences key. Each
 * call builds its value names from the scope's prefix, opens its own key object and turns the
 * key's answer into a StoreOutcome. A list is spread over a count value and numbered item values,
 * so reading must get the count first and then ask for that many items.
 */
#include "StoredValues.h"

#include "common/TextProcedures.h"
#include "platform/CodePage.h"
#include "platform/PreferencesStore.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view DefaultGroup = "Default";

std::string CutToStoredLength(std::string_view text) {
    return std::string(text.substr(0, MaxStoredTextBytes));
}

std::string ValueName(const StoreScope& scope, std::string_view name) {
    return CutToStoredLength(scope.ValuePrefix + "." + std::string(name));
}

StoreOutcome CannotSet(const std::string& valueName) {
    return {ToCodePage("未能设定 '") + valueName + ToCodePage("' 的数据")};
}

// Only the fixed pieces are converted to the code page; the value name is joined as it stands.
StoreOutcome NotTextType(const std::string& valueName) {
    return {ToCodePage("非法的 '") + valueName + ToCodePage("' 数据类型")};
}

// Only the NotText state becomes a failure; every other state passes as success, with whatever
// Read left in the text.
StoreOutcome ReadFromKey(const PreferencesKey& key, const StoreScope& scope, std::string_view name,
                         std::string& text, std::size_t maxBytes = MaxStoredTextBytes) {
    const std::string valueName = ValueName(scope, name);
    if (key.Read(valueName, text, maxBytes) == StoredValueState::NotText)
        return NotTextType(valueName);
    return {};
}

// A decimal whole number, sign allowed, nothing else around it; anything else counts as 0.
int ParseCount(std::string_view text) {
    int count = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over first.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, count);
    if (stop != end)
        return 0;
    // An overflowing number is still consumed to its end but leaves count at 0, so it is caught
    // here: "99999999999" gives 1024 and "-99999999999" gives 0.
    if (error == std::errc::result_out_of_range)
        return *text.data() == '-' ? 0 : MaxStoredListItems;
    // Reached by an empty text or a lone "+", where nothing is left to parse.
    if (error != std::errc())
        return 0;
    return std::clamp(count, 0, MaxStoredListItems);
}

} // namespace

StoreScope ProgramStoreScope() {
    return {ApplicationKeyName(), RemoveSpaces(ApplicationTitleAtStart)};
}

StoreOutcome WriteStoredString(std::string_view name, std::string_view text, const StoreScope& scope) {
    const std::string valueName = ValueName(scope, name);
    PreferencesKey key(scope.KeyName, DefaultGroup);
    if (!key.Write(valueName, CutToStoredLength(text)))
        return CannotSet(valueName);
    return {};
}

StoreOutcome ReadStoredString(std::string_view name, std::string& text, const StoreScope& scope) {
    const PreferencesKey key(scope.KeyName, DefaultGroup);
    return ReadFromKey(key, scope, name, text);
}

StoreOutcome WriteStoredList(std::string_view name, const std::vector<std::string>& texts,
                             const StoreScope& scope) {
    const std::string list(name);
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(texts.size() + 1);
    // The count goes in first, so that the failure message below can name it through front().
    values.emplace_back(ValueName(scope, list + ".ItemsCount"), std::to_string(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        values.emplace_back(ValueName(scope, list + ".Item" + std::to_string(i)), texts[i]);
    PreferencesKey key(scope.KeyName, DefaultGroup);
    if (!key.Write(values))
        return CannotSet(values.front().first);
    return {};
}

StoreOutcome ReadStoredList(std::string_view name, std::vector<std::string>& texts, const StoreScope& scope) {
    texts.clear();
    const std::string list(name);
    const PreferencesKey key(scope.KeyName, DefaultGroup);
    std::string countText;
    if (StoreOutcome outcome = ReadFromKey(key, scope, list + ".ItemsCount", countText); !outcome.Ok())
        return outcome;
    const int count = ParseCount(countText);
    texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string item;
        // The limit is one byte above the longest item kept, so that an overlong one shows itself:
        // it arrives with 4096 bytes and is dropped, whereas a limit of 4095 would make its cut
        // form look whole. The list can therefore end up shorter than the count.
        if (StoreOutcome outcome =
                ReadFromKey(key, scope, list + ".Item" + std::to_string(i), item, MaxStoredItemBytes + 1);
            !outcome.Ok())
            return outcome;
        // Longer than any path the system opens: left out, since cut it would name another file.
        if (item.size() > MaxStoredItemBytes)
            continue;
        texts.push_back(std::move(item));
    }
    return {};
}
