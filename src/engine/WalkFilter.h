#pragma once

#include "IgnoreFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What a collection's walks leave out beyond the masks: folders whose names match an exclusion mask that
// ends in "/" (never entered, at any depth below a listed folder), and, when the batch asks for it, what
// the ignore files say: .gitignore and .ignore in each folder (the deeper folder's decides; in one folder
// .ignore over .gitignore), .git/info/exclude of the repository and, below them all, the user's global
// ignore file of git (GitGlobalExcludes.h). A listed folder inside a repository
// also follows the .gitignore files of the folders above it up to the repository's top, as git does. A
// folder that holds a ".git" of its own starts a repository of its own. Ignore files can only leave
// files out, never bring any in: whoever wrote them, they cannot make the run write where it would not.
class WalkFilter {
public:
    // The masks of the exclusion table: those that end in "/" are folder exclusions (without the "/").
    WalkFilter(const std::vector<std::string>& exclusionMasks, bool useIgnoreFiles);

    // The folder exclusions, for reading ahead.
    const std::vector<std::string>& FolderMasks() const { return folderMasks_; }
    bool ExcludesFolderName(const std::string& name) const;

    // A walk starts at a listed folder (a path ending in the separator) and enters and leaves folders
    // below it, one level at a time.
    void BeginWalk(const std::string& root);
    void Enter(const std::string& folder, const std::string& name);
    void Leave();

    // Whether an entry of the folder entered last is left out.
    bool LeavesOut(const std::string& name, bool isFolder) const;

private:
    struct Level {
        std::string Name;                                     // of the folder, within the one above
        std::vector<std::shared_ptr<const IgnoreFile>> Files; // in the order of precedence, highest first
        std::shared_ptr<const IgnoreFile> Exclude;            // .git/info/exclude where a repository starts
        bool RepositoryTop = false;
    };

    Level LevelOf(const std::string& folder, std::string name);
    std::shared_ptr<const IgnoreFile> Read(const std::string& path);

    std::vector<std::string> folderMasks_;
    bool useIgnoreFiles_;
    std::shared_ptr<const IgnoreFile> global_; // counts at the top of every repository
    std::vector<Level> levels_;
    std::map<std::string, std::shared_ptr<const IgnoreFile>> read_;
    // What each folder's ignore files say, read once for all the walks of a collection.
    std::map<std::string, Level> levelsRead_;
};
