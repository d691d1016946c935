#pragma once

#include <optional>
#include <string>
#include <string_view>

// The ignore file that git applies to every repository of the user who runs it: core.excludesFile as the
// system's configuration, the user's $XDG_CONFIG_HOME/git/config and ~/.gitconfig set it (read in that
// order, the last setting wins, "~/" is the home folder), otherwise $XDG_CONFIG_HOME/git/ignore
// (~/.config/git/ignore). In the code page; empty when no such file can be named.
std::string GitGlobalExcludesFile();

// The value of core.excludesFile in the text of one git configuration file, when the file sets it: the
// last setting in a [core] section (section and key names in any letter case), quotes and backslash
// escapes undone, comments and surrounding blanks gone.
std::optional<std::string> ExcludesFileSetting(std::string_view config);
