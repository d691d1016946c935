#pragma once

#include "platform/FileIdentity.h"

#include <string>
#include <vector>

// The note of a file that an apply left because it changed on disk since the preview read it.
inline constexpr char kChangedSincePreviewNote[] = "预览后已被修改";

// One file of a preview: what the run would find and replace in it, and the state of the file that was
// read, so that applying the preview never writes a file from contents it no longer has.
struct PreviewFile {
    std::string Path;
    long long Events = 0;
    long long Replacements = 0;
    FileIdentity ReadAs;
    // False when the run would leave the file as it is (a read-only file it skips); such a file is shown
    // with its counts but cannot be applied.
    bool Writable = true;
    // Why the file stands out, in the code page (a question the run would ask, a rule that leaves it).
    std::string Note;
};

// What a run of the batch would do, one entry per file in which it finds something, in run order.
struct RunPreview {
    std::vector<PreviewFile> Files;
    int FilesCollected = 0;
    bool Stopped = false;
};
