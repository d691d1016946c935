#pragma once

#include "platform/FileIdentity.h"
#include "platform/RewriteWatcher.h"

#include <atomic>
#include <optional>
#include <string>

// Lets the rewrite of a file of an applied preview go ahead only while the file is still the one the
// preview read, up to the moment of the rename. Passes the moments on to the run's journal, whose hard
// link to the old file changes that file's change time: that change is its own, not someone else's.
class ApplyGuard : public RewriteWatcher {
public:
    ApplyGuard(const FileIdentity& expected, RewriteWatcher* next, std::string path = {})
        : expected_(expected), next_(next), path_(std::move(path)) {}

    bool Prepared(const RewriteMoment& moment) override;
    bool Replacing(const RewriteMoment& moment) override;

    const std::string& Path() const { return path_; }
    // Whether this guard stopped the rewrite because the file had changed.
    bool Refused() const { return refused_; }

private:
    bool Refuse() {
        refused_ = true;
        return false;
    }

    FileIdentity expected_;
    RewriteWatcher* next_;
    std::string path_;
    std::atomic<bool> refused_ = false;
};
