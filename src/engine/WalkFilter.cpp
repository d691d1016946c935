/*
 * Decides which entries of a folder walk are left out. BeginWalk builds a stack of levels down to
 * the listed folder, Enter and Leave push and pop one level, and LeavesOut asks the levels from
 * the innermost outwards until a rule gives a verdict. Calls to Enter and Leave must be paired, or
 * later names are judged under the wrong folder. Parsed files and finished levels are cached as
 * long as the filter lives, so changes on disk after the first read are not seen.
 */
#include "WalkFilter.h"

#include "GitGlobalExcludes.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace {

// Ignore files are small; a larger one is not read.
constexpr std::uint64_t kLargestIgnoreFile = 1 << 20;

// The names on disk are UTF-8, the names a walk compares are in the code page: each line is taken over,
// and one that the code page cannot hold is dropped (it could only have left more files out).
std::string InCodePage(const std::string& utf8) {
    std::string text;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        if (const std::optional<std::string> line =
                ToCodePageExact(std::string_view(utf8).substr(start, end - start)))
            text += *line;
        // The line feed is added even for a dropped line, which becomes an empty one, so
        // neighbouring rules cannot run together.
        text += '\n';
        start = end + 1;
    }
    return text;
}

std::string ParentFolder(const std::string& folder) {
    // folder ends in the separator; its parent is what stands before the name before it.
    const std::string without = WithoutTrailingSeparator(folder);
    const std::size_t separator = without.rfind(kPathSeparator);
    // When there is no trailing separator to take off, or no separator before the name, the empty
    // result ends the climb in BeginWalk. With / as separator, /a/b/ gives /a/ and /a/ gives /.
    if (separator == std::string::npos || without.size() == folder.size())
        return std::string();
    return without.substr(0, separator + 1);
}

// Git uses a plain file named .git in linked worktrees and submodules, so both forms count. The
// folder must end in the separator, since the name is simply appended.
bool HoldsRepository(const std::string& folder) {
    return FolderExists(folder + ".git") || FileExists(folder + ".git");
}

} // namespace

WalkFilter::WalkFilter(const std::vector<std::string>& exclusionMasks, bool useIgnoreFiles)
    : useIgnoreFiles_(useIgnoreFiles) {
    // The length check keeps a lone "/" from turning into an empty mask.
    for (const std::string& mask : exclusionMasks)
        if (mask.size() > 1 && mask.back() == '/')
            folderMasks_.push_back(mask.substr(0, mask.size() - 1));
    if (useIgnoreFiles_)
        if (const std::string global = GitGlobalExcludesFile(); !global.empty())
            global_ = Read(global);
}

bool WalkFilter::ExcludesFolderName(const std::string& name) const {
    for (const std::string& mask : folderMasks_)
        if (MatchesMask(name, mask))
            return true;
    return false;
}

// Null stands for a file that could not be read, is over the size limit or holds no rules. Null is
// cached as well, so a folder without ignore files is not tried again.
std::shared_ptr<const IgnoreFile> WalkFilter::Read(const std::string& path) {
    auto known = read_.find(path);
    if (known != read_.end())
        return known->second;
    std::shared_ptr<const IgnoreFile> file;
    std::string text;
    if (ReadWholeFile(path, text, kLargestIgnoreFile) == ReadResult::Ok) {
        IgnoreFile parsed = IgnoreFile::Parse(InCodePage(text));
        if (!parsed.Empty())
            file = std::make_shared<const IgnoreFile>(std::move(parsed));
    }
    read_.emplace(path, file);
    return file;
}

WalkFilter::Level WalkFilter::LevelOf(const std::string& folder, std::string name) {
    if (!useIgnoreFiles_)
        return Level{std::move(name), {}, nullptr, false};
    auto known = levelsRead_.find(folder);
    if (known != levelsRead_.end()) {
        // A copy is renamed, because the same folder can have a different name in another walk:
        // the outermost level of a stack has an empty one.
        Level level = known->second;
        level.Name = std::move(name);
        return level;
    }
    Level level;
    level.Name = std::move(name);
    // The order matters: LeavesOut takes the first verdict, so .ignore has to come before
    // .gitignore.
    for (const char* fileName : {".ignore", ".gitignore"})
        if (auto file = Read(folder + fileName))
            level.Files.push_back(std::move(file));
    if (HoldsRepository(folder)) {
        level.RepositoryTop = true;
        level.Exclude = Read(folder + ".git" + kPathSeparator + "info" + kPathSeparator + "exclude");
    }
    levelsRead_.emplace(folder, level);
    return level;
}

