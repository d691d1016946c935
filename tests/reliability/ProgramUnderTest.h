#pragma once

#include <string>
#include <vector>

// The command that runs a definition file unattended, as "sorvane -f:<file> -r -s" does: the driver of
// these tests (which answers questions at once instead of waiting for a user), with its extra flags.
inline std::vector<std::string> UnattendedRunCommand(const std::string& definition,
                                                     const std::vector<std::string>& flags = {}) {
    std::vector<std::string> command = {SORVANE_UNATTENDED_RUN};
    command.insert(command.end(), flags.begin(), flags.end());
    command.push_back(definition);
    return command;
}
