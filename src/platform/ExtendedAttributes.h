#pragma once

#include <optional>
#include <string>
#include <vector>

// Extended attributes: the archive attribute of the system, and the user, security and ACL attributes
// that a rewritten file takes over from the file it replaces.

// The archive attribute: present means set. Where the file system has no user attributes it is not kept.
inline constexpr char kArchiveAttributeName[] = "user.sorvane.archive";
inline constexpr char kCapabilityAttributeName[] = "security.capability";

struct ExtendedAttribute {
    std::string Name;
    std::string Value;
};

// Every attribute of a file (links not followed); empty where the file system has none; nothing on error.
std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(const std::string& nativePath);
std::optional<std::vector<ExtendedAttribute>> ReadExtendedAttributes(int fd);
bool WriteExtendedAttribute(int fd, const ExtendedAttribute& attribute);

bool HasArchiveAttribute(const std::string& nativePath);
// Sets or clears the archive attribute; true also where the file system cannot keep it.
bool SetArchiveAttribute(int fd, bool set);
bool SetArchiveAttribute(const std::string& nativePath, bool set);

// Whether an error from setting a user attribute only means that the file system has none.
bool MeansNoUserAttributes(int error);
