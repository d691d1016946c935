/*
 * Looks up switches among the program's arguments by their leading characters, ignoring case and
 * which introducer was typed. HasSwitch and SwitchValue share this matching, and
 * ArgumentsInCodePage turns argv into such a list without the program name.
 */
#include "CommandLine.h"

#include "common/TextProcedures.h"
#include "platform/CodePage.h"

#include <utility>

namespace {

bool IsIntroducer(char c) {
    return c == '-' || c == '/';
}

// Whether the argument is a switch whose first characters are the switch's; both introducers count.
bool Matches(const std::string& argument, std::string_view name) {
    // Only as many characters as the switch has are compared, so "-r" is matched by "/R" and also
    // by "-run".
    if (name.empty() || argument.size() < name.size() || !IsIntroducer(argument[0]) || !IsIntroducer(name[0]))
        return false;
    const std::string_view switchLetters = name.substr(1);
    const std::string_view argumentLetters = std::string_view(argument).substr(1, switchLetters.size());
    return UpperCaseText(argumentLetters) == UpperCaseText(switchLetters);
}

} // namespace

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

bool CommandLine::HasSwitch(std::string_view name) const {
    for (const std::string& argument : arguments_)
        if (Matches(argument, name))
            return true;
    return false;
}

std::string CommandLine::SwitchValue(std::string_view name) const {
    std::string value;
    for (const std::string& argument : arguments_) {
        if (!Matches(argument, name))
            continue;
        // For "-f", the argument "/F:list.txt" leaves ":list.txt" and then "list.txt". The last
        // matching argument wins, even when its value is empty.
        value = argument.substr(name.size());
        if (!value.empty() && value.front() == ':')
            value.erase(0, 1);
    }
    return value;
}

bool CommandLine::IsUnattended() const {
    return HasSwitch("-r") && HasSwitch("-s");
}

std::vector<std::string> ArgumentsInCodePage(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(ToCodePage(argv[i]));
    return arguments;
}
