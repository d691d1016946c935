#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QSettings;

// The per-user store of the operating-system layer, standing in for the registry key
// HKEY_CURRENT_USER\Software\Harrowick\<application key>: one INI file, the XDG config folder /
// Harrowick / <application key>.ini, written through QSettings, whose groups are the subkeys
// ("Default", "Common").
//
// Value names and values are byte strings in the code page and come back byte for byte. On disk both
// are percent-escaped ASCII of those bytes: a value keeps the printable ASCII bytes except "%" and
// holds every other byte as "%" and two hexadecimal digits; a value name is escaped by QSettings' own
// key escaping, which writes every byte but letters, digits, "_", "-" and "." as "%XX" (a "/", which
// QSettings would take for a group separator, is handed over as a private-use character and appears
// as "%UF02F"). A hand-edited value that holds other characters is read as UTF-8 text and converted
// to the code page.
//
// Saving goes through QSettings' atomic save: a lock file beside the store serialises two programs,
// each save reads the file again under the lock and merges its own changes into what it finds, and
// the new contents go to a new file in the same folder that is flushed and renamed over the old one.
// A store file therefore always holds one complete save, whoever ended last. A lock left without its
// owner's process number by a program killed at that moment is cleared after a second, not the half
// minute QSettings would wait.

// Larger files are not read (nor replaced): far beyond what the program ever writes, small enough to
// parse at once.
constexpr std::uint64_t MaxPreferencesFileBytes = 4ull << 20;

// The path of the store file of an application key (code page).
std::string PreferencesFilePath(std::string_view applicationKeyName);

enum class StoredValueState { Found, Missing, NotText };

// One group of the store, open for reading and writing until it is destroyed.
class PreferencesKey {
public:
    // Opens the group, creating the folder and an empty store file when they are missing. The key
    // stays closed when they cannot be created, when the file is not a regular file or is larger than
    // MaxPreferencesFileBytes.
    PreferencesKey(std::string_view applicationKeyName, std::string_view group);
    ~PreferencesKey();
    PreferencesKey(const PreferencesKey&) = delete;
    PreferencesKey& operator=(const PreferencesKey&) = delete;

    bool IsOpen() const { return settings_ != nullptr; }

    // The value's bytes up to the first zero byte, at most maxBytes of them. A value that QSettings
    // reads as anything but one text (a list, a byte array, a variant) is NotText.
    StoredValueState Read(std::string_view valueName, std::string& value, std::size_t maxBytes) const;
    // Whether a value of that name exists, of any type.
    bool Exists(std::string_view valueName) const;

    // Sets the values and saves them in one save; true once they are on disk. Nothing is written
    // when the key is closed.
    bool Write(const std::vector<std::pair<std::string, std::string>>& values);
    bool Write(std::string_view valueName, std::string_view value);

private:
    std::string group_;
    std::unique_ptr<QSettings> settings_;
};
