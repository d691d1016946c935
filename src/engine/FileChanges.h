#pragma once

#include "CharacterRules.h"
#include "ReplacementTrace.h"
#include "batch/Table.h"

#include <cstddef>
#include <string>
#include <string_view>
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

// The changes that the traced replacements of a file's passes make, in the coordinates of the text they
// worked on: each pass's spans folded into those of the passes before it.
std::vector<Change> TracedChanges(const ReplacementTrace& trace);

// Changes of a UTF-16 file's text (its UTF-8 form, old and new) as stretches of the file's bytes: each
// character is one or two code units of two bytes, after `prefixBytes` (the byte order mark).
std::vector<Change> InUtf16Bytes(const std::vector<Change>& changes, std::string_view oldText,
                                 std::string_view newText, std::size_t prefixBytes);

// Whether the changes take Old to New: ordered, within both, and every byte outside them the same.
bool ChangesHold(const FileChanges& changes);

// The changes between two contents as one stretch, from the first byte that differs to the last: what can
// be said of contents whose replacements are not known one by one.
FileChanges ChangesBetween(std::string old, std::string now, long long replacements);
