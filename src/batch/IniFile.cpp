/*
 * Turns INI text into sections of keys and back, and answers reads and writes of single values in
 * between. Parsing walks the text twice, once to count keys and once to store them, and stores
 * through the same section lookup and key slot routine that the write methods use. Sections and
 * keys stay in the order in which they were first added, which is also the order of serialising.
 * Hash indexes beside them hold positions rather than pointers, so they survive the lists growing.
 * Names compare without regard to ASCII case but keep their first spelling.
 */
#include "IniFile.h"

#include "common/AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char FoldAscii(char c) {
    return AsciiLower(c);
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Gives -1 for anything that is no hex digit; a decimal reader must also turn away 10 to 15
// itself.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// FNV-1a over the name with the ASCII letters' case folded, as names compare.
std::uint64_t FoldedHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

// The lines of INI text that matter: section lines and key lines, with names trimmed.
template <typename OnSection, typename OnKey>
void ForEachIniLine(std::string_view text, OnSection onSection, OnKey onKey) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // Taking an optional CR and then an optional LF makes CRLF one break, while either alone
        // also ends a line.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;

        const std::string_view content = TrimBlanks(line);
        // A line that starts with a bracket is never a key, even with "=" in it. Without the
        // closing bracket it is skipped and the section before it goes on; text after the bracket
        // is ignored.
        if (!content.empty() && content.front() == '[') {
            const std::size_t close = content.find(']');
            if (close != std::string_view::npos)
                onSection(TrimBlanks(content.substr(1, close - 1)));
            continue;
        }
        // The first "=" divides the line and the value keeps its blanks: "a = b=c" gives the name
        // "a" and the value " b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, equals));
        if (!name.empty())
            onKey(name, line.substr(equals + 1));
    }
}

} // namespace

IniFile IniFile::Parse(std::string_view text, KeyFilter keep) {
    // The keys each section keeps are counted first, so that every section is given room for exactly
    // its keys at once instead of growing to twice that.
    std::unordered_map<std::string, std::size_t> keysPerSection;
    std::size_t* counted = nullptr;
    std::string_view countedName;
    bool inSection = false;
    ForEachIniLine(
        text,
        [&](std::string_view name) {
            inSection = true;
            countedName = name;
            counted = nullptr;
        },
        [&](std::string_view name, std::string_view) {
            if (!inSection || (keep != nullptr && !keep(countedName, name)))
                return;
            // Looked up once per section header, at the first key kept. The pointer stays good
            // while other sections are counted, because an unordered_map does not move its
            // elements when it grows. Parts of a section that appears several times add up under
            // one folded name.
            if (counted == nullptr)
                counted = &keysPerSection[Folded(countedName)];
            ++*counted;
        });

    IniFile ini;
    Section* current = nullptr;
    std::string_view currentName;
    inSection = false;
    ForEachIniLine(
        text,
        [&](std::string_view name) {
            inSection = true;
            currentName = name;
            // Without a filter a section exists from its header on, even when empty. With one, it
            // is made only at its first kept key, so sections with nothing to keep leave no trace.
            // The pointer is renewed at each header, since adding a section may move the others.
            current = keep == nullptr ? &ini.SectionForWriting(name) : nullptr;
            if (current != nullptr && current->Keys.empty())
                current->Reserve(keysPerSection[Folded(name)]);
        },
        [&](std::string_view name, std::string_view value) {
            if (!inSection || (keep != nullptr && !keep(currentName, name)))
                return;
            if (current == nullptr) {
                current = &ini.SectionForWriting(currentName);
                if (current->Keys.empty())
                    current->Reserve(keysPerSection[Folded(currentName)]);
            }
            bool added = false;
            std::string& slot = ValueSlot(*current, name, added);
            // The first of several equal keys wins here, whereas WriteString overwrites.
            if (added)
                slot = value;
        });
    return ini;
}

