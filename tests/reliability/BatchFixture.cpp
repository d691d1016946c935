/*
 * Builds a small tree of text files whose contents before and after a batch run are known, saves
 * the definition that turns the one into the other, and later compares the tree with what was
 * expected. Create fills entries_ with the old and new contents and writes the files from them;
 * both Problems functions read those entries through Entries() and go back to the disk. So Create
 * has to come before a run, and not again until the run has been judged.
 */
#include "BatchFixture.h"

#include "FileState.h"
#include "batch/BatchDefinition.h"
#include "batch/CellText.h"
#include "batch/DefinitionFile.h"
#include "batch/SubfolderDepth.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>
#include <unistd.h>

namespace {

// Two pairs: the first makes a file longer, the second shorter, so that files of both kinds are written
// (a shorter file written in place holds neither contents halfway through).
const std::pair<std::string, std::string> kPairs[] = {{"alpha", "omega-omega"}, {"gamma-gamma-gamma", "g"}};

// Pads to four digits, so that names sort as text in the order of their numbers: 7 with prefix "a"
// becomes a0007.txt. Beyond 9999 that order is lost.
std::string NumberedName(const char* prefix, int number) {
    std::string digits = std::to_string(number);
    while (digits.size() < 4)
        digits.insert(digits.begin(), '0');
    return prefix + digits + ".txt";
}

std::string OldContents(int number, int maxLines) {
    // The factor spreads the lengths, yet the same number gives the same file each time: with at
    // most 40 lines, file 1 gets 1 + 7919 % 40 = 40 lines and file 2 gets 39. A limit of 0 counts
    // as 1, which also avoids a division by zero.
    const int lines = 1 + (number * 7919) % std::max(maxLines, 1);
    const bool shrinking = number % 2 == 1;
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += "file " + std::to_string(number) + " line " + std::to_string(line);
        if (line % 3 == 0)
            text += " alpha and alpha\n";
        else
            text += shrinking ? " gamma-gamma-gamma gamma-gamma-gamma\n" : " beta\n";
    }
    return text;
}

// Copies the stretch before each match and goes on behind it, so replaced text is not searched
// again. An empty find would never move on, so it must not be passed.
std::string ReplacedAll(const std::string& text, const std::string& find, const std::string& replace) {
    std::string result;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(find, at)) != std::string::npos; at = found + find.size())
        result += text.substr(at, found - at) + replace;
    return result + text.substr(at);
}

bool IsBackupFolder(const std::string& name) {
    return name.rfind("BACKUP", 0) == 0;
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

BatchFixture::BatchFixture(std::string root, FixtureOptions options)
    : root_(std::move(root)), options_(std::move(options)) {}

std::string BatchFixture::Replaced(const std::string& text) {
    std::string result = text;
    // The second pair works on the result of the first; neither replacement contains a search
    // text, so nothing is replaced twice.
    for (const auto& [find, replace] : kPairs)
        result = ReplacedAll(result, find, replace);
    return result;
}

void BatchFixture::Create() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    entries_.clear();
    std::filesystem::create_directories(DataFolder() + "/sub");
    std::filesystem::create_directories(OutsideFolder());
    // Where the program keeps its settings in these runs (its runtime folder must be the user's alone).
    std::filesystem::create_directories(root_ + "/home/runtime");
    std::filesystem::permissions(root_ + "/home/runtime", std::filesystem::perms::owner_all);

    // Files includes the two special ones: 20 with links gives 18 plain files, a0001 to a0012 in
    // data and b0013 to b0018 in sub. With Files below 2 the links are still made, without plain
    // files.
    const int special = options_.WithLinks ? 2 : 0;
    const int plain = std::max(options_.Files - special, 0);
    // A third of the plain files go into the subfolder, which sorts after every name in data.
    const int inSub = plain / 3;
    for (int number = 1; number <= plain; ++number) {
        Entry entry;
        const bool sub = number > plain - inSub;
        entry.Listed = DataFolder() + (sub ? "/sub/" + NumberedName("b", number) : "/" + NumberedName("a", number));
        entry.Contents = entry.Listed;
        entry.Old = number <= static_cast<int>(options_.OldContents.size()) ? options_.OldContents[number - 1]
                                                                            : OldContents(number, options_.LinesPerFile);
        entries_.push_back(entry);
    }
    if (options_.WithLinks) {
        Entry hard;
        hard.Listed = hard.Contents = DataFolder() + "/hard.txt";
        hard.Twin = OutsideFolder() + "/hard-twin.txt";
        hard.Is = Kind::HardLinked;
        hard.Old = OldContents(plain + 1, options_.LinesPerFile);
        entries_.push_back(hard);
        Entry link;
        link.Listed = DataFolder() + "/link.txt";
        link.Contents = OutsideFolder() + "/target.txt";
        link.Is = Kind::ThroughLink;
        link.Old = OldContents(plain + 2, options_.LinesPerFile);
        entries_.push_back(link);
    }
    // The contents must be on disk before a hard link to them can be made. The symbolic link is
    // relative, so it is resolved from data and leads up to the sibling folder outside.
    for (Entry& entry : entries_) {
        entry.New = Replaced(entry.Old);
        WriteBytes(entry.Contents, entry.Old);
        if (entry.Is == Kind::HardLinked)
            std::filesystem::create_hard_link(entry.Contents, entry.Twin);
        if (entry.Is == Kind::ThroughLink)
            std::filesystem::create_symlink("../outside/target.txt", entry.Listed);
    }
    // The special files were added last; by path, hard.txt and link.txt come between the a files
    // and sub. Code that compares positions in entries_ relies on this order.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.Listed < b.Listed; });

    BatchDefinition batch;
    // Each folder alone, so that no run takes the backups of an earlier one for files of its own.
    const std::string alone = SubfolderDepthText(SubfolderDepth::None);
    batch.Directories.SetDataRows({{DataFolder(), alone}, {DataFolder() + "/sub", alone}});
    batch.FileTypes.SetDataRows({{"*.txt", ""}});
    std::vector<std::vector<std::string>> pairs;
    for (const auto& [find, replace] : kPairs)
        pairs.push_back({EncodeCellText(find), EncodeCellText(replace), "c"});
    batch.Strings.SetDataRows(pairs);
    batch.Options = options_.Options;
    if (!SaveDefinitionFile(batch, Definition()).empty())
        throw std::runtime_error("cannot save " + Definition());
}

