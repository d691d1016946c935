#include "ProgramPaths.h"

#include "common/PathProcedures.h"
#include "common/ShortText.h"
#include "platform/CodePage.h"

#include <unistd.h>

namespace {

// The path of the running executable in the code page, or empty.
std::string OwnExecutablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return ToCodePage(buffer);
        }
        // The link may have been cut to the buffer: try again with more room.
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string ProgramFolder() {
    return ShortResult(FolderPart(OwnExecutablePath()));
}

std::string ProgramBaseName() {
    return ShortResult(FileBaseName(OwnExecutablePath()));
}

std::string ProgramFilePath() {
    const std::string path = OwnExecutablePath();
    return ShortResult(FolderPart(path)) + ShortResult(FileBaseName(path)) + Extension(path);
}
