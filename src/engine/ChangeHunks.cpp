/*
 * Turns the byte changes of a file into the lines of a unified diff. MakeBlocks groups changes
 * into runs of whole old lines and the new lines that replace them, MakeDiffHunks adds context and
 * joins blocks that lie close together, and UnifiedDiffText prints the result. Lines are kept as
 * offsets into file.Old or file.New, so the FileChanges must stay unchanged while its hunks are in
 * use. The changes are read once from front to back, so they must be in ascending order and must
 * not overlap.
 */
#include "ChangeHunks.h"

#include <algorithm>
#include <deque>

namespace {

// A run of whole old lines that became a run of whole new lines, holding the changes [First, End).
struct Block {
    // Starts and ends are byte offsets, an end being just past the last byte; line numbers count
    // from 0. A block that only inserts lines has OldLines 0.
    std::size_t OldStart = 0, OldEnd = 0, OldLine = 0, OldLines = 0;
    std::size_t NewStart = 0, NewEnd = 0, NewLine = 0, NewLines = 0;
    std::size_t First = 0, End = 0;
    std::vector<std::size_t> Before; // starts of the unchanged lines just before, for context
};

// Here end is the offset just past the feed. In UTF-16 both bytes are compared, since 0x0A can be
// half of another character: the little-endian bytes 0A 01 are U+010A, not a line feed.
bool EndsWithLineFeed(std::string_view text, std::size_t end, ShownEncoding encoding) {
    if (CodeUnitBytes(encoding) == 1)
        return end > 0 && text[end - 1] == '\n';
    if (end < 2)
        return false;
    const bool little = encoding == ShownEncoding::Utf16LittleEndian;
    return text[end - (little ? 2 : 1)] == '\n' && text[end - (little ? 1 : 2)] == '\0';
}

std::size_t OldEnd(const Change& change) {
    return change.OldStart + change.OldLength;
}

std::size_t NewEnd(const Change& change) {
    return change.NewStart + change.NewLength;
}

std::vector<Block> MakeBlocks(const FileChanges& file, ShownEncoding encoding, std::size_t context,
                              std::size_t maxBlocks) {
    const std::string_view old = file.Old;
    const std::string_view now = file.New;
    const std::vector<Change>& changes = file.Changes;
    std::vector<Block> blocks;
    std::size_t position = 0, line = 0;
    long long lineDrift = 0;
    std::deque<std::size_t> recent;
    std::size_t next = 0;
    while (next < changes.size() && blocks.size() < maxBlocks) {
        // To the start of the line where the next change begins.
        for (;;) {
            // A change at the very end of the contents belongs to the last line, so the walk stops
            // there: with old text "a\n" and an insertion at 2, position stays 0.
            const std::size_t end = LineEnd(old, position, encoding);
            if (end > changes[next].OldStart || end >= old.size())
                break;
            recent.push_back(position);
            if (recent.size() > context)
                recent.pop_front();
            position = end;
            ++line;
        }
        Block block;
        block.OldStart = position;
        block.OldLine = line;
        block.First = next;
        block.Before.assign(recent.begin(), recent.end());
        // Emptied so that the next block's context holds only lines that come after this block.
        recent.clear();
        std::size_t end = position;
        std::size_t last = next;
        for (;;) {
            // An insertion at the start of a line covers no old bytes and takes no line here.
            // Inserting "x\n" before "ab\n" ends with OldLines 0 and NewLines 1.
            while (end < OldEnd(changes[last])) {
                end = LineEnd(old, end, encoding);
                ++block.OldLines;
            }
            // A change on this block's lines, or on the very next line, belongs to it: changed lines that
            // follow each other are shown as one block, as diff shows them.
            if (last + 1 < changes.size() &&
                (changes[last + 1].OldStart < end ||
                 (end < old.size() && changes[last + 1].OldStart < LineEnd(old, end, encoding)))) {
                ++last;
                continue;
            }
            // The new side must end where a new line begins, or the next line joined this one.
            const std::size_t newEnd = NewEnd(changes[last]) + (end - OldEnd(changes[last]));
            // Removing the first feed of "a\nb\n" gives "ab\n": the block first ends at 2 with
            // newEnd 1, where no feed stands before it, so the second line is taken in and the
            // block ends at 4 with newEnd 3.
            if (end < old.size() && !EndsWithLineFeed(now, newEnd, encoding)) {
                end = LineEnd(old, end, encoding);
                ++block.OldLines;
                if (last + 1 < changes.size() && changes[last + 1].OldStart < end)
                    ++last;
                continue;
            }
            block.OldEnd = end;
            block.NewEnd = newEnd;
            break;
        }
        block.End = last + 1;
        // The bytes between the line's start and its first change are the same on both sides. A
        // change at old 12 and new 15, in a line that starts at old 10, gives NewStart 13.
        block.NewStart = changes[next].NewStart - (changes[next].OldStart - position);
        for (std::size_t at = block.NewStart; at < block.NewEnd; at = LineEnd(now, at, encoding))
            ++block.NewLines;
        // Earlier blocks shift the new line numbers by lineDrift, which is negative when they
        // removed more lines than they added, hence the signed sum.
        block.NewLine = static_cast<std::size_t>(static_cast<long long>(line) + lineDrift);
        lineDrift += static_cast<long long>(block.NewLines) - static_cast<long long>(block.OldLines);
        position = block.OldEnd;
        line += block.OldLines;
        next = block.End;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The lines of [start, end) of one side, with the parts of the given changes that fall in each marked.
void AddLines(std::vector<DiffLine>& lines, char kind, std::string_view text, std::size_t start,
              std::size_t end, const std::vector<Change>& changes, std::size_t first, std::size_t last,
              bool oldSide, ShownEncoding encoding) {
    std::size_t change = first;
    for (std::size_t at = start; at < end;) {
        const std::size_t lineEnd = std::min(LineEnd(text, at, encoding), end);
        DiffLine line{kind, at, lineEnd - at, {}};
        for (std::size_t k = change; k < last; ++k) {
            const std::size_t from = oldSide ? changes[k].OldStart : changes[k].NewStart;
            const std::size_t to = oldSide ? OldEnd(changes[k]) : NewEnd(changes[k]);
            if (from >= lineEnd)
                break;
            const std::size_t markFrom = std::max(from, at);
            const std::size_t markTo = std::min(to, lineEnd);
            if (markTo > markFrom)
                line.Marks.emplace_back(markFrom - at, markTo - markFrom);
            if (to <= lineEnd)
                change = k + 1;
        }
        lines.push_back(std::move(line));
        at = lineEnd;
    }
}

// Up to `count` unchanged lines from `start` on, as context; gives where they end.
std::size_t AddContext(DiffHunk& hunk, std::string_view old, std::size_t start, std::size_t count,
                       ShownEncoding encoding) {
    std::size_t at = start;
    for (std::size_t k = 0; k < count && at < old.size(); ++k) {
        const std::size_t end = LineEnd(old, at, encoding);
        hunk.Lines.push_back({' ', at, end - at, {}});
        ++hunk.OldLines;
        ++hunk.NewLines;
        at = end;
    }
    return at;
}

} // namespace

std::vector<DiffHunk> MakeDiffHunks(const FileChanges& file, ShownEncoding encoding, std::size_t context,
                                    std::size_t maxHunks) {
    const std::vector<Block> blocks = MakeBlocks(file, encoding, context, maxHunks);
    std::vector<DiffHunk> hunks;
    for (std::size_t k = 0; k < blocks.size();) {
        DiffHunk hunk;
        const Block& opening = blocks[k];
        hunk.OldFirstLine = opening.OldLine - opening.Before.size();
        hunk.NewFirstLine = opening.NewLine - opening.Before.size();
        for (std::size_t start : opening.Before)
            AddContext(hunk, file.Old, start, 1, encoding);
        for (;;) {
            const Block& block = blocks[k];
            AddLines(hunk.Lines, '-', file.Old, block.OldStart, block.OldEnd, file.Changes, block.First,
                     block.End, true, encoding);
            AddLines(hunk.Lines, '+', file.New, block.NewStart, block.NewEnd, file.Changes, block.First,
                     block.End, false, encoding);
            hunk.OldLines += block.OldLines;
            hunk.NewLines += block.NewLines;
            ++k;
            // The gap counts the unchanged lines up to the next block. With a context of 3, a gap
            // of 6 is shown whole and the hunk goes on; a gap of 7 closes it, with 3 lines after
            // this block, 3 before the next and one left out.
            const std::size_t gap =
                k < blocks.size() ? blocks[k].OldLine - (block.OldLine + block.OldLines) : 0;
            if (k < blocks.size() && gap <= 2 * context) {
                AddContext(hunk, file.Old, block.OldEnd, gap, encoding);
                continue;
            }
            AddContext(hunk, file.Old, block.OldEnd, std::min(context, k < blocks.size() ? gap : context),
                       encoding);
            break;
        }
        hunks.push_back(std::move(hunk));
    }
    return hunks;
}

std::string_view LineText(const FileChanges& file, const DiffLine& line) {
    const std::string& side = line.Kind == '+' ? file.New : file.Old;
    return std::string_view(side).substr(line.Start, line.Length);
}

namespace {

// The given line counts from 0 and the header from 1: first 4 with 2 lines gives "5,2", while
// first 4 with none gives "4,0".
std::string Range(std::size_t first, std::size_t count) {
    // An empty side is named by the line before it, as diff and patch expect.
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

} // namespace

std::string UnifiedDiffText(const FileChanges& file, ShownEncoding encoding, const std::string& oldLabel,
                            const std::string& newLabel) {
    if (file.Changes.empty())
        return {};
    std::string text = "--- " + oldLabel + "\n+++ " + newLabel + "\n";
    for (const DiffHunk& hunk : MakeDiffHunks(file, encoding)) {
        text += "@@ -" + Range(hunk.OldFirstLine, hunk.OldLines) + " +" +
                Range(hunk.NewFirstLine, hunk.NewLines) + " @@\n";
        for (const DiffLine& line : hunk.Lines) {
            const std::string_view raw = LineText(file, line);
            const bool feed = EndsWithLineFeed(raw, raw.size(), encoding);
            // The feed is cut off at its width in the file's encoding, two bytes in UTF-16, and
            // written again as one byte after the conversion.
            const std::string_view body = raw.substr(0, raw.size() - (feed ? CodeUnitBytes(encoding) : 0));
            text += line.Kind;
            text += TextToUtf8(body, encoding);
            text += feed ? "\n" : "\n\\ No newline at end of file\n";
        }
    }
    return text;
}