std::optional<std::string> IniFile::Serialise() const {
    std::size_t size = 0;
    for (const Section& section : sections_) {
        // A line break inside a name or value would read back as separate lines, so the whole text
        // is refused before any of it is built.
        if (HasLineBreak(section.Name))
            return std::nullopt;
        // Four bytes for the two brackets and CRLF; below, three for "=" and CRLF.
        size += section.Name.size() + 4;
        for (const IniKey& key : section.Keys) {
            if (HasLineBreak(key.Name) || HasLineBreak(key.Value))
                return std::nullopt;
            size += key.Name.size() + key.Value.size() + 3;
        }
    }
    std::string text;
    text.reserve(size);
    for (const Section& section : sections_) {
        text += '[';
        text += section.Name;
        text += "]\r\n";
        for (const IniKey& key : section.Keys) {
            text += key.Name;
            text += '=';
            text += key.Value;
            text += "\r\n";
        }
    }
    return text;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const auto found = sectionIndex_.find(Folded(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

IniFile::Section& IniFile::SectionForWriting(std::string_view name) {
    // The index offered is the size before the push, which is the place the new section then
    // takes. The reference returned holds only until another section is added.
    const auto [found, added] = sectionIndex_.try_emplace(Folded(name), sections_.size());
    if (added)
        sections_.push_back(Section{std::string(name), {}, {}});
    return sections_[found->second];
}

// Gives the number of keys when the name is absent. Slots hold a key's position plus one, with 0
// for free, and their count is a power of two so that the mask can wrap the probe. The search ends
// because at least half the slots are free.
std::size_t IniFile::Section::Position(std::string_view name) const {
    if (Slots.empty())
        return Keys.size();
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t slot = FoldedHash(name) & mask; Slots[slot] != 0; slot = (slot + 1) & mask)
        if (AsciiEqualIgnoringCase(Keys[Slots[slot] - 1].Name, name))
            return Slots[slot] - 1;
    return Keys.size();
}

void IniFile::Section::Reserve(std::size_t keys) {
    Keys.reserve(keys);
    // At most half the slots in use keeps the probes short.
    std::size_t slots = 8;
    // Five keys need at least 10 slots and so get 16.
    while (slots < keys * 2)
        slots *= 2;
    if (slots <= Slots.size())
        return;
    // A key's slot depends on the mask, so after growing every key is entered anew.
    Slots.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t position = 0; position < Keys.size(); ++position) {
        std::size_t slot = FoldedHash(Keys[position].Name) & mask;
        while (Slots[slot] != 0)
            slot = (slot + 1) & mask;
        Slots[slot] = static_cast<std::uint32_t>(position + 1);
    }
}

// Finds the key's value or appends the key with an empty one, and tells which through added. The
// reference holds until the section gets another key.
std::string& IniFile::ValueSlot(Section& section, std::string_view name, bool& added) {
    const std::size_t found = section.Position(name);
    added = found == section.Keys.size();
    if (!added)
        return section.Keys[found].Value;
    // Growth must come before the mask is taken. With four keys in 8 slots, a fifth would need 10,
    // so room for eight keys is reserved, which makes 16 slots.
    if ((section.Keys.size() + 1) * 2 > section.Slots.size())
        section.Reserve(std::max<std::size_t>(section.Keys.size() * 2, 4));
    section.Keys.push_back(IniKey{std::string(name), {}});
    const std::size_t mask = section.Slots.size() - 1;
    std::size_t slot = FoldedHash(name) & mask;
    while (section.Slots[slot] != 0)
        slot = (slot + 1) & mask;
    // After the push, the size is the new key's position plus one, just what a slot stores.
    section.Slots[slot] = static_cast<std::uint32_t>(section.Keys.size());
    return section.Keys.back().Value;
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    const std::size_t position = found->Position(key);
    return position == found->Keys.size() ? nullptr : &found->Keys[position].Value;
}

// The view is empty for an unknown section and holds only while the section's keys are unchanged.
std::span<const IniKey> IniFile::KeysOf(std::string_view section) const {
    const Section* found = FindSection(section);
    return found == nullptr ? std::span<const IniKey>() : std::span<const IniKey>(found->Keys);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string value) {
    bool added = false;
    ValueSlot(SectionForWriting(section), key, added) = std::move(value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string fallback) const {
    const std::string* value = Find(section, key);
    return value == nullptr ? std::move(fallback) : *value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    const std::string* value = Find(section, key);
    if (value == nullptr)
        return fallback;
    // A value that is no number counts as if the key were missing.
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any number but 0 is true, so "-1" is; a word such as "yes" gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::optional<int> ParseIniInteger(std::string_view text) {
    text = TrimBlanks(text);
    // A sign is accepted only before decimal digits: "$1F" is 31, while "-$1F" fails at the "$".
    const bool hex = text.starts_with("0x") || text.starts_with("0X") || text.starts_with("$");
    bool negative = false;
    if (hex) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
    } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;

    const int base = hex ? 16 : 10;
    // One past the largest magnitude a 32-bit whole number can take, so that digits stop early.
    const std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The limit lets 2147483648 through for the sake of its negative, the smallest int; without
    // the minus sign it is turned away here, and so is "0x80000000".
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}
