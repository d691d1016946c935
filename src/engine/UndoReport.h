#pragma once

#include "platform/RunJournal.h"

#include <string>
#include <vector>

// What undoing the last run did, in the system's words (code page), for a message box or the terminal.
std::string UndoReportText(const UndoOutcome& outcome);

// The files a run of an applied preview left because they changed since the preview (code page).
std::string ChangedSincePreviewText(const std::vector<std::string>& paths);

// 0 when the undo settled every file (or there was nothing to undo), 2 when it had to leave files.
int UndoExitCode(const UndoOutcome& outcome);
