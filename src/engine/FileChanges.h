#pragma once

#include "CharacterRules.h"
#include "batch/Table.h"

#include <cstddef>
#include <string>
#include <vector>

// One stretch of a file that the pairs changed: bytes [OldStart, OldStart + OldLength) of the old
// contents became bytes [NewStart, NewStart + NewLength) of the new. Changes that touch are one.
struct Change {
    std::size_t OldStart = 0;
    std::size_t OldLength = 0;
    std::size_t NewStart = 0;
    std::size_t NewLength = 0;
};

struct FileChanges {
    std::string Old;
    std::string New;
    std::vector<Change> Changes; // in order, apart from each other
    long long Replacements = 0;
};

// Applies every pair of the strings table to a file's contents as a run that asks nothing does (the same
// matcher, the same left-to-right scan, each pair over the result of the one before), and notes where
// each replacement went. Time and memory grow linearly with the contents and the replacements.
// `encoding` is that of the contents as the pairs see them (a file's text, FileText.h).
FileChanges ComputeFileChanges(std::string contents, const Table& strings,
                               TextEncoding encoding = TextEncoding::CodePage);

// The changes between two contents as one stretch, from the first byte that differs to the last: what can
// be said of contents whose replacements are not known one by one.
FileChanges ChangesBetween(std::string old, std::string now, long long replacements);
