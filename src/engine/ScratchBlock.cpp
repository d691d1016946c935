#include "ScratchBlock.h"

#include <algorithm>
#include <utility>

namespace {

// Larger blocks are given back after each pass rather than held between them.
constexpr std::size_t kLargestKeptBlock = std::size_t(256) << 20;

std::string& KeptBlock() {
    thread_local std::string kept;
    return kept;
}

} // namespace

ScratchBlock::ScratchBlock(std::size_t expectedSize, std::size_t atLeast)
    : block_(std::exchange(KeptBlock(), std::string())) {
    if (block_.size() < atLeast)
        block_.resize(std::max(expectedSize, atLeast));
}

void ScratchBlock::Grow(std::size_t written, std::size_t needed, std::size_t copied, std::size_t total) {
    const std::size_t done = written + needed;
    const std::size_t rest = total - std::min(total, copied);
    const double growth = copied > 0 ? static_cast<double>(done) / static_cast<double>(copied) : 2.0;
    const auto projected = static_cast<std::size_t>(static_cast<double>(rest) * growth * 1.0625);
    block_.resize(std::max(done + projected + 4096, block_.size() + block_.size() / 8));
}

void ScratchBlock::PutInPlaceOf(std::string& buffer, std::size_t length) {
    block_.resize(length);
    buffer.swap(block_);
    if (block_.capacity() <= kLargestKeptBlock) {
        // Room for contents a little longer than these; only the part beyond the old length is filled.
        block_.resize(std::min(block_.capacity(), length + length / 16));
        KeptBlock() = std::move(block_);
    }
}
