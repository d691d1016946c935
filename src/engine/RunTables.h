#pragma once

#include "batch/Table.h"

// The file list (path, date-time text) that a collection fills and a run reads.
Table MakeFileListTable();

// The statistics (path, occurrences, replacements, note) that a run fills, one row per file with
// occurrences, and one for each file the run had to leave: the note then says why, so a half-done run is
// never silent.
Table MakeStatisticsTable();

namespace FileListColumn { constexpr int Path = 0, DateTime = 1; }
namespace StatisticsColumn { constexpr int FileName = 0, Events = 1, Replacements = 2, Note = 3; }

struct StatisticsRow {
    std::string FileName;
    long long Events = 0;
    long long Replacements = 0;
    // Empty for a file that was written as counted; otherwise why the file was left as it is (code page).
    std::string Note;
};

void AppendStatisticsRow(Table& statistics, const StatisticsRow& row);
