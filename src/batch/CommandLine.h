#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's arguments (code page) and the rules by which switches are recognised: an argument is a
// switch when it begins with "-" or "/" (the two are the same introducer), its first characters are
// compared with the switch without regard to letter case, and a longer argument still matches
// ("-run" counts as "-r"). A value is joined to its switch ("-fC:/a.ini", "-f:C:/a.ini").
class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(std::vector<std::string> arguments);

    const std::vector<std::string>& Arguments() const { return arguments_; }

    // Whether any argument matches the switch (given with its introducer, as "-r").
    bool HasSwitch(std::string_view name) const;
    // The rest of the last matching argument after the switch, one leading ":" removed; empty when none
    // matches. Never taken from the following argument.
    std::string SwitchValue(std::string_view name) const;
    // "-r" and "-s" together: the batch runs without progress windows or reviews, with exit codes.
    bool IsUnattended() const;

private:
    std::vector<std::string> arguments_;
};

// Whether one argument is the switch (given with its introducer, as "-f") by the rules above. An
// argument that begins with "--" never is: those are the long options (CommandRequest.h).
bool MatchesSwitch(std::string_view argument, std::string_view name);
// The value joined to a matching argument: the rest after the switch, one leading ":" removed.
std::string JoinedSwitchValue(std::string_view argument, std::string_view name);

// The arguments after the program's name, as the system gives them (UTF-8).
std::vector<std::string> ArgumentsOf(int argc, char** argv);
// The same, converted to the code page.
std::vector<std::string> ArgumentsInCodePage(int argc, char** argv);
