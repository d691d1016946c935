#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fixed file-information block that carries a program's version: thirteen 32-bit little-endian words
// laid out as Windows' fixed version record, so that one reader serves our executables and Windows ones.

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// The only structure version ever written (1.0); checking it keeps a stray signature from counting.
inline constexpr std::uint32_t kFixedFileInfoStructVersion = 0x00010000;
inline constexpr std::size_t kFixedFileInfoSize = 13 * 4;

struct FixedFileInfo {
    std::uint32_t Signature = kFixedFileInfoSignature;
    std::uint32_t StructVersion = kFixedFileInfoStructVersion;
    // Major and minor in the high and low 16 bits of the most significant word; release and build in the
    // least significant word.
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
};

using FixedFileInfoBytes = std::array<unsigned char, kFixedFileInfoSize>;

constexpr FixedFileInfoBytes EncodeFixedFileInfo(const FixedFileInfo& info) {
    const std::uint32_t words[] = {info.Signature,     info.StructVersion,    info.FileVersionMS,
                                   info.FileVersionLS, info.ProductVersionMS, info.ProductVersionLS,
                                   info.FileFlagsMask, info.FileFlags,        info.FileOS,
                                   info.FileType,      info.FileSubtype,      info.FileDateMS,
                                   info.FileDateLS};
    FixedFileInfoBytes bytes{};
    for (std::size_t i = 0; i < kFixedFileInfoSize; ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

constexpr std::uint32_t MakeVersionWord(unsigned high, unsigned low) {
    return (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | (low & 0xFFFF);
}

// The first block in the bytes that starts at a multiple of 4 from their beginning and is sane: the
// signature, then structure version 1.0, then a known file type.
std::optional<FixedFileInfo> FindFixedFileInfo(std::string_view bytes);

// The first block of a file (path in the code page), looked for in its first 64 MiB; nothing when the file
// cannot be read, is not a regular file, or holds no block.
std::optional<FixedFileInfo> ReadFixedFileInfo(const std::string& path);

// The file version of a file as "major.minor.release.build" ("2.1.1.2"); empty when it has none. The path
// is taken whole: cutting it to a short text could name another file.
std::string FileVersionText(const std::string& path);

// The block built into every executable that links the platform layer, from the project's version.
extern "C" const FixedFileInfoBytes SorvaneVersionBlock;
