#pragma once

#include <string>
#include <string_view>

// Letter case folded for the ASCII letters only: where the system compares paths and keys as bytes,
// a to z and A to Z are one letter and every other byte, those of a two-byte character included, stays.

inline unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline char AsciiLower(char c) {
    return static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
}

inline bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

inline std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return result;
}
