#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4), for telling whether a file still holds what a run wrote into it.
class Sha256 {
public:
    Sha256();
    void Add(std::string_view data);
    // The digest of everything added, as 64 lower-case hexadecimal digits; the object is spent after it.
    std::string HexDigest();

private:
    void Block(const unsigned char* block);

    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
};

std::string Sha256Hex(std::string_view data);
