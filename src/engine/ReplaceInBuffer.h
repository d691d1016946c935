#pragma once

#include "PreparedPair.h"
#include "RunServices.h"
#include "RunState.h"

#include <string>

// Applies one find and replace pair to the whole contents of a file held in memory. findText and
// replaceText are in cell form; optionLetters holds "c", "n", "w", "l", "b"; fileName is shown in the
// confirmation only. Every occurrence is found from left to right (after a start that does not lead to one,
// the next character is tried), counted, confirmed when the run asks for it, and replaced when accepted;
// scanning goes on after the occurrence, so text put in is never scanned again. An occurrence begins and
// ends on character boundaries. The two counters are only added to.
//
// Pending window messages are let through once for every 1024 bytes of the buffer as this pair found it
// (counted up to each occurrence's start, and at the end up to the last byte) and once after each answer.
// A cancelling answer sets StopRequested and ends the scan, keeping the replacements made so far; yes to
// all clears AskEachReplace. An unattended run asks nothing and replaces everything.
//
// The time taken grows linearly with the buffer's length plus the find text's, whatever the two hold.
// When something fails on the way (no memory, a service that throws), the buffer is left whole: with the
// replacements so far where they were written over it (a replace text no longer than the find text),
// otherwise as it was.
//
// Returns true when this call replaced at least one occurrence. This form takes the buffer as code-page
// text.
bool ReplaceInBuffer(std::string& buffer, const std::string& findText, const std::string& replaceText,
                     const std::string& optionLetters, const std::string& fileName, long long& occurrences,
                     long long& replacements, RunState& state, RunServices& services);

// The same with a pair made ready for the buffer's encoding (the matcher's).
bool ReplaceInBuffer(std::string& buffer, const PreparedPair& pair, const std::string& fileName,
                     long long& occurrences, long long& replacements, RunState& state, RunServices& services);
