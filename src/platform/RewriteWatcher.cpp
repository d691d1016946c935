/*
 * Passes a rewrite's two moments to an optional watcher, turning its refusal into an errno-style
 * failure.
 */
#include "RewriteWatcher.h"

#include <cerrno>

bool TellPrepared(RewriteWatcher* watcher, const RewriteMoment& moment) {
    if (watcher == nullptr || watcher->Prepared(moment))
        return true;
    // Set after the watcher returns, so it replaces any errno its calls left.
    errno = ECANCELED;
    return false;
}

bool TellReplacing(RewriteWatcher* watcher, const RewriteMoment& moment) {
    if (watcher == nullptr || watcher->Replacing(moment))
        return true;
    errno = ECANCELED;
    return false;
}
