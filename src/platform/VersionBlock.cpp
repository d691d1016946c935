#include "VersionBlock.h"

#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program's version block lies near its start; the limit keeps a huge file from being read whole.
constexpr std::uint64_t kScanLimit = 64ULL << 20;
constexpr std::size_t kChunkSize = 1 << 20;
// The highest file type of the record (a static library); anything above is no block.
constexpr std::uint32_t kLastFileType = 7;

std::uint32_t WordAt(std::string_view bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 4; i-- > 0;)
        word = (word << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return word;
}

FixedFileInfo DecodeFixedFileInfo(std::string_view bytes, std::size_t offset) {
    std::uint32_t words[13];
    for (std::size_t i = 0; i < 13; ++i)
        words[i] = WordAt(bytes, offset + 4 * i);
    return {words[0], words[1], words[2], words[3],  words[4],  words[5], words[6],
            words[7], words[8], words[9], words[10], words[11], words[12]};
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& codePagePath)
        // Non-blocking, so that opening a FIFO cannot hang; only regular files are read.
        : descriptor_(open(NativePath(codePagePath).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    ~ReadOnlyFile() {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsRegular() const {
        struct stat status {};
        return descriptor_ >= 0 && fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    }

    // Fills as much of the buffer as the file holds; -1 on a read error.
    long long ReadFull(char* buffer, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = read(descriptor_, buffer + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<long long>(done);
    }

private:
    int descriptor_;
};

} // namespace

std::optional<FixedFileInfo> FindFixedFileInfo(std::string_view bytes) {
    // Compared word by word, so that this code holds no copy of a block that could be found in its place.
    for (std::size_t at = 0; at + kFixedFileInfoSize <= bytes.size(); at += 4) {
        if (WordAt(bytes, at) != kFixedFileInfoSignature ||
            WordAt(bytes, at + 4) != kFixedFileInfoStructVersion)
            continue;
        const FixedFileInfo info = DecodeFixedFileInfo(bytes, at);
        if (info.FileType <= kLastFileType)
            return info;
    }
    return std::nullopt;
}

std::optional<FixedFileInfo> ReadFixedFileInfo(const std::string& path) {
    ReadOnlyFile file(path);
    if (!file.IsRegular())
        return std::nullopt;
    // The window always starts at a multiple of 4 in the file, so alignment within it is alignment in
    // the file; what is kept from one chunk to the next is where a block could still begin.
    std::string window;
    for (std::uint64_t readSoFar = 0; readSoFar < kScanLimit;) {
        const std::size_t kept = window.size();
        window.resize(kept + kChunkSize);
        const long long got = file.ReadFull(window.data() + kept, kChunkSize);
        if (got < 0)
            return std::nullopt;
        window.resize(kept + static_cast<std::size_t>(got));
        readSoFar += static_cast<std::uint64_t>(got);
        if (auto info = FindFixedFileInfo(window))
            return info;
        if (static_cast<std::size_t>(got) < kChunkSize)
            break;
        const std::size_t firstUnchecked = (window.size() - kFixedFileInfoSize + 1 + 3) / 4 * 4;
        window.erase(0, firstUnchecked);
    }
    return std::nullopt;
}

std::string FileVersionText(const std::string& path) {
    const std::optional<FixedFileInfo> info = ReadFixedFileInfo(path);
    if (!info)
        return {};
    return std::to_string(info->FileVersionMS >> 16) + "." + std::to_string(info->FileVersionMS & 0xFFFF) +
           "." + std::to_string(info->FileVersionLS >> 16) + "." +
           std::to_string(info->FileVersionLS & 0xFFFF);
}
