#pragma once

#include "batch/BatchOptions.h"

#include <string>
#include <vector>

// A batch on disk for the reliability tests: a folder "data" of text files (some in a subfolder), the
// definition file that replaces "alpha" by "omega-omega" in them, and, when asked, a file reached
// through a link and a file with a second hard link, both with their other names in "outside", which
// the batch does not search.
struct FixtureOptions {
    int Files = 20;         // plain files, links included
    bool WithLinks = true;  // two of the files: one reached through a link, one with two hard links
    int LinesPerFile = 40;  // at most; the files have 1 to this many lines
    // When given, the old contents of the first plain files, in order (instead of generated lines).
    std::vector<std::string> OldContents;
    BatchOptions Options;   // of the definition; backups into BACKUP by default
};

class BatchFixture {
public:
    enum class Kind { Plain, ThroughLink, HardLinked };

    struct Entry {
        std::string Listed;   // the path the run lists (in data)
        std::string Contents; // the path of the file that holds the contents
        std::string Twin;     // the other name of a hard-linked file
        Kind Is = Kind::Plain;
        std::string Old;
        std::string New;
    };

    BatchFixture(std::string root, FixtureOptions options);

    // Builds everything afresh below the root (which is emptied first).
    void Create();

    const std::string& Root() const { return root_; }
    std::string DataFolder() const { return root_ + "/data"; }
    std::string OutsideFolder() const { return root_ + "/outside"; }
    std::string Definition() const { return root_ + "/job.ini"; }
    // In the order in which a run processes them.
    const std::vector<Entry>& Entries() const { return entries_; }

    // The contents after the run: both pairs applied.
    static std::string Replaced(const std::string& text);

private:
    std::string root_;
    FixtureOptions options_;
    std::vector<Entry> entries_;
};

// What the batch's files and backups show: problems in words, none when all is well.
// After a kill: every file holds its old or its new contents (a hard-linked file written in place may
// hold neither only while its journal holds the whole old contents), every backup holds the whole old
// contents, and nothing else appeared but the run's temporary files.
std::vector<std::string> ProblemsAfterKill(const BatchFixture& fixture);
// After a complete run (that followed any interrupted one): every file holds its new contents, links
// and hard links are as they were, no temporary file is left anywhere, and every file has at least one
// backup with its whole old contents when backups are on.
std::vector<std::string> ProblemsAfterCompleteRun(const BatchFixture& fixture, bool backups);
