/*
 * Wraps mounts, a change of user and the immutable flag so that a refusal by the system comes back
 * as a plain false or an unmounted object, which lets a test skip. An empty folder name stands for
 * "not mounted", and the destructor relies on it.
 */
#include "SystemPowers.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

ScopedMount ScopedMount::Tmpfs(const std::string& folder, const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return ScopedMount("");
    return ScopedMount(folder);
}

ScopedMount ScopedMount::ReadOnlyBind(const std::string& folder) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return ScopedMount("");
    // Linux ignores the read-only flag on the first bind, so a remount has to set it. If that
    // fails, the writable bind is taken off again.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(folder.c_str(), MNT_DETACH);
        return ScopedMount("");
    }
    return ScopedMount(folder);
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept : folder_(std::move(other.folder_)) {
    // A moved-from string need not be empty; left filled, it would make both objects unmount the
    // folder.
    other.folder_.clear();
}

ScopedMount::~ScopedMount() {
    if (!folder_.empty())
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool CanRunAsAnotherUser() {
    if (::geteuid() != 0)
        return false;
    // Being root is not enough: setpriv may be missing or refused, so it is tried on a harmless
    // command.
    const ProcessOutcome outcome = RunProcess(AsUnprivilegedUser({"true"}));
    return outcome.Exited && outcome.ExitCode == 0;
}

std::vector<std::string> AsUnprivilegedUser(const std::vector<std::string>& command, unsigned id) {
    std::vector<std::string> wrapped = {"setpriv", "--reuid=" + std::to_string(id), "--regid=" + std::to_string(id),
                                        "--clear-groups", "--"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool SetImmutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that the file's other flags survive the change.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
