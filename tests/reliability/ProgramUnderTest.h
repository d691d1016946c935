#pragma once

#include <string>
#include <vector>

// What runs a definition file unattended in these tests:
// - the program itself, "sorvane -f:<file> -r -s", off screen, with its settings in a home folder of the
//   batch's own (beside the definition file);
// - the test driver, which runs the same engine in the same way but answers every message and question
//   at once on standard error (the program, unattended, waits for the user at a message), and can stand
//   in a deliberately bad writer.
enum class Runner { Driver, Program };

// The program where it is built, unless SORVANE_RELIABILITY_RUNNER=driver says otherwise.
Runner PreferredRunner();
const char* RunnerName(Runner runner);

// The driver, with its flags.
std::vector<std::string> UnattendedRunCommand(const std::string& definition,
                                              const std::vector<std::string>& flags = {});
std::vector<std::string> RunCommand(const std::string& definition, Runner runner);

// The home folder that the program is given beside the definition file; made by the batch fixture.
std::string ProgramHomeFor(const std::string& definition);
