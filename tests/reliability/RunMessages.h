#pragma once

#include <string>
#include <vector>

// What a run under the test driver showed the user, read back from its standard error.
struct RunMessages {
    std::vector<std::string> Infos;     // texts of ShowInfo
    std::vector<std::string> Questions; // texts of AskContinue
};

RunMessages ReadRunMessages(const std::string& errors);

// The texts that the engine shows about one file, as file processing words them.
std::string SaveFailureText(const std::string& path);
// The start of the question after a failed backup copy, up to the file's path and its closing quote.
std::string BackupFailureStart(const std::string& path);

bool HasSaveFailureFor(const RunMessages& messages, const std::string& path);
bool HasBackupQuestionFor(const RunMessages& messages, const std::string& path);
