#include "FileChanges.h"

#include "PreparedPair.h"
#include "batch/BatchDefinition.h"
#include "batch/CellText.h"
#include "batch/OptionLetters.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kOptionLettersLength = 255;

// A replacement of one pair's pass, in the coordinates of the buffer that pass scanned.
using Edit = ReplacementSpan;

// One pass of one pair, replacing every occurrence; the byte before a candidate is taken from the
// buffer as it now stands, as the run takes it.
std::vector<Edit> ReplaceAll(std::string& buffer, const PreparedPair& pair) {
    const PairMatcher& matcher = pair.Matcher;
    // A replace text that takes each occurrence's line break is not followed here: the caller compares
    // with what the run writes and shows the whole stretch that differs instead.
    const std::string& replacement = pair.Replacement.Typed;
    bool wordCharacterWritten = false;
    std::vector<Edit> edits;
    const auto* input = reinterpret_cast<const unsigned char*>(buffer.data());
    const std::size_t size = buffer.size();
    std::string output;
    PairMatcher::Scan scan(matcher, input, size);
    std::size_t position = 0;
    std::size_t copied = 0;
    while (position < size) {
        // What stands before the scan's position in the buffer as it now stands.
        PairMatcher::Preceding preceding;
        preceding.Intact = copied;
        if (!edits.empty() && position == copied) {
            preceding.Written = true;
            if (!output.empty()) {
                preceding.Byte = static_cast<unsigned char>(output.back());
                preceding.WordCharacter = wordCharacterWritten;
            }
        }
        std::size_t start = 0;
        const std::size_t last = matcher.FindNext(input, size, position, preceding, scan, start);
        if (last == PairMatcher::NoMatch)
            break;
        if (matcher.WordBounds()) {
            if (!replacement.empty())
                wordCharacterWritten = pair.Replacement.EndsWithWordCharacter;
            else if (start > copied)
                wordCharacterWritten = matcher.WordCharacterBefore(input, size, start, scan);
        }
        if (edits.empty())
            output.reserve(size + replacement.size());
        output.append(buffer, copied, start - copied);
        output += replacement;
        edits.push_back({start, last + 1 - start, replacement.size()});
        copied = last + 1;
        position = last + 1;
    }
    if (!edits.empty()) {
        output.append(buffer, copied, std::string::npos);
        buffer = std::move(output);
    }
    return edits;
}

// Folds one pass's edits into the changes so far. Both are ordered spans of the buffer the pass scanned
// (a change by its new side); spans that overlap or touch become one change.
std::vector<Change> Fold(const std::vector<Change>& changes, const std::vector<Edit>& edits) {
    std::vector<Change> folded;
    folded.reserve(changes.size() + edits.size());
    std::size_t c = 0, e = 0;
    // How far positions after what was handled lie from the old contents (scanned buffer minus old) and
    // from the pass's output (output minus scanned buffer).
    long long oldDrift = 0;
    long long newDrift = 0;
    while (c < changes.size() || e < edits.size()) {
        const bool takeChange =
            e == edits.size() || (c < changes.size() && changes[c].NewStart <= edits[e].Start);
        std::size_t start = takeChange ? changes[c].NewStart : edits[e].Start;
        std::size_t end = start;
        const long long oldDriftBefore = oldDrift;
        const long long newDriftBefore = newDrift;
        // Takes every change and edit that starts within or right at the end of the group.
        for (;;) {
            if (c < changes.size() && changes[c].NewStart <= end) {
                end = std::max(end, changes[c].NewStart + changes[c].NewLength);
                oldDrift += static_cast<long long>(changes[c].NewLength) -
                            static_cast<long long>(changes[c].OldLength);
                ++c;
            } else if (e < edits.size() && edits[e].Start <= end) {
                end = std::max(end, edits[e].Start + edits[e].Length);
                newDrift += static_cast<long long>(edits[e].ReplacementLength) -
                            static_cast<long long>(edits[e].Length);
                ++e;
            } else {
                break;
            }
        }
        Change change;
        change.OldStart = static_cast<std::size_t>(static_cast<long long>(start) - oldDriftBefore);
        change.OldLength = static_cast<std::size_t>(static_cast<long long>(end) - oldDrift) - change.OldStart;
        change.NewStart = static_cast<std::size_t>(static_cast<long long>(start) + newDriftBefore);
        change.NewLength = static_cast<std::size_t>(static_cast<long long>(end) + newDrift) - change.NewStart;
        folded.push_back(change);
    }
    return folded;
}

} // namespace

