/*
 * Owns descriptors and moves whole buffers and files through them. The write loops carry on after
 * short writes and interrupted calls, so true means that every byte was accepted. CopyWholeFile
 * lets the kernel copy and turns to CopyByReading where that is not offered; both count progress
 * in the same offset. Reaching the disk is a separate step, FlushToDisk.
 */
#include "FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

UniqueFd::~UniqueFd() {
    if (fd_ >= 0)
        ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() {
    const int fd = fd_;
    // From here the caller must close the descriptor; the destructor sees -1 and does nothing.
    fd_ = -1;
    return fd;
}

bool UniqueFd::Close() {
    // On Linux the descriptor is gone even when close fails, so it is never closed twice.
    return ::close(Release()) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of nothing sets no errno and could repeat forever, so it is reported as an I/O
        // error.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool WriteAllAt(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t written = ::pwrite(fd, data.data(), data.size(), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
        // The offset advances with the data: if 3 of 10 bytes are written at 100, the other 7 go
        // to 103.
        offset += written;
    }
    return true;
}

namespace {

bool CopyByReading(int from, int to, off_t& copied) {
    char block[1 << 16];
    for (;;) {
        // Reading starts at the count already copied, so a copy the kernel began is continued, not
        // restarted. The descriptor's own position is neither used nor moved.
        const ssize_t got = ::pread(from, block, sizeof block, copied);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAllAt(to, std::string_view(block, static_cast<size_t>(got)), copied))
            return false;
        copied += got;
    }
}

} // namespace

bool CopyWholeFile(int from, int to, off_t& copied) {
    copied = 0;
    for (;;) {
        // The kernel advances the offsets it is handed, so each round gives it fresh copies and
        // copied grows only by what was reported moved.
        loff_t inOffset = copied;
        loff_t outOffset = copied;
        const ssize_t moved = ::copy_file_range(from, &inOffset, to, &outOffset, size_t{1} << 30, 0);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            // Not offered between these two files (another file system, an old kernel): copy by hand.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
                return CopyByReading(from, to, copied);
            return false;
        }
        // Nothing moved means the end of the source; an empty file ends here in the first round
        // with copied at 0.
        if (moved == 0)
            return true;
        copied += moved;
    }
}

bool FlushToDisk(int fd) {
    return ::fsync(fd) == 0;
}
