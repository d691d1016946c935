#include "PathProcedures.h"

#include "PathConventions.h"
#include "ShortText.h"

#include <utility>

namespace {

// The length of the folder part: up to and including the last separator.
std::size_t FolderPartLength(std::string_view path) {
    const std::size_t last = path.find_last_of(kFolderPartEnds);
    return last == std::string_view::npos ? 0 : last + 1;
}

std::size_t ExtensionLength(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? 0 : fileName.size() - dot;
}

} // namespace

std::string FolderPart(std::string_view path) {
    return std::string(path.substr(0, FolderPartLength(path)));
}

std::string FileNamePart(std::string_view path) {
    return std::string(path.substr(FolderPartLength(path)));
}

std::string Extension(std::string_view path) {
    const std::string_view name = path.substr(FolderPartLength(path));
    return std::string(name.substr(name.size() - ExtensionLength(name)));
}

std::string FileBaseName(std::string_view path) {
    const std::string_view name = path.substr(FolderPartLength(path));
    return std::string(name.substr(0, name.size() - ExtensionLength(name)));
}

std::string AddTrailingBackslash(std::string_view text) {
    std::string result(ShortInput(text));
    if (!result.empty() && result.back() != kPathSeparator)
        result += kPathSeparator;
    return ShortResult(std::move(result));
}

std::string RemoveTrailingBackslash(std::string_view text) {
    std::string result(ShortInput(text));
    if (result.size() > kRootLength && result.back() == kPathSeparator)
        result.pop_back();
    return result;
}

bool IsValidFileName(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            return false;
    return true;
}

std::string ShortenPathForDisplay(std::string_view path, int limit) {
    path = ShortInput(path);
    // Lengths compared as signed numbers: the limit may be anything, and nothing may wrap.
    auto length = [](const std::string& text) { return static_cast<long long>(text.size()); };
    // The marker put between the drive and the end of the folder: the separator and "...".
    constexpr long long kMarkerLength = 4;
    std::string name = FileBaseName(path);
    if (limit >= length(name) + kMarkerLength)
        name += Extension(path);
    const std::string folder = FolderPart(path);
    if (limit >= length(folder) + length(name))
        return folder + name;
    if (limit >= length(name) + kMarkerLength) {
        // The folder is longer than k here, so its last k characters exist.
        const auto k = static_cast<std::size_t>(limit - length(name) - kMarkerLength);
        std::string result = folder.substr(0, kDrivePrefixLength);
        result += kPathSeparator;
        result += "...";
        result += folder.substr(folder.size() - k);
        result += name;
        return ShortResult(std::move(result));
    }
    return name;
}
