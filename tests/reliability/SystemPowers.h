#pragma once

#include <string>
#include <vector>

// What the tests of real faults need from the system, each skipped where it is not to be had: mounts,
// another user, the immutable flag.

// A mount for the life of the object: a tmpfs of the given size, or a read-only bind mount of a folder
// onto itself. Mounted() is false where this process may not mount.
class ScopedMount {
public:
    static ScopedMount Tmpfs(const std::string& folder, const std::string& size);
    static ScopedMount ReadOnlyBind(const std::string& folder);
    ~ScopedMount();
    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ScopedMount& operator=(ScopedMount&&) = delete;

    bool Mounted() const { return !folder_.empty(); }

private:
    explicit ScopedMount(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

// A user and group that own nothing here, for runs without privileges.
constexpr unsigned kUnprivilegedId = 4242;
bool CanRunAsAnotherUser();
// The command run as that user (and group, with no other groups), through setpriv.
std::vector<std::string> AsUnprivilegedUser(const std::vector<std::string>& command, unsigned id = kUnprivilegedId);

// Sets or clears a file's immutable flag; false where the file system or the process cannot.
bool SetImmutable(const std::string& path, bool immutable);
