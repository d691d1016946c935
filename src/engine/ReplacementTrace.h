#pragma once

#include <cstddef>
#include <vector>

// Where one replacement went: bytes [Start, Start + Length) of the buffer its pass scanned became
// ReplacementLength bytes of replace text.
struct ReplacementSpan {
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::size_t ReplacementLength = 0;
};

// The replacements of one file, one list per pass of a pair that replaced something, in the order of the
// passes: what a preview needs to show each occurrence where it is.
using ReplacementTrace = std::vector<std::vector<ReplacementSpan>>;
