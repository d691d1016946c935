#pragma once

#include "BatchDefinition.h"
#include "CommandLine.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks of the program. The old switches keep their rules (CommandLine.h) and
// start the windows; the long options begin with "--" and are read one after another, each value in the
// argument after its option or joined with "=" ("--find=TEXT"). A value never counts as an option.
struct CommandRequest {
    enum class Action {
        Windows, // the main window, with the old switches
        Help,    // --help
        Version, // --version
        Batch,   // --batch: a run on the console that never waits, or with --save a definition file written
        Undo,    // --undo: the last run put back, on the console
    };
    Action What = Action::Windows;
    // Why the arguments cannot be followed (code page); the program then ends with exit code 1.
    std::string Error;

    // --batch with -f: the definition file (code page), taken from the argument after a bare "-f" too.
    std::string DefinitionFile;
    // --batch with --find, --replace, --in and the rest: the batch they make.
    std::optional<BatchDefinition> Batch;
    // --save: where that batch is written instead of being run (code page).
    std::string SaveTo;
    // --dry-run: with --batch or -r, the run is previewed on the console and nothing is written.
    bool DryRun = false;
};

// Reads the arguments after the program's name, as the system gives them (UTF-8).
CommandRequest ReadCommandRequest(const std::vector<std::string>& arguments);

// An unattended run of the old switches ("-r -s") that has no display to show its windows on runs as
// --batch: the definition file is the value of "-f" by the old rules (never the next argument).
CommandRequest BatchOfOldSwitches(const CommandLine& commandLine);

// The text of --help and of --version (UTF-8).
std::string CommandLineHelpText();
std::string VersionText();