void WalkFilter::BeginWalk(const std::string& root) {
    levels_.clear();
    if (!useIgnoreFiles_)
        return;
    // Inside a repository, the folders above the listed one up to its top have their say too.
    std::vector<std::string> above;
    // Climbs until a folder holds a repository or no parent is left. A root that is itself a
    // repository's top takes nothing from above.
    for (std::string folder = ParentFolder(root); !HoldsRepository(root) && !folder.empty();
         folder = ParentFolder(folder)) {
        above.push_back(folder);
        if (HoldsRepository(folder))
            break;
    }
    // If the climb ended without finding a repository, the folders passed on the way have no say.
    if (above.empty() || !HoldsRepository(above.back()))
        above.clear();
    // Collected from the inside out, so pushed in reverse. For a root /r/a/b/ with the repository
    // in /r/, the stack becomes "" for /r/, then "a", then "b"; the first name stays empty because
    // paths are built relative to that level.
    for (auto folder = above.rbegin(); folder != above.rend(); ++folder)
        levels_.push_back(LevelOf(
            *folder, levels_.empty() ? std::string() : FileNamePart(WithoutTrailingSeparator(*folder))));
    levels_.push_back(
        LevelOf(root, levels_.empty() ? std::string() : FileNamePart(WithoutTrailingSeparator(root))));
}

void WalkFilter::Enter(const std::string& folder, const std::string& name) {
    if (useIgnoreFiles_)
        levels_.push_back(LevelOf(folder, name));
}

void WalkFilter::Leave() {
    if (useIgnoreFiles_ && !levels_.empty())
        levels_.pop_back();
}

// Only the name itself is tested against the folder masks, not the folders above it, so a walk
// must not enter a folder that was left out.
bool WalkFilter::LeavesOut(const std::string& name, bool isFolder) const {
    if (isFolder && ExcludesFolderName(name))
        return true;
    if (!useIgnoreFiles_)
        return false;
    // The path from the top level down to the entry; each level's own path is a tail of it, built only
    // for the levels that have something to say.
    std::string full;
    for (std::size_t k = 1; k < levels_.size(); ++k)
        full.append(levels_[k].Name).append(1, '/');
    full += name;
    // `start` marks where the current level's path begins. With levels "", "src", "gen" and the
    // entry x.o, full is src/gen/x.o and start is 8; the levels then see x.o, gen/x.o (4) and
    // src/gen/x.o (0).
    std::size_t start = full.size() - name.size();
    for (std::size_t k = levels_.size(); k-- > 0;) {
        const Level& level = levels_[k];
        if (!level.Files.empty() || level.Exclude || (level.RepositoryTop && global_)) {
            const std::string path = full.substr(start);
            for (const auto& file : level.Files) {
                const IgnoreFile::Verdict verdict = file->Match(path, isFolder);
                // The first verdict other than NoMatch settles it, so a deeper rule that takes an
                // entry back in also stops the outer levels from ignoring it.
                if (verdict != IgnoreFile::Verdict::NoMatch)
                    return verdict == IgnoreFile::Verdict::Ignored;
            }
            // Asked after the folder's own files, and the repository's exclude file before the
            // global one, so the more specific rule wins.
            if (level.RepositoryTop)
                for (const IgnoreFile* file : {level.Exclude.get(), global_.get()})
                    if (file != nullptr) {
                        const IgnoreFile::Verdict verdict = file->Match(path, isFolder);
                        if (verdict != IgnoreFile::Verdict::NoMatch)
                            return verdict == IgnoreFile::Verdict::Ignored;
                    }
        }
        // Rules of an enclosing repository do not reach into one nested inside it.
        if (level.RepositoryTop)
            return false;
        if (k > 0)
            start -= level.Name.size() + 1;
    }
    return false;
}
