#pragma once

#include "RunServices.h"
#include "RunState.h"

#include <string>

// Applies one find and replace pair to the whole contents of a file held in memory. findText and
// replaceText are in cell form; optionLetters holds "c", "n", "w"; fileName is shown in the confirmation
// only. Every occurrence is found from left to right (after a start that does not lead to one, the next
// byte is tried), counted, confirmed when the run asks for it, and replaced when accepted; scanning goes
// on after the occurrence, so text put in is never scanned again. The two counters are only added to.
//
// Pending window messages are let through once for every 1024 bytes of the buffer as this pair found it
// and once after each answer. A cancelling answer sets StopRequested and ends the scan, keeping the
// replacements made so far; yes to all clears AskEachReplace. An unattended run asks nothing and
// replaces everything. The buffer is replaced only at the end, so a failure to allocate leaves it whole.
//
// Returns true when this call replaced at least one occurrence.
bool ReplaceInBuffer(std::string& buffer, const std::string& findText, const std::string& replaceText,
                     const std::string& optionLetters, const std::string& fileName, long long& occurrences,
                     long long& replacements, RunState& state, RunServices& services);
