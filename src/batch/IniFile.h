#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct IniKey {
    std::string Name;
    std::string Value;
};

// An INI file held in memory: named sections in file order, each with its keys in order. Names of
// sections and keys compare with the ASCII letters' case ignored, as Windows INI files do; values are
// bytes, kept verbatim and of any length (there is no cut at 2047 characters here).
class IniFile {
public:
    // Reads INI text. A line ends at CR LF, LF or a lone CR, or at the end of the text. A line
    // "[name]" (blanks before it allowed) starts a section; a line with "=" inside a section is a key:
    // its name is the text before the first "=", blanks trimmed, and its value everything after that
    // "=" exactly as it stands, blanks and quotes included, so that whatever Serialise wrote comes
    // back unchanged. Other lines are ignored. A repeated section continues the first one, and of a
    // repeated key the first value counts, as Windows reads such files.
    //
    // With a filter, only the keys for which it gives true are kept (given the section's and the key's
    // names), and a section is kept only when it keeps a key: so that a reader that wants a few keys
    // holds no more than those, whatever else a file holds.
    using KeyFilter = bool (*)(std::string_view section, std::string_view key);
    static IniFile Parse(std::string_view text, KeyFilter keep = nullptr);

    // The sections and keys in order, one "name=value" per line, every line ended by CR LF.
    // Nothing when a name or value holds a line break, since no reader could bring it back whole.
    std::optional<std::string> Serialise() const;

    // The value of a key, or nothing when the section or the key is missing.
    const std::string* Find(std::string_view section, std::string_view key) const;
    // The keys of a section in file order; none when the section is missing.
    std::span<const IniKey> KeysOf(std::string_view section) const;

    // Sets a key's value; a new section or key goes at the end.
    void WriteString(std::string_view section, std::string_view key, std::string value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // A missing key gives the default; a key with nothing after "=" gives the empty text.
    std::string ReadString(std::string_view section, std::string_view key, std::string fallback) const;
    // See ParseIniInteger; a missing key or a value that is not a number gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // Read as a whole number with the default 1 or 0; any number other than 0 is yes.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

private:
    // The keys of a section in file order, found by name through an open-addressing table of their
    // positions (a few bytes per key, so that a file of millions of keys stays small in memory).
    struct Section {
        std::string Name;
        std::vector<IniKey> Keys;
        std::vector<std::uint32_t> Slots; // position in Keys + 1, or 0 for a free slot

        std::size_t Position(std::string_view name) const; // of the key of that name, or Keys.size()
        void Reserve(std::size_t keys);
    };

    const Section* FindSection(std::string_view name) const;
    Section& SectionForWriting(std::string_view name);
    // The value of the key of that name, added empty at the end when the section lacks it.
    static std::string& ValueSlot(Section& section, std::string_view name, bool& added);

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // folded name -> position in sections_
};

// A whole number as INI values hold it: decimal with an optional sign, or hexadecimal after "0x",
// "0X" or "$"; blanks around it are allowed. Nothing for any other text and for numbers beyond the
// range of a 32-bit whole number.
std::optional<int> ParseIniInteger(std::string_view text);
