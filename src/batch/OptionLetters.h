#pragma once

#include <string>
#include <string_view>

// The options of a find and replace pair, held in its cell as the letters "c", "n", "w", "x", "l" and "b".
struct PairOptions {
    bool CaseSensitive = false;     // "c": bytes compared exactly; otherwise ASCII letters fold
    bool IgnoreWhiteSpaces = false; // "n": a run of whitespace matches any run of whitespace
    bool WholeWords = false;        // "w": an occurrence must stand between whitespace or buffer ends
    bool RegularExpression = false; // "x": the find text is a Perl-compatible regular expression
    bool AnyLineBreak = false;      // "l": a line break matches CR LF, LF or CR; replaced ones take its kind
    bool WordBounds = false;        // "b": no word character may stand right before or after an occurrence

    bool operator==(const PairOptions&) const = default;
};

// Each lower-case letter switches its option on wherever it stands; every other byte, upper-case
// letters included, is ignored.
PairOptions ReadOptionLetters(std::string_view letters);

// The letters of the options that are on, always in the order "c", "n", "w", "x", "l", "b" (empty when
// none is on).
std::string WriteOptionLetters(const PairOptions& options);
