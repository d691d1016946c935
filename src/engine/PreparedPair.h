#pragma once

#include "CharacterRules.h"
#include "PairMatcher.h"
#include "batch/OptionLetters.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kinds of line break a file may have; a replace text with "l" takes the kind of its occurrence.
enum class LineBreakKind { CrLf = 0, Lf = 1, Cr = 2 };

// Every line break of the text (CR LF, lone LF, lone CR) written in the kind given.
std::string WithLineBreaks(const std::string& text, LineBreakKind kind);

// The kind of the first line break from `from` to before `end`, if any.
std::optional<LineBreakKind> FirstLineBreak(std::string_view text, std::size_t from, std::size_t end);

// The replace text of a pair in the encoding of the buffers it goes into.
struct PairReplacement {
    std::string Typed;
    // With "l": the text with each of its line breaks (CR LF, LF or CR) written in each kind.
    bool TakesLineBreaks = false;
    std::array<std::string, 3> ByLineBreak;
    std::size_t Longest = 0;
    // Whether its last character is a word character (for word bounds right after it).
    bool EndsWithWordCharacter = false;

    const std::string& For(std::optional<LineBreakKind> kind) const {
        return TakesLineBreaks && kind ? ByLineBreak[static_cast<int>(*kind)] : Typed;
    }
};

// One find and replace pair made ready for the buffers of one encoding: its options, its matcher, its
// replace text, and the replace text as the confirmation shows it (in the code page, as typed). The
// texts are decoded from cell form and converted from the code page once, here.
struct PreparedPair {
    PreparedPair(const std::string& findCell, const std::string& replaceCell,
                 const std::string& optionLetters, TextEncoding encoding);
    // From texts that are decoded already and in the encoding given (the confirmation shows the replace
    // text as it stands).
    static PreparedPair FromTexts(const std::string& findText, const std::string& replaceText,
                                  const std::string& optionLetters, TextEncoding encoding);

    PairOptions Options;
    PairMatcher Matcher;
    PairReplacement Replacement;
    std::string ShownReplacement;

private:
    PreparedPair(const PairOptions& options, const std::string& findText, const std::string& replaceText,
                 TextEncoding encoding);
};

// The pairs of the strings table made ready once for each encoding they meet, kept from file to file
// while their cells stay the same.
class PreparedPairs {
public:
    const PreparedPair& For(int row, const std::string& findCell, const std::string& replaceCell,
                            const std::string& optionLetters, TextEncoding encoding);

private:
    struct Entry {
        std::string Find, Replace, Letters;
        std::array<std::optional<PreparedPair>, 2> ByEncoding;
    };
    std::vector<Entry> rows_;
};
