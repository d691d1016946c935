#include "KnownFolders.h"

#include "common/PathProcedures.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// An environment variable that names an absolute path; the XDG rules ignore relative ones.
std::optional<std::string> AbsolutePathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

// $HOME, or the home folder of the user's account when the environment has none.
std::optional<std::string> HomeFolder() {
    if (auto home = AbsolutePathFromEnvironment("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::nullopt;
    return std::string(found->pw_dir);
}

// The home folder without its trailing separators, so that "/Desktop" can follow it; empty for the root.
std::string HomeStem(std::string home) {
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    return home;
}

// The value of a line such as XDG_DESKTOP_DIR="$HOME/Desktop", as the shell that sources the file would
// see it: quotes removed, backslash escapes undone, a leading $HOME (or ${HOME}) put in. Only an absolute
// result or one under $HOME counts, as the file's own rules say.
std::optional<std::string> UserDirValue(std::string_view raw, const std::string& homeStem) {
    std::string value;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && i + 1 < raw.size())
            value += raw[++i];
        else if (!quoted && (c == ' ' || c == '\t' || c == '#'))
            break;
        else
            value += c;
    }
    for (std::string_view variable : {"${HOME}", "$HOME"}) {
        if (value.compare(0, variable.size(), variable) == 0 &&
            (value.size() == variable.size() || value[variable.size()] == '/')) {
            const std::string path = homeStem + value.substr(variable.size());
            return path.empty() ? "/" : path;
        }
    }
    if (value.empty() || value.front() != '/')
        return std::nullopt;
    return value;
}

std::optional<std::string> DesktopFromUserDirs(const std::string& homeStem) {
    const std::string configFolder =
        AbsolutePathFromEnvironment("XDG_CONFIG_HOME").value_or(homeStem + "/.config");
    std::ifstream file(configFolder + "/user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    std::optional<std::string> desktop;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0)
            continue;
        // As in the shell, a later assignment wins.
        if (auto value = UserDirValue(std::string_view(line).substr(start + kKey.size()), homeStem))
            desktop = value;
    }
    return desktop;
}

std::string AsFolder(const std::string& path) {
    return AddTrailingBackslash(ToCodePage(path));
}

} // namespace

std::string DesktopFolder() {
    const std::optional<std::string> home = HomeFolder();
    if (!home)
        return {};
    const std::string homeStem = HomeStem(*home);
    return AsFolder(DesktopFromUserDirs(homeStem).value_or(homeStem + "/Desktop"));
}

std::string AppDataFolder() {
    if (auto dataHome = AbsolutePathFromEnvironment("XDG_DATA_HOME"))
        return AsFolder(*dataHome);
    const std::optional<std::string> home = HomeFolder();
    if (!home)
        return {};
    return AsFolder(HomeStem(*home) + "/.local/share");
}

std::string HomeFolderPath() {
    const std::optional<std::string> home = HomeFolder();
    return home ? AsFolder(HomeStem(*home)) : std::string();
}

std::string ConfigFolder() {
    if (auto configHome = AbsolutePathFromEnvironment("XDG_CONFIG_HOME"))
        return AsFolder(*configHome);
    const std::optional<std::string> home = HomeFolder();
    return home ? AsFolder(HomeStem(*home) + "/.config") : std::string();
}

std::string DesktopOrHomeFolder() {
    const std::string desktop = DesktopFolder();
    if (!desktop.empty() && FolderExists(desktop))
        return desktop;
    return HomeFolderPath();
}
