#pragma once

#include "ExitCodes.h"
#include "batch/CommandRequest.h"

#include <ostream>

// Follows a --batch request on the console, without any window: writes its batch to a definition file
// (--save), or loads or takes it and runs it unattended, with the statistics on out (tab-separated, one
// line per file, then the totals) and every message on errors, one line each. Gives the exit code.
int RunOnConsole(const CommandRequest& request, std::ostream& out, std::ostream& errors);

// The statistics of a run as the console shows them: per file its path, occurrences, replacements and,
// for a file left as it was, the note; then "总计" with the files searched, the files changed, and the
// occurrences and replacements of all files (the replacements of files written).
void WriteConsoleStatistics(const Table& statistics, int filesSearched, std::ostream& out);
