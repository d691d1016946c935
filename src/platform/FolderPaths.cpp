/*
 * Answers questions about paths and creates folders, converting code-page paths to disk names for
 * the system calls and the system's answers back. The functions share no state. Failure shows as
 * false or an empty string, except that FullPathName gives the path back unchanged when the
 * working folder cannot be read.
 */
#include "FileSystem.h"

#include "NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

bool FolderExists(const std::string& path) {
    struct stat status {};
    return ::stat(NativePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileExists(const std::string& path) {
    // A dangling link counts: nothing can be created under its name either.
    const std::string native = NativePath(path);
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0)
        return false;
    // The entry exists; stat now follows it, so a link to a folder does not count as a file.
    return !(::stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

bool CreateFolderWithParents(const std::string& path) {
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty())
        return false;
    // Searching from 1 skips a leading separator: "/a/b" is tried as "/a", then as "/a/b", where
    // npos takes the whole path.
    for (size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        const std::string part = native.substr(0, end);
        struct stat status {};
        if (::stat(part.c_str(), &status) != 0) {
            // EEXIST is let through, since another process may have made the folder after the
            // stat; if the entry is not a folder, the next step or the final check fails.
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        } else if (!S_ISDIR(status.st_mode)) {
            return false;
        }
        if (end == std::string::npos)
            return FolderExists(path);
    }
}

std::string CanonicalFolderPath(const std::string& path) {
    if (path.empty())
        return {};
    // realpath allocates its result with malloc, so free has to release it.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(NativePath(path).c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return {};
    struct stat status {};
    if (::stat(resolved.get(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    return NameFromDisk(resolved.get());
}

std::string LinkTargetFolder(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat status {};
    if (native.empty() || ::lstat(native.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return {};
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr), &std::free);
    if (!resolved)
        return {};
    std::string target = resolved.get();
    // Cuts after the last separator: "/a/b.txt" leaves "/a/".
    target.erase(target.rfind('/') + 1);
    return NameFromDisk(target);
}

std::string FullPathName(const std::string& path) {
    std::string full;
    if (path.empty() || path.front() != '/') {
        std::unique_ptr<char, decltype(&std::free)> working(::getcwd(nullptr, 0), &std::free);
        if (!working)
            return path;
        full = NameFromDisk(working.get());
    }
    // "." parts and doubled separators go; ".." stays as written, since a link may stand before it.
    std::size_t start = 0;
    // For an absolute path `full` is still empty, and the extra separator only makes an empty part
    // that the loop drops. With working folder "/w", "./a//../b" becomes "/w/a/../b".
    const std::string whole = full + "/" + path;
    full.clear();
    while (start <= whole.size()) {
        std::size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        const std::string_view part(whole.data() + start, end - start);
        if (!part.empty() && part != ".") {
            full += '/';
            full += part;
        }
        start = end + 1;
    }
    return full.empty() ? "/" : full;
}
