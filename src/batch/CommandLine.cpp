/*
 * Recognises switches by prefix and cuts out the values joined to them. CommandLine applies these
 * two rules to its stored arguments, and the free functions at the end fill such a list from argv.
 */
#include "CommandLine.h"

#include "common/TextProcedures.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <utility>

namespace {

bool IsIntroducer(char c) {
    return c == '-' || c == '/';
}

} // namespace

bool MatchesSwitch(std::string_view argument, std::string_view name) {
    // The length test also keeps argument[0] from being read in an empty argument.
    if (name.empty() || argument.size() < name.size() || !IsIntroducer(argument[0]) || !IsIntroducer(name[0]))
        return false;
    if (argument.starts_with("--"))
        return false;
    // Introducers are left out of the comparison, so "/RUN" matches "-r" by its "R" alone.
    const std::string_view switchLetters = name.substr(1);
    const std::string_view argumentLetters = argument.substr(1, switchLetters.size());
    return UpperCaseText(argumentLetters) == UpperCaseText(switchLetters);
}

std::string JoinedSwitchValue(std::string_view argument, std::string_view name) {
    // The minimum keeps substr from throwing on an argument shorter than the switch.
    std::string value(argument.substr(std::min(name.size(), argument.size())));
    if (!value.empty() && value.front() == ':')
        value.erase(0, 1);
    return value;
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

bool CommandLine::HasSwitch(std::string_view name) const {
    for (const std::string& argument : arguments_)
        if (MatchesSwitch(argument, name))
            return true;
    return false;
}

std::string CommandLine::SwitchValue(std::string_view name) const {
    std::string value;
    for (const std::string& argument : arguments_) {
        // There is no early exit, so the last match wins, and a bare "-f" after "-fa.ini" empties
        // the value.
        if (MatchesSwitch(argument, name))
            value = JoinedSwitchValue(argument, name);
    }
    return value;
}

bool CommandLine::IsUnattended() const {
    // Two arguments are needed: "-rs" matches "-r" but not "-s".
    return HasSwitch("-r") && HasSwitch("-s");
}

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

std::vector<std::string> ArgumentsInCodePage(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(ToCodePage(argv[i]));
    return arguments;
}
