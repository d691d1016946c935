/*
 * Converts paths between the code page and the disk, and splits or joins them as text alone,
 * without asking the file system.
 */
#include "NativePath.h"

#include "CodePage.h"

std::string NativePath(std::string_view codePagePath) {
    return CodePageToDiskName(codePagePath);
}

std::string NameFromDisk(std::string_view diskName) {
    return DiskNameToCodePage(diskName);
}

// "/a/b/" gives "b"; the root keeps its only slash and gives an empty part.
std::string_view LastPathPart(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path != "/")
        path += '/';
    return path.append(name);
}

std::string FolderOfPath(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // Cutting at 0 would leave "/etc" with an empty folder instead of the root.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}
