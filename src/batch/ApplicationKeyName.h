#pragma once

#include <string>
#include <string_view>

// The application's title as start-up sets it. The per-user names are made from it, never from the
// title on the taskbar, which an unattended run changes while it counts its files.
inline constexpr std::string_view ApplicationTitleAtStart = "Sorvane";

// The title with every space removed, followed at once by the major version text.
std::string MakeApplicationKeyName(std::string_view title, std::string_view majorVersionText);

// The name of the program's key in the per-user store: Sorvane2 for version 2.1.1.2, the title alone
// when the program's version cannot be read. The same for the whole run.
const std::string& ApplicationKeyName();
