#include "GitGlobalExcludes.h"

#include "common/AsciiCase.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace {

// Configuration files are small; a larger one is not read.
constexpr std::uint64_t kLargestConfigFile = 1 << 20;

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// A value as git reads it: double quotes group, "\" escapes, "#" or ";" outside quotes begin a comment,
// blanks outside quotes at either end go.
std::string ValueOf(std::string_view raw) {
    std::string value;
    std::size_t kept = 0; // the length up to the last character that is not an unquoted blank
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            kept = value.size();
        } else if (c == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'b' ? '\b' : next;
            kept = value.size();
        } else if (!quoted && (c == '#' || c == ';')) {
            break;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (!value.empty())
                value += c;
        } else {
            value += c;
            kept = value.size();
        }
    }
    value.resize(kept);
    return value;
}

std::optional<std::string> SettingInFile(const std::string& path) {
    std::string text;
    if (path.empty() || ReadWholeFile(path, text, kLargestConfigFile) != ReadResult::Ok)
        return std::nullopt;
    return ExcludesFileSetting(text);
}

} // namespace

std::optional<std::string> ExcludesFileSetting(std::string_view config) {
    std::optional<std::string> found;
    bool inCore = false;
    std::size_t start = 0;
    while (start < config.size()) {
        std::size_t end = config.find('\n', start);
        if (end == std::string_view::npos)
            end = config.size();
        std::string_view line = Trimmed(config.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            // "[core]" only: a subsection ("[core "x"]") is a section of its own.
            inCore = AsciiEqualIgnoringCase(Trimmed(line.substr(1, close - 1)), "core");
            line = Trimmed(line.substr(close + 1));
            if (line.empty())
                continue;
        }
        if (!inCore)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            !AsciiEqualIgnoringCase(Trimmed(line.substr(0, equals)), "excludesfile"))
            continue;
        found = ValueOf(line.substr(equals + 1));
    }
    return found;
}

std::string GitGlobalExcludesFile() {
    const std::string home = HomeFolderPath();
    const std::string config = ConfigFolder();
    std::optional<std::string> setting;
    for (const std::string& file :
         {std::string("/etc/gitconfig"), config.empty() ? config : config + "git/config",
          home.empty() ? home : home + ".gitconfig"})
        if (auto value = SettingInFile(file))
            setting = value;
    if (!setting)
        return config.empty() ? std::string() : config + "git/ignore";
    // The configuration is UTF-8, as the names on disk; a name the code page cannot hold is not read.
    setting = ToCodePageExact(*setting);
    if (!setting)
        return std::string();
    // An empty setting names no file; "~/" is the home folder; a relative name has no folder to stand in.
    if (setting->starts_with("~/"))
        return home.empty() ? std::string() : home + setting->substr(2);
    if (setting->empty() || setting->front() != '/')
        return std::string();
    return *setting;
}
