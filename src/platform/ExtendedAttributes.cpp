/*
 * Reads, writes and removes extended attributes through a path or an open descriptor. Both readers
 * pass their system calls as lambdas to ReadAll, which fetches the list of names and then each
 * value through ReadGrowing. Failures are told apart by errno, so nothing may overwrite it between
 * the failing call and the test.
 */
#include "ExtendedAttributes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

// Reads a list or a value whose size may change between asking and reading.
template <typename Read>
std::optional<std::string> ReadGrowing(Read read) {
    // A list or value that grows from 10 to 20 bytes after the size was asked gives ERANGE, and
    // the next round asks again. The limit keeps a constantly changing attribute from holding the
    // caller here.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string buffer(static_cast<size_t>(size), '\0');
        const ssize_t got = read(buffer.data(), buffer.size());
        if (got >= 0) {
            // The value may have shrunk since its size was asked, so the unused tail is cut off.
            buffer.resize(static_cast<size_t>(got));
            return buffer;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    errno = ERANGE;
    return std::nullopt;
}

template <typename List, typename Get>
std::optional<std::vector<ExtendedAttribute>> ReadAll(List list, Get get) {
    const auto names = ReadGrowing(list);
    if (!names) {
        if (MeansNoUserAttributes(errno))
            return std::vector<ExtendedAttribute>{};
        return std::nullopt;
    }
    std::vector<ExtendedAttribute> attributes;
    for (size_t at = 0; at < names->size();) {
        const char* name = names->data() + at;
        // Names lie end to end, each closed by a zero byte: for "user.a" and "user.b" the position
        // goes 0, 7, 14, and 14 is the size of the list.
        at += std::strlen(name) + 1;
        const auto value = ReadGrowing([&get, name](char* into, size_t size) { return get(name, into, size); });
        if (!value) {
            if (errno == ENODATA)
                continue; // removed meanwhile
            // One unreadable value fails the whole read, so a caller never takes a partial set for
            // a complete one.
            return std::nullopt;
        }
        attributes.push_back({name, *value});
    }
    return attributes;
}

} // namespace

std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(const std::string& nativePath) {
    const char* path = nativePath.c_str();
    return ReadAll([path](char* into, size_t size) { return ::llistxattr(path, into, size); },
                   [path](const char* name, char* into, size_t size) { return ::lgetxattr(path, name, into, size); });
}

std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(int fd) {
    return ReadAll([fd](char* into, size_t size) { return ::flistxattr(fd, into, size); },
                   [fd](const char* name, char* into, size_t size) { return ::fgetxattr(fd, name, into, size); });
}

bool MeansNoUserAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

bool WriteExtendedAttribute(int fd, const ExtendedAttribute& attribute) {
    return ::fsetxattr(fd, attribute.Name.c_str(), attribute.Value.data(), attribute.Value.size(), 0) == 0;
}

bool HasArchiveAttribute(const std::string& nativePath) {
    // Size 0 asks only for the length, so an attribute with an empty value also counts as set.
    // Unlike the path reader above, this follows links.
    return ::getxattr(nativePath.c_str(), kArchiveAttributeName, nullptr, 0) >= 0;
}

bool SetArchiveAttribute(int fd, bool set) {
    const int result = set ? ::fsetxattr(fd, kArchiveAttributeName, "1", 1, 0)
                           : ::fremovexattr(fd, kArchiveAttributeName);
    // Clearing an attribute that is already absent gives ENODATA, which is the state asked for.
    // errno is looked at only after a failure.
    return result == 0 || MeansNoUserAttributes(errno) || (!set && errno == ENODATA);
}

bool SetArchiveAttribute(const std::string& nativePath, bool set) {
    const char* path = nativePath.c_str();
    const int result = set ? ::setxattr(path, kArchiveAttributeName, "1", 1, 0)
                           : ::removexattr(path, kArchiveAttributeName);
    return result == 0 || MeansNoUserAttributes(errno) || (!set && errno == ENODATA);
}
