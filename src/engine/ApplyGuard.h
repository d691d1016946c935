#pragma once

#include "platform/FileIdentity.h"
#include "platform/RewriteWatcher.h"

#include <optional>

// Lets the rewrite of a file of an applied preview go ahead only while the file is still the one the
// preview read, up to the moment of the rename. Passes the moments on to the run's journal, whose hard
// link to the old file changes that file's change time: that change is its own, not someone else's.
class ApplyGuard : public RewriteWatcher {
public:
    ApplyGuard(const FileIdentity& expected, RewriteWatcher* next) : expected_(expected), next_(next) {}

    bool Prepared(const RewriteMoment& moment) override;
    bool Replacing(const RewriteMoment& moment) override;

private:
    FileIdentity expected_;
    RewriteWatcher* next_;
};
