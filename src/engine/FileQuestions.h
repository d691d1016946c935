#pragma once

#include "RunServices.h"
#include "RunState.h"

#include <string>

// The questions and messages that processing a file puts to the user, and how their answers apply.

std::string BinaryQuestion(const std::string& path);
std::string BackupFailedQuestion(const std::string& path, const char* copiedTo, const std::string& target);
std::string ReadOnlyQuestion(const std::string& path);
std::string SaveFailureMessage(const std::string& path);
// For a file that someone else changed after the run read it: it is left, and the user is told.
std::string ChangedMeanwhileMessage(const std::string& path);

// Puts one of the four-answer questions and applies the common answers: false when the file is to be
// left alone. Yes to all clears the ask flag; cancel also stops the run.
bool AskToGoOn(RunServices& services, RunState& state, bool& askFlag, const std::string& question,
               const char* yesToAllCaption, bool pumpAfter);
