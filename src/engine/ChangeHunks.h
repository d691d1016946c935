#pragma once

#include "FileChanges.h"
#include "ShownEncoding.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The changes of one file as the lines of a diff, each line a stretch of the old contents (context and
// removed lines) or of the new (added lines), with the replaced bytes of that line marked.
struct DiffLine {
    char Kind = ' '; // ' ' context, '-' removed, '+' added
    std::size_t Start = 0;
    std::size_t Length = 0;                                 // with its line feed, when it has one
    std::vector<std::pair<std::size_t, std::size_t>> Marks; // offset in the line, length
};

struct DiffHunk {
    std::size_t OldFirstLine = 0; // counted from 0
    std::size_t OldLines = 0;
    std::size_t NewFirstLine = 0;
    std::size_t NewLines = 0;
    std::vector<DiffLine> Lines;
};

// The hunks, with up to `context` unchanged lines around each change (hunks closer than that are one).
// Time grows with the contents; at most maxHunks are made.
std::vector<DiffHunk> MakeDiffHunks(const FileChanges& changes, ShownEncoding encoding,
                                    std::size_t context = 3,
                                    std::size_t maxHunks = static_cast<std::size_t>(-1));

// The text of one line of a hunk (its line feed included).
std::string_view LineText(const FileChanges& changes, const DiffLine& line);

// A unified diff of the file, its lines in UTF-8: "--- " oldLabel, "+++ " newLabel, then the hunks, with
// the usual note after a last line that has no line feed. Empty when nothing changed.
std::string UnifiedDiffText(const FileChanges& changes, ShownEncoding encoding, const std::string& oldLabel,
                            const std::string& newLabel);
