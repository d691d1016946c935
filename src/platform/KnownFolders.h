#pragma once

#include <string>

// The user's well-known folders in the code page, ending in the separator; empty when they cannot be told.
// Nothing is cached and nothing is created: every call looks again, and the folder need not exist.

// Short. The XDG desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (by default
// ~/.config/user-dirs.dirs), otherwise ~/Desktop.
std::string DesktopFolder();

// Short. The XDG data folder: $XDG_DATA_HOME, otherwise ~/.local/share.
std::string AppDataFolder();

// The home folder ($HOME, otherwise the account's).
std::string HomeFolderPath();

// The XDG configuration folder: $XDG_CONFIG_HOME, otherwise ~/.config.
std::string ConfigFolder();

// The desktop folder when it is there, otherwise the home folder: where a file dialog starts, so that it
// never falls back on the working folder.
std::string DesktopOrHomeFolder();
