/*
 * Turns the cells of a find and replace pair into a matcher and replacement texts that can be used
 * on a buffer without further conversion. Cell text is decoded first, then converted to the
 * buffer's encoding, and only then are the line break variants built from it. The cache at the end
 * runs this once per row and encoding, and again after a cell of the row changes.
 */
#include "PreparedPair.h"

#include "batch/CellText.h"
#include "platform/CodePage.h"

namespace {

std::string InEncoding(const std::string& codePageText, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? ToUtf8(codePageText) : codePageText;
}

} // namespace

std::string WithLineBreaks(const std::string& text, LineBreakKind kind) {
    // Indexed by the enum's value, so the order must stay that of LineBreakKind.
    const char* const kinds[] = {"\r\n", "\n", "\r"};
    const char* const lineBreak = kinds[static_cast<int>(kind)];
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
            result += lineBreak;
            // CR LF counts as one break: "a\r\nb" written as LF gives "a\nb", not "a\n\nb".
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            result += text[at];
        }
    }
    return result;
}

std::optional<LineBreakKind> FirstLineBreak(std::string_view text, std::size_t from, std::size_t end) {
    for (std::size_t at = from; at < end; ++at) {
        if (text[at] == '\n')
            return LineBreakKind::Lf;
        // The look-ahead is bounded by the text, not by `end`, so a CR just before `end` with its
        // LF at `end` is still CR LF.
        if (text[at] == '\r')
            return at + 1 < text.size() && text[at + 1] == '\n' ? LineBreakKind::CrLf : LineBreakKind::Cr;
    }
    return std::nullopt;
}

namespace {

bool EndsWithWordCharacter(const std::string& text, TextEncoding encoding) {
    // Without this, size() - 1 below would wrap around.
    if (text.empty())
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    CharacterBounds bounds(encoding, data, text.size());
    // The last byte may be the tail of a multi-byte character, so the test starts at that
    // character's first byte.
    const std::size_t start = bounds.StartOf(text.size() - 1);
    return IsWordCharacter(encoding, std::string_view(text).substr(start));
}

PairReplacement MakeReplacement(std::string text, const PairOptions& options, TextEncoding encoding) {
    PairReplacement replacement;
    replacement.EndsWithWordCharacter = EndsWithWordCharacter(text, encoding);
    replacement.TakesLineBreaks = options.AnyLineBreak && text.find_first_of("\r\n") != std::string::npos;
    replacement.Longest = text.size();
    if (replacement.TakesLineBreaks) {
        for (int kind = 0; kind < 3; ++kind) {
            replacement.ByLineBreak[kind] = WithLineBreaks(text, static_cast<LineBreakKind>(kind));
            // Typed "a\nb" has 3 bytes but its CR LF form has 4, so Longest becomes 4.
            replacement.Longest = std::max(replacement.Longest, replacement.ByLineBreak[kind].size());
        }
    }
    // Moved last, because everything above still reads the text.
    replacement.Typed = std::move(text);
    return replacement;
}

} // namespace

PreparedPair::PreparedPair(const std::string& findCell, const std::string& replaceCell,
                           const std::string& optionLetters, TextEncoding encoding)
    : Options(ReadOptionLetters(optionLetters)),
      Matcher(InEncoding(DecodeCellText(findCell), encoding), Options, encoding),
      ShownReplacement(DecodeCellText(replaceCell)) {
    // Set in the body: Replacement is declared before ShownReplacement, so an initialiser would
    // read that string before it is constructed.
    Replacement = MakeReplacement(InEncoding(ShownReplacement, encoding), Options, encoding);
}

PreparedPair::PreparedPair(const PairOptions& options, const std::string& findText,
                           const std::string& replaceText, TextEncoding encoding)
    : Options(options), Matcher(findText, options, encoding), ShownReplacement(replaceText) {
    Replacement = MakeReplacement(replaceText, Options, encoding);
}

PreparedPair PreparedPair::FromTexts(const std::string& findText, const std::string& replaceText,
                                     const std::string& optionLetters, TextEncoding encoding) {
    return PreparedPair(ReadOptionLetters(optionLetters), findText, replaceText, encoding);
}

// The reference holds until a later call grows the table or finds this row's cells changed.
const PreparedPair& PreparedPairs::For(int row, const std::string& findCell, const std::string& replaceCell,
                                       const std::string& optionLetters, TextEncoding encoding) {
    if (static_cast<std::size_t>(row) >= rows_.size())
        rows_.resize(static_cast<std::size_t>(row) + 1);
    Entry& entry = rows_[static_cast<std::size_t>(row)];
    if (entry.Find != findCell || entry.Replace != replaceCell || entry.Letters != optionLetters) {
        // Drops the pairs of both encodings, since each was built from the old cells.
        entry = Entry{findCell, replaceCell, optionLetters, {}};
    }
    std::optional<PreparedPair>& pair = entry.ByEncoding[static_cast<int>(encoding)];
    if (!pair)
        pair.emplace(findCell, replaceCell, optionLetters, encoding);
    return *pair;
}
