#pragma once

#include <string_view>
#include <sys/types.h>

// A file descriptor that is closed when it goes out of scope; Close reports whether closing worked.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    // Closes now; false when the system reports an error (a delayed write error on some file systems).
    bool Close();

private:
    int fd_ = -1;
};

// Writes all of data at the descriptor's position, over short writes and interruptions.
bool WriteAll(int fd, std::string_view data);
// Writes all of data from offset on, over short writes and interruptions.
bool WriteAllAt(int fd, std::string_view data, off_t offset);
// Copies the whole of `from` (from its offset 0, to its end) to `to` from offset 0; gives the bytes copied.
bool CopyWholeFile(int from, int to, off_t& copied);
// Flushes to disk; a failure is final (never retried: the kernel may have dropped the dirty pages).
bool FlushToDisk(int fd);
