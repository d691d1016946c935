#include "IniFile.h"

#include <cstdint>
#include <limits>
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
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;

        const std::string_view content = TrimBlanks(line);
        if (!content.empty() && content.front() == '[') {
            const std::size_t close = content.find(']');
            if (close != std::string_view::npos)
                current = &ini.SectionForWriting(TrimBlanks(content.substr(1, close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, equals));
        if (name.empty())
            continue;
        bool added = false;
        std::string& value = ValueSlot(*current, name, added);
        if (added)
            value = line.substr(equals + 1);
    }
    return ini;
}

std::optional<std::string> IniFile::Serialise() const {
    std::size_t size = 0;
    for (const Section& section : sections_) {
        if (HasLineBreak(section.Name))
            return std::nullopt;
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
    const auto [found, added] = sectionIndex_.try_emplace(Folded(name), sections_.size());
    if (added)
        sections_.push_back(Section{std::string(name), {}, {}});
    return sections_[found->second];
}

std::string& IniFile::ValueSlot(Section& section, std::string_view name, bool& added) {
    const auto [found, isNew] = section.Index.try_emplace(Folded(name), section.Keys.size());
    if (isNew)
        section.Keys.push_back(IniKey{std::string(name), {}});
    added = isNew;
    return section.Keys[found->second].Value;
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    const auto position = found->Index.find(Folded(key));
    return position == found->Index.end() ? nullptr : &found->Keys[position->second].Value;
}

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
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::optional<int> ParseIniInteger(std::string_view text) {
    text = TrimBlanks(text);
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
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}
