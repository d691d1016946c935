#include "ReferenceMatcher.h"

#include <optional>

namespace {

bool White(unsigned char byte) {
    return byte == 0 || byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

unsigned char Upper(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

// The find text as the scan compares it: runs of whitespace made one space, letters upper-cased.
std::string Prepared(const std::string& find, const ReferenceOptions& options) {
    std::string prepared;
    for (const char c : find) {
        const auto byte = static_cast<unsigned char>(c);
        if (options.WhiteSpaceRuns && White(byte)) {
            if (prepared.empty() || prepared.back() != ' ')
                prepared += ' ';
            continue;
        }
        prepared += static_cast<char>(options.CaseSensitive ? byte : Upper(byte));
    }
    return prepared;
}

// The last position of an occurrence that starts at `start`, or nothing. `before` is the byte before it
// in the buffer as it now stands, if any.
std::optional<std::size_t> MatchAt(const std::string& buffer, std::size_t start, std::optional<unsigned char> before,
                                   const std::string& pattern, const ReferenceOptions& options) {
    if (options.WholeWords && before && !White(*before))
        return std::nullopt;
    if (options.WhiteSpaceRuns && before && White(*before) && White(static_cast<unsigned char>(buffer[start])))
        return std::nullopt; // no occurrence starts inside a run
    std::size_t at = start;
    std::size_t last = start;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (at >= buffer.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(buffer[at]);
        if (options.WhiteSpaceRuns && pattern[k] == ' ') {
            if (!White(byte))
                return std::nullopt;
            last = at++;
            // A run inside the find text takes the whole run; one at its end only the run's first byte.
            if (k + 1 < pattern.size())
                while (at < buffer.size() && White(static_cast<unsigned char>(buffer[at])))
                    last = at++;
            continue;
        }
        const unsigned char compared = options.CaseSensitive ? byte : Upper(byte);
        if (compared != static_cast<unsigned char>(pattern[k]) || (options.WhiteSpaceRuns && White(byte)))
            return std::nullopt;
        last = at++;
    }
    if (options.WholeWords && last + 1 < buffer.size() && !White(static_cast<unsigned char>(buffer[last + 1])))
        return std::nullopt;
    return last;
}

} // namespace

ReferenceOutcome ReferenceReplace(const std::string& buffer, const std::string& find, const std::string& replace,
                                  const ReferenceOptions& options) {
    ReferenceOutcome outcome;
    bool asking = options.Asking && !options.Unattended;
    outcome.StillAsking = options.Asking;
    const std::string pattern = Prepared(find, options);
    if (pattern.empty()) {
        outcome.Output = buffer;
        return outcome;
    }
    std::size_t answer = 0;
    std::size_t at = 0;
    while (at < buffer.size()) {
        const std::optional<unsigned char> before =
            outcome.Output.empty() ? std::nullopt : std::optional<unsigned char>(outcome.Output.back());
        const auto last = MatchAt(buffer, at, before, pattern, options);
        if (!last) {
            outcome.Output += buffer[at++];
            continue;
        }
        ++outcome.Occurrences;
        const std::string occurrence = buffer.substr(at, *last - at + 1);
        bool accepted = true;
        if (asking) {
            outcome.Asked.push_back(occurrence);
            const int given = answer < options.Answers.size() ? options.Answers[answer++] : 6;
            if (given == 10) {
                asking = false;
                outcome.StillAsking = false;
            } else if (given == 7) {
                accepted = false;
            } else if (given == 2) {
                accepted = false;
                outcome.Stopped = true;
            }
        }
        if (options.Unattended || accepted) {
            outcome.Output += replace;
            ++outcome.Replacements;
            outcome.LengthOfReplaced += static_cast<long long>(occurrence.size());
        } else {
            outcome.Output += occurrence;
        }
        at = *last + 1;
        if (outcome.Stopped) {
            outcome.Output += buffer.substr(at);
            break;
        }
    }
    return outcome;
}
