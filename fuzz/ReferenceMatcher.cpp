#include "ReferenceMatcher.h"

#include "engine/CharacterRules.h"

#include <optional>

namespace {

bool White(unsigned char byte) {
    return byte == 0 || byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

bool Between(unsigned char byte, int low, int high) {
    return byte >= low && byte <= high;
}

TextEncoding Encoding(const ReferenceOptions& options) {
    return options.Utf8 ? TextEncoding::Utf8 : TextEncoding::CodePage;
}

// Where the characters of a text begin, and its end. In the code page: a lead byte 0x81 to 0xFE with a
// trail byte 0x40 to 0x7E or 0x80 to 0xFE, or with a digit, a lead-range byte and a digit. In UTF-8: a
// lead byte with as many continuation bytes as it announces. Any other byte is a character alone.
std::vector<bool> CharacterStarts(const std::string& text, bool utf8) {
    std::vector<bool> starts(text.size() + 1, false);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    for (std::size_t at = 0; at < text.size();) {
        starts[at] = true;
        std::size_t length = 1;
        if (utf8) {
            const std::size_t announced = Between(byte(at), 0xC2, 0xDF)   ? 2
                                          : Between(byte(at), 0xE0, 0xEF) ? 3
                                          : Between(byte(at), 0xF0, 0xF4) ? 4
                                                                          : 1;
            bool whole = at + announced <= text.size();
            for (std::size_t k = 1; k < announced && whole; ++k)
                whole = Between(byte(at + k), 0x80, 0xBF);
            at += whole ? announced : 1;
            continue;
        }
        if (Between(byte(at), 0x81, 0xFE)) {
            if (at + 3 < text.size() && Between(byte(at + 1), 0x30, 0x39) &&
                Between(byte(at + 2), 0x81, 0xFE) && Between(byte(at + 3), 0x30, 0x39))
                length = 4;
            else if (at + 1 < text.size() &&
                     (Between(byte(at + 1), 0x40, 0x7E) || Between(byte(at + 1), 0x80, 0xFE)))
                length = 2;
        }
        at += length;
    }
    starts[text.size()] = true;
    return starts;
}

std::string LineBreakAt(const std::string& text, std::size_t at) {
    if (text[at] == '\n')
        return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

// The input, its characters, and the find text as a list of characters (runs of whitespace made one
// space in whitespace mode, a line break one character with "l").
class Matching {
public:
    Matching(const std::string& buffer, const std::string& find, const ReferenceOptions& options)
        : buffer_(buffer), starts_(CharacterStarts(buffer, options.Utf8)), options_(options) {
        std::string prepared;
        for (const char c : find) {
            if (options.WhiteSpaceRuns && White(static_cast<unsigned char>(c))) {
                if (prepared.empty() || prepared.back() != ' ')
                    prepared += ' ';
            } else {
                prepared += c;
            }
        }
        const std::vector<bool> findStarts = CharacterStarts(prepared, options.Utf8);
        for (std::size_t at = 0; at < prepared.size();) {
            std::size_t next = at + 1;
            while (!findStarts[next])
                ++next;
            if (options.LineBreaks && prepared.compare(at, 2, "\r\n") == 0)
                next = at + 2;
            find_.push_back(prepared.substr(at, next - at));
            at = next;
        }
    }

    bool Empty() const { return find_.empty(); }
    bool StartsCharacter(std::size_t at) const { return starts_[at]; }

    std::string CharacterAt(std::size_t at) const {
        std::size_t next = at + 1;
        while (!starts_[next])
            ++next;
        return buffer_.substr(at, next - at);
    }

    // Whether the character that ends just before `end` in the input is a word character.
    bool WordCharacterBefore(std::size_t end) const {
        std::size_t start = end - 1;
        while (!starts_[start])
            --start;
        return IsWordCharacter(CodePointOf(Encoding(options_), buffer_.substr(start, end - start)));
    }

    // The last position of an occurrence that starts at `start`; `before` describes what stands before
    // it in the buffer as it now stands.
    std::optional<std::size_t> MatchAt(std::size_t start, std::optional<unsigned char> before,
                                       bool wordBefore, bool afterPut) const {
        const std::string& b = buffer_;
        if (!starts_[start])
            return std::nullopt;
        if (options_.WholeWords && before && !White(*before))
            return std::nullopt;
        if (options_.WhiteSpaceRuns && before && White(*before) &&
            White(static_cast<unsigned char>(b[start])))
            return std::nullopt; // no occurrence starts inside a run
        if (options_.LineBreaks && !afterPut && start > 0 && b[start] == '\n' && b[start - 1] == '\r')
            return std::nullopt; // nor inside a line break
        if (options_.WordBounds && wordBefore)
            return std::nullopt;
        std::size_t at = start;
        std::size_t last = start;
        for (std::size_t k = 0; k < find_.size(); ++k) {
            if (at >= b.size())
                return std::nullopt;
            const std::string& wanted = find_[k];
            if (options_.WhiteSpaceRuns && wanted == " ") {
                if (!White(static_cast<unsigned char>(b[at])))
                    return std::nullopt;
                last = at++;
                // A run inside the find text takes the whole run; one at its end only the run's first byte.
                if (k + 1 < find_.size())
                    while (at < b.size() && White(static_cast<unsigned char>(b[at])))
                        last = at++;
                continue;
            }
            if (options_.LineBreaks && (wanted == "\r\n" || wanted == "\r" || wanted == "\n")) {
                if (b[at] != '\r' && b[at] != '\n')
                    return std::nullopt;
                const std::size_t length = LineBreakAt(b, at).size();
                last = at + length - 1;
                at += length;
                continue;
            }
            const std::string found = CharacterAt(at);
            if (Folded(found) != Folded(wanted))
                return std::nullopt;
            last = at + found.size() - 1;
            at += found.size();
        }
        if (options_.WholeWords && last + 1 < b.size() && !White(static_cast<unsigned char>(b[last + 1])))
            return std::nullopt;
        if (options_.WordBounds && last + 1 < b.size() &&
            IsWordCharacter(CodePointOf(Encoding(options_), CharacterAt(last + 1))))
            return std::nullopt;
        return last;
    }

private:
    // A character as it is compared: only a one-byte letter folds.
    std::string Folded(std::string character) const {
        if (!options_.CaseSensitive && character.size() == 1 && character[0] >= 'a' && character[0] <= 'z')
            character[0] = static_cast<char>(character[0] - 32);
        return character;
    }

    const std::string& buffer_;
    std::vector<bool> starts_;
    const ReferenceOptions& options_;
    std::vector<std::string> find_;
};

// The replace text with each line break written as the occurrence's (or the input's first) has it.
std::string WithLineBreaks(const std::string& replace, const std::string& buffer, std::size_t start,
                           std::size_t last) {
    std::string lineBreak;
    for (std::size_t at = start; at <= last && lineBreak.empty(); ++at)
        if (buffer[at] == '\r' || buffer[at] == '\n')
            lineBreak = LineBreakAt(buffer, at);
    const std::size_t first = buffer.find_first_of("\r\n");
    if (lineBreak.empty() && first != std::string::npos)
        lineBreak = LineBreakAt(buffer, first);
    if (lineBreak.empty())
        return replace;
    std::string put;
    for (std::size_t at = 0; at < replace.size(); ++at) {
        if (replace[at] == '\r' || replace[at] == '\n') {
            put += lineBreak;
            if (replace.compare(at, 2, "\r\n") == 0)
                ++at;
        } else {
            put += replace[at];
        }
    }
    return put;
}

bool EndsWithWordCharacter(const std::string& text, const ReferenceOptions& options) {
    const std::vector<bool> starts = CharacterStarts(text, options.Utf8);
    std::size_t start = text.size() - 1;
    while (!starts[start])
        --start;
    return IsWordCharacter(CodePointOf(Encoding(options), text.substr(start)));
}

} // namespace

ReferenceOutcome ReferenceReplace(const std::string& buffer, const std::string& find,
                                  const std::string& replace, const ReferenceOptions& options) {
    ReferenceOutcome outcome;
    bool asking = options.Asking && !options.Unattended;
    outcome.StillAsking = options.Asking;
    const Matching matching(buffer, find, options);
    if (matching.Empty()) {
        outcome.Output = buffer;
        return outcome;
    }
    std::size_t answer = 0;
    std::size_t at = 0;
    bool wordWritten = false; // whether the output ends with a word character
    std::size_t putEnd = 0;   // where the input went on after the last replacement
    bool put = false;
    while (at < buffer.size()) {
        const std::optional<unsigned char> before =
            outcome.Output.empty() ? std::nullopt : std::optional<unsigned char>(outcome.Output.back());
        const bool afterPut = put && at == putEnd;
        const bool wordBefore = afterPut ? wordWritten : at > 0 && matching.WordCharacterBefore(at);
        const auto last = matching.MatchAt(at, before, wordBefore, afterPut);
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
            const std::string text =
                options.LineBreaks ? WithLineBreaks(replace, buffer, at, *last) : replace;
            if (!text.empty())
                wordWritten = EndsWithWordCharacter(text, options);
            else if (!afterPut)
                wordWritten = at > 0 && matching.WordCharacterBefore(at);
            outcome.Output += text;
            ++outcome.Replacements;
            outcome.LengthOfReplaced += static_cast<long long>(occurrence.size());
            outcome.LengthOfPut += static_cast<long long>(text.size());
            put = true;
            putEnd = *last + 1;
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
