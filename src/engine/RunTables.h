#pragma once

#include "batch/Table.h"

// The file list (path, date-time text) that a collection fills and a run reads.
Table MakeFileListTable();

// The statistics (path, occurrences, replacements) that a run fills, one row per file with occurrences.
Table MakeStatisticsTable();

namespace FileListColumn { constexpr int Path = 0, DateTime = 1; }
namespace StatisticsColumn { constexpr int FileName = 0, Events = 1, Replacements = 2; }

struct StatisticsRow {
    std::string FileName;
    long long Events = 0;
    long long Replacements = 0;
};

void AppendStatisticsRow(Table& statistics, const StatisticsRow& row);
