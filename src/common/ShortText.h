#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Many procedures take and give "short" texts, as the registry store and the older string type did:
// a longer input is cut to its first 255 bytes before it is used, and a longer result is cut as well.
inline constexpr std::size_t kShortTextLength = 255;

inline std::string_view ShortInput(std::string_view text) {
    return text.substr(0, kShortTextLength);
}

inline std::string ShortResult(std::string text) {
    if (text.size() > kShortTextLength)
        text.resize(kShortTextLength);
    return text;
}
