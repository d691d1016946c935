#pragma once

#include "RunServices.h"
#include "RunState.h"
#include "batch/OptionLetters.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

// How the bytes of a file are read as characters when a regular expression is matched in it: the code
// page's bytes (a double-byte character is one character and no occurrence starts or ends inside one),
// or UTF-8 or UTF-16 text (matched as Unicode, case folded by Unicode's rules).
enum class RegexEncoding { CodePage, Utf8, Utf16LittleEndian, Utf16BigEndian };

// What is wrong with a pair whose find text is a regular expression: the message (PCRE2's own for a
// pattern) and, for a fault in the pattern, how many characters of the find text precede it.
struct RegexProblem {
    std::string Message; // code page
    std::size_t Position = 0;
    bool InReplaceText = false;
};

// Checks a pair as the strings dialog holds it (decoded texts in the code page): nothing when it can be
// used. The replace text may name groups as $1 to $99, ${12} or ${name}; $$ stands for "$".
std::optional<RegexProblem> CheckRegexPair(const std::string& findText, const std::string& replaceText,
                                           const PairOptions& options);

// "正则表达式无效" with the find text, the message and its position: what a run says about a pair that
// finds nothing because it cannot be used.
std::string RegexProblemMessage(const std::string& findText, const RegexProblem& problem);

class CompiledRegexPair;

struct RegexPassResult {
    bool Replaced = false;
    // Not empty when matching gave up on this file (a match or depth limit hit): why, in the code page.
    // Whatever was found before counts; the caller leaves the file as it was.
    std::string Failure;
};

// Applies a compiled pair to the whole buffer as ReplaceInBuffer applies a plain one: every match from
// left to right, counted, confirmed when the run asks (showing the match and its expanded replacement),
// replaced when accepted; text put in is never scanned again. "^" and "$" hold at every line. An empty
// match counts as an occurrence too (so "^" can put something before every line).
RegexPassResult ReplaceRegexInBuffer(std::string& buffer, const CompiledRegexPair& pair,
                                     const std::string& fileName, long long& occurrences,
                                     long long& replacements, RunState& state, RunServices& services);

// The pairs of one run compiled once for each encoding they meet. A pair that cannot be used keeps its
// problem, so that the run can say so once.
class RegexPairs {
public:
    struct Entry {
        std::shared_ptr<const CompiledRegexPair> Pair; // empty when the pair cannot be used
        std::optional<RegexProblem> Problem;
        bool Reported = false;
    };

    // findCell and replaceCell in cell form, as the strings table holds them.
    Entry& Get(const std::string& findCell, const std::string& replaceCell, const std::string& letters,
               RegexEncoding encoding);
    void Clear() { entries_.clear(); }

private:
    std::map<std::tuple<std::string, std::string, std::string, RegexEncoding>, Entry> entries_;
};
