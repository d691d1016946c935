#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Takes a fuzz input apart: bytes for choices, then texts whose lengths the input gives.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A text of at most `longest` bytes, its length taken from the next byte.
    std::string Text(std::size_t longest) {
        const std::size_t wanted = Byte() % (longest + 1);
        return Bytes(wanted);
    }
    std::string Bytes(std::size_t wanted) {
        const std::size_t length = wanted < size_ - at_ ? wanted : size_ - at_;
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }
    std::string Rest() { return Bytes(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A difference between what the code under test did and what it should have done: the fuzzer (or the
// replay of the corpus) stops here and shows the input.
#define FUZZ_CHECK(condition, what)                                                                      \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__);          \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)
