#include "FileSystem.h"

#include "NativePath.h"
#include "OpenRegularFile.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <unistd.h>

ReadResult ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t maxBytes) {
    struct stat status {};
    UniqueFd fd = OpenRegularFileForReading(NativePath(path), status);
    if (!fd.Valid())
        return ReadResult::Failed;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes || size > contents.max_size())
        return ReadResult::TooLarge;
    try {
        std::string buffer(static_cast<size_t>(size), '\0');
        size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t read = ::read(fd.Get(), buffer.data() + got, buffer.size() - got);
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
        while ((more = ::read(fd.Get(), &extra, 1)) < 0 && errno == EINTR) {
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
