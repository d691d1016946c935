#include "LooksLikeText.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<bool, 256> MakeBinaryBytes() {
    std::array<bool, 256> binary{};
    for (int b = 0; b < 32; ++b)
        binary[b] = b != 9 && b != 10 && b != 13;
    return binary;
}

constexpr std::array<bool, 256> kBinaryByte = MakeBinaryBytes();

bool HasNoControlBytes(std::string_view contents) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(contents.data());
    const std::size_t size = contents.size();
    std::size_t k = 0;
    // Eight bytes at a time: a word with no byte below 32 needs no table look-up.
    for (; k + 8 <= size; k += 8) {
        std::uint64_t word = 0;
        for (int j = 0; j < 8; ++j)
            word |= static_cast<std::uint64_t>(bytes[k + j]) << (8 * j);
        constexpr std::uint64_t kEach32 = 0x2020202020202020ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        // Sets the high bit of every byte below 32 (bytes of 128 and more are masked out by ~word).
        if (((word - kEach32) & ~word & kHigh) == 0)
            continue;
        for (int j = 0; j < 8; ++j)
            if (kBinaryByte[bytes[k + j]])
                return false;
    }
    for (; k < size; ++k)
        if (kBinaryByte[bytes[k]])
            return false;
    return true;
}

// A whole UTF-16 text after its byte order mark: surrogates in pairs, nothing left over.
bool IsUtf16(std::string_view contents, bool littleEndian) {
    if (contents.size() % 2 != 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(contents.data());
    bool expectLow = false;
    for (std::size_t k = 2; k < contents.size(); k += 2) {
        const unsigned unit = littleEndian ? bytes[k] | bytes[k + 1] << 8 : bytes[k] << 8 | bytes[k + 1];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (expectLow != low)
            return false;
        expectLow = high;
    }
    return !expectLow;
}

} // namespace

bool LooksLikeText(std::string_view contents, BinaryTestMode mode) {
    if (mode != BinaryTestMode::NulOnly)
        return HasNoControlBytes(contents);
    if (contents.starts_with("\xFF\xFE"))
        return IsUtf16(contents, true);
    if (contents.starts_with("\xFE\xFF"))
        return IsUtf16(contents, false);
    return contents.find('\0') == std::string_view::npos;
}
