#include "LinkHeldFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

bool LinkHeldFile(int fd, int folderFd, const char* name) {
    // By the descriptor itself where the process may (it needs the right to open any file by handle);
    // else through the descriptor's own entry in /proc, which leads to the held file as well.
    if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) == 0;
}