FileChanges ComputeFileChanges(std::string contents, const Table& strings, TextEncoding encoding) {
    FileChanges result;
    result.Old = contents;
    std::string& buffer = contents;
    const int pairs = GridEntryCount(strings);
    for (int row = 1; row <= pairs; ++row) {
        const std::string letters = strings.Cell(row, StringsColumn::Options).substr(0, kOptionLettersLength);
        const PreparedPair pair(strings.Cell(row, StringsColumn::Find),
                                strings.Cell(row, StringsColumn::Replace), letters, encoding);
        if (pair.Matcher.Empty())
            continue;
        const std::vector<Edit> edits = ReplaceAll(buffer, pair);
        result.Replacements += static_cast<long long>(edits.size());
        if (!edits.empty())
            result.Changes = Fold(result.Changes, edits);
    }
    result.New = std::move(buffer);
    return result;
}

std::vector<Change> TracedChanges(const ReplacementTrace& trace) {
    std::vector<Change> changes;
    for (const std::vector<ReplacementSpan>& pass : trace)
        if (!pass.empty())
            changes = Fold(changes, pass);
    return changes;
}

namespace {

// The offsets (ascending) of a UTF-8 text as offsets of its UTF-16 form.
std::vector<std::size_t> Utf16Offsets(std::string_view utf8, const std::vector<std::size_t>& offsets,
                                      std::size_t prefixBytes) {
    std::vector<std::size_t> mapped;
    mapped.reserve(offsets.size());
    std::size_t at = 0, bytes = prefixBytes;
    for (const std::size_t offset : offsets) {
        while (at < offset && at < utf8.size()) {
            const auto lead = static_cast<unsigned char>(utf8[at]);
            const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            at += length;
            bytes += length == 4 ? 4 : 2;
        }
        mapped.push_back(bytes);
    }
    return mapped;
}

} // namespace

std::vector<Change> InUtf16Bytes(const std::vector<Change>& changes, std::string_view oldText,
                                 std::string_view newText, std::size_t prefixBytes) {
    std::vector<std::size_t> oldOffsets, newOffsets;
    for (const Change& change : changes) {
        oldOffsets.insert(oldOffsets.end(), {change.OldStart, change.OldStart + change.OldLength});
        newOffsets.insert(newOffsets.end(), {change.NewStart, change.NewStart + change.NewLength});
    }
    const std::vector<std::size_t> oldBytes = Utf16Offsets(oldText, oldOffsets, prefixBytes);
    const std::vector<std::size_t> newBytes = Utf16Offsets(newText, newOffsets, prefixBytes);
    std::vector<Change> mapped;
    mapped.reserve(changes.size());
    for (std::size_t k = 0; k < changes.size(); ++k)
        mapped.push_back({oldBytes[2 * k], oldBytes[2 * k + 1] - oldBytes[2 * k], newBytes[2 * k],
                          newBytes[2 * k + 1] - newBytes[2 * k]});
    return mapped;
}

bool ChangesHold(const FileChanges& changes) {
    const std::string& old = changes.Old;
    const std::string& now = changes.New;
    std::size_t oldAt = 0, newAt = 0;
    const auto sameUpTo = [&](std::size_t oldEnd, std::size_t newEnd) {
        return oldEnd >= oldAt && newEnd >= newAt && oldEnd <= old.size() && newEnd <= now.size() &&
               oldEnd - oldAt == newEnd - newAt &&
               std::memcmp(old.data() + oldAt, now.data() + newAt, oldEnd - oldAt) == 0;
    };
    for (const Change& change : changes.Changes) {
        if (!sameUpTo(change.OldStart, change.NewStart))
            return false;
        oldAt = change.OldStart + change.OldLength;
        newAt = change.NewStart + change.NewLength;
        if (oldAt > old.size() || newAt > now.size())
            return false;
    }
    return sameUpTo(old.size(), now.size());
}

FileChanges ChangesBetween(std::string old, std::string now, long long replacements) {
    FileChanges result;
    result.Replacements = replacements;
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    if (prefix < old.size() || prefix < now.size())
        result.Changes.push_back(
            {prefix, old.size() - prefix - suffix, prefix, now.size() - prefix - suffix});
    result.Old = std::move(old);
    result.New = std::move(now);
    return result;
}
