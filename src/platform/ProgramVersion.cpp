#include "ProgramVersion.h"

#include "ProgramPaths.h"
#include "VersionBlock.h"

int MajorVersion() {
    // The program's own file: on Windows ProgramBaseName followed by ".exe"; a Linux executable has no
    // extension, so ProgramFilePath names it as it is.
    const std::optional<FixedFileInfo> info = ReadFixedFileInfo(ProgramFilePath());
    if (!info)
        return -1;
    return static_cast<int>(info->FileVersionMS >> 16);
}

std::string MajorVersionText() {
    const int major = MajorVersion();
    return major < 0 ? std::string() : std::to_string(major);
}
