#include "FileSystem.h"

#include "NativePath.h"
#include "OpenRegularFile.h"
#include "OpenedFile.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

ReadResult ReadDescriptor(int fd, const struct stat& status, std::string& contents, std::uint64_t maxBytes) {
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes || size > contents.max_size())
        return ReadResult::TooLarge;
    try {
        std::string buffer(static_cast<size_t>(size), '\0');
        size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t read = ::pread(fd, buffer.data() + got, buffer.size() - got, static_cast<off_t>(got));
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                return ReadResult::Failed;
            }
            if (read == 0)
                break; // shorter now than when sized: what it holds now is its contents
            got += static_cast<size_t>(read);
        }
        buffer.resize(got);
        // A file that grew while it was read is being written by someone else: writing back what was
        // read would cut off the rest, so it is left alone.
        char extra;
        ssize_t more;
        while ((more = ::pread(fd, &extra, 1, static_cast<off_t>(got))) < 0 && errno == EINTR) {
        }
        if (more != 0)
            return ReadResult::Failed;
        contents = std::move(buffer);
        return ReadResult::Ok;
    } catch (const std::bad_alloc&) {
        return ReadResult::TooLarge;
    } catch (const std::length_error&) {
        return ReadResult::TooLarge;
    }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t maxBytes) {
    struct stat status {};
    UniqueFd fd = OpenRegularFileForReading(NativePath(path), status);
    if (!fd.Valid())
        return ReadResult::Failed;
    return ReadDescriptor(fd.Get(), status, contents, maxBytes);
}

ReadResult ReadOpenedFile(OpenedFile& file, std::string& contents, std::uint64_t maxBytes) {
    struct stat before {};
    if (::fstat(file.File.Get(), &before) != 0)
        return ReadResult::Failed;
    const ReadResult result = ReadDescriptor(file.File.Get(), before, contents, maxBytes);
    if (result != ReadResult::Ok)
        return result;
    // What the read saw is what the file was only when nothing changed it during the read.
    struct stat after {};
    if (::fstat(file.File.Get(), &after) != 0 || after.st_size != before.st_size ||
        !SameTime(after.st_mtim, before.st_mtim) || !SameTime(after.st_ctim, before.st_ctim))
        return ReadResult::Failed;
    file.AtRead = after;
    return ReadResult::Ok;
}
