/*
 * Compares a file's identity with the expected one at two moments of a rewrite, looking it up in
 * the open folder without following a symbolic link. A failed lookup counts as a mismatch. The
 * next watcher is called only after the guard's own check passes.
 */
#include "ApplyGuard.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

std::optional<FileIdentity> IdentityNow(const RewriteMoment& moment) {
    struct stat now {};
    if (::fstatat(moment.FolderFd, std::string(moment.Name).c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return IdentityOf(now);
}

} // namespace

bool ApplyGuard::Prepared(const RewriteMoment& moment) {
    if (IdentityNow(moment) != expected_)
        return Refuse();
    if (next_ && !next_->Prepared(moment))
        return false;
    // What the journal's own link did to the file is what the rename now expects to find.
    if (const auto now = IdentityNow(moment)) {
        // Only ChangedNs is adopted; if anything else compared differs, expected_ stays and
        // Replacing still checks against it.
        FileIdentity linked = expected_;
        linked.ChangedNs = now->ChangedNs;
        if (*now == linked)
            expected_ = linked;
    }
    return true;
}

bool ApplyGuard::Replacing(const RewriteMoment& moment) {
    if (IdentityNow(moment) != expected_)
        return Refuse();
    return !next_ || next_->Replacing(moment);
}
