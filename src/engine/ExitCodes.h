#pragma once

// The process's exit codes after a command-line run, which scripts rely on. 3 is kept for a run that only
// shows what it would change.
namespace ExitCode {
constexpr int Done = 0;      // every file that needed a change was changed
constexpr int NotRun = 1;    // the arguments, the definition file or the batch's checks stopped it
constexpr int FilesLeft = 2; // it ran, but left a file that needed a change, could not use a pair, or stopped
} // namespace ExitCode
