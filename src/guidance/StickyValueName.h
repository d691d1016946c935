#pragma once

#include "batch/ApplicationKeyName.h"

#include <string>
#include <string_view>

// Information messages the user can silence for good. A silenced message is an empty value in the
// "Common" group of the program's key, named after the message: the title without spaces, ".", the
// owner window's name (or "NoForm"), ":", and the message key: the first line, cut to 255 bytes,
// only its bytes 33 to 175 kept, cut to 48 bytes, A to Z lower-cased. Messages whose keys agree are
// silenced together. Store failures are never reported: the message then simply shows.

inline constexpr std::string_view NoOwnerName = "NoForm";

std::string StickyValueName(std::string_view message, std::string_view ownerName,
                            std::string_view title = ApplicationTitleAtStart);

struct StickyAnswer {
    bool Wanted = true; // show the message
    std::string StickyValueName;
};

// Creates the group when it is missing, also when it is only asked.
StickyAnswer StickyMessageWanted(std::string_view message, std::string_view ownerName);

void SuppressStickyMessage(std::string_view valueName);
