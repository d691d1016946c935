#pragma once

#include "PathConventions.h"

#include <string>
#include <string_view>

// Separator handling for paths on disk, which may be longer than the 255 bytes the short path
// procedures keep: a cut path would name another file.

inline std::string WithTrailingSeparator(std::string_view path) {
    std::string result(path);
    if (!result.empty() && result.back() != kPathSeparator)
        result += kPathSeparator;
    return result;
}

inline std::string WithoutTrailingSeparator(std::string_view path) {
    std::string result(path);
    if (result.size() > kRootLength && result.back() == kPathSeparator)
        result.pop_back();
    return result;
}
