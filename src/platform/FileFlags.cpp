/*
 * Merges a few inode flags of one open file into another, best effort: no failure is reported.
 */
#include "FileFlags.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

void CarryOverFileFlags(int fromFd, int toFd) {
    constexpr int kUserFlags = FS_NOATIME_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_COMPR_FL;
    int from = 0;
    int to = 0;
    if (fromFd < 0 || ::ioctl(fromFd, FS_IOC_GETFLAGS, &from) != 0 || (from & kUserFlags) == 0)
        return;
    if (::ioctl(toFd, FS_IOC_GETFLAGS, &to) != 0)
        return;
    // Setting flags replaces the whole set, so the target's own flags stay in it.
    const int wanted = to | (from & kUserFlags);
    if (wanted != to)
        ::ioctl(toFd, FS_IOC_SETFLAGS, &wanted);
}
