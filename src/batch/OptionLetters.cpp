/*
 * Turns a cell's option letters into six independent flags and back. Reading searches the whole
 * text once per letter, so order and repeats do not matter; writing appends in one fixed order, so
 * "xcx" read and written again becomes "cx".
 */
#include "OptionLetters.h"

PairOptions ReadOptionLetters(std::string_view letters) {
    PairOptions options;
    options.CaseSensitive = letters.find('c') != std::string_view::npos;
    options.IgnoreWhiteSpaces = letters.find('n') != std::string_view::npos;
    options.WholeWords = letters.find('w') != std::string_view::npos;
    options.RegularExpression = letters.find('x') != std::string_view::npos;
    options.AnyLineBreak = letters.find('l') != std::string_view::npos;
    options.WordBounds = letters.find('b') != std::string_view::npos;
    return options;
}

std::string WriteOptionLetters(const PairOptions& options) {
    std::string letters;
    if (options.CaseSensitive)
        letters += 'c';
    if (options.IgnoreWhiteSpaces)
        letters += 'n';
    if (options.WholeWords)
        letters += 'w';
    if (options.RegularExpression)
        letters += 'x';
    if (options.AnyLineBreak)
        letters += 'l';
    if (options.WordBounds)
        letters += 'b';
    return letters;
}
