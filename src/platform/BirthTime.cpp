/*
 * Asks statx for the birth time and joins its two parts into one count: 2 s and 5 ns give
 * 2000000005.
 */
#include "BirthTime.h"

#include <fcntl.h>
#include <sys/stat.h>

unsigned long long BirthTime(int folderFd, const char* name, int flags) {
    struct statx status {};
    // The call can succeed without a birth time, which only the returned mask shows.
    if (::statx(folderFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0)
        return 0;
    return static_cast<unsigned long long>(status.stx_btime.tv_sec) * 1000000000ull +
           status.stx_btime.tv_nsec;
}
