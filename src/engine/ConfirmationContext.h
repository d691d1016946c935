#pragma once

#include "CharacterRules.h"

#include <cstddef>
#include <string>
#include <string_view>

// The few lines around an occurrence that the replace confirmation shows, in the code page.
struct ConfirmationContext {
    std::string Text;       // bytes below 32 other than tab, line feed and carriage return shown as "."
    std::size_t Offset = 0; // where the occurrence starts within Text
    std::size_t Length = 0; // how long it is there
};

// Cuts the context of the occurrence from `start` to `last` out of the buffer as it stands, given as
// `head` followed by `tail` (the text built so far and the part not yet scanned), positions counted in
// the two together. It reaches back to the start of the line eight line-break bytes above (a carriage
// return and a line feed count once each) but at most 512 bytes, and forward likewise, counted from the
// occurrence's start; line breaks at its two ends are left out, and so is a character cut by the reach.
// A UTF-8 buffer's context is converted to the code page.
ConfirmationContext CutConfirmationContext(std::string_view head, std::string_view tail, std::size_t start,
                                           std::size_t last, TextEncoding encoding = TextEncoding::CodePage);
