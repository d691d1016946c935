#pragma once

#include <string>
#include <string_view>

// The text without the bytes 0 to 32 (spaces and control characters) at either end, as typed
// one-line fields and backup names are taken.
inline std::string TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}