std::vector<std::string> ProblemsAfterKill(const BatchFixture& fixture) {
    std::vector<std::string> problems;
    // Points into the fixture's own entries, so it holds only until Create is called again.
    std::map<std::string, const BatchFixture::Entry*> byListed;
    for (const BatchFixture::Entry& entry : fixture.Entries()) {
        byListed[entry.Listed] = &entry;
        const std::string contents = ReadBytes(entry.Contents);
        if (contents == entry.Old || contents == entry.New)
            continue;
        // A journal excuses half-written contents only if it equals the old contents to the byte,
        // so that they can still be restored from it.
        if (entry.Is == BatchFixture::Kind::HardLinked) {
            bool journalWhole = false;
            for (const std::string& name : ListTree(FolderOf(entry.Contents)))
                if (IsLeftoverName(name) && ReadBytes(FolderOf(entry.Contents) + "/" + name) == entry.Old)
                    journalWhole = true;
            if (journalWhole)
                continue;
        }
        problems.push_back(entry.Listed + " is neither old nor new (" + std::to_string(contents.size()) + " bytes)");
    }
    for (const std::string& relative : ListTree(fixture.DataFolder())) {
        const std::string path = fixture.DataFolder() + "/" + relative;
        const std::string folder = FolderOf(path);
        if (IsLeftoverName(relative) || std::filesystem::is_directory(path))
            continue;
        if (IsBackupFolder(NameOf(folder))) {
            const auto original = byListed.find(FolderOf(folder) + "/" + NameOf(path));
            if (original == byListed.end())
                problems.push_back("unexpected backup " + relative);
            else if (ReadBytes(path) != original->second->Old)
                problems.push_back("backup " + relative + " is not the whole old file");
            continue;
        }
        if (!byListed.count(path))
            problems.push_back("unexpected file " + relative);
    }
    return problems;
}

std::vector<std::string> ProblemsAfterCompleteRun(const BatchFixture& fixture, bool backups) {
    std::vector<std::string> problems;
    for (const BatchFixture::Entry& entry : fixture.Entries()) {
        if (ReadBytes(entry.Contents) != entry.New)
            problems.push_back(entry.Listed + " does not hold its new contents");
        const FileState listed = ReadFileState(entry.Listed);
        if (entry.Is == BatchFixture::Kind::ThroughLink && !listed.SymbolicLink)
            problems.push_back(entry.Listed + " is no longer a link");
        if (entry.Is == BatchFixture::Kind::HardLinked) {
            const FileState twin = ReadFileState(entry.Twin);
            // A rewrite that renamed a new file into place would give the listed name another
            // inode and leave each name with one link.
            if (twin.Inode != listed.Inode || listed.Links != 2)
                problems.push_back(entry.Listed + " no longer shares its file with " + entry.Twin);
        }
        if (!backups)
            continue;
        // Several backup folders may hold a copy. One whole copy is enough, yet each copy that
        // differs is still a problem, such as one of the new contents made by a rerun.
        int whole = 0;
        for (const auto& item : std::filesystem::directory_iterator(FolderOf(entry.Listed))) {
            if (!item.is_directory() || !IsBackupFolder(item.path().filename().string()))
                continue;
            const std::string copy = item.path().string() + "/" + NameOf(entry.Listed);
            if (!std::filesystem::exists(copy))
                continue;
            if (ReadBytes(copy) == entry.Old)
                ++whole;
            else
                problems.push_back("backup " + copy + " is not the whole old file");
        }
        if (whole == 0)
            problems.push_back(entry.Listed + " has no backup");
    }
    // Searches from the root, so outside and home are covered as well as data.
    for (const std::string& leftover : LeftoversBelow(fixture.Root()))
        problems.push_back("left behind: " + leftover);
    return problems;
}
