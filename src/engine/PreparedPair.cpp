#include "PreparedPair.h"

#include "batch/CellText.h"
#include "platform/CodePage.h"

namespace {

std::string InEncoding(const std::string& codePageText, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? ToUtf8(codePageText) : codePageText;
}

// Every line break of the text (CR LF, lone LF, lone CR) written as `lineBreak`.
std::string WithLineBreaks(const std::string& text, const char* lineBreak) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
            result += lineBreak;
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            result += text[at];
        }
    }
    return result;
}

bool EndsWithWordCharacter(const std::string& text, TextEncoding encoding) {
    if (text.empty())
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    CharacterBounds bounds(encoding, data, text.size());
    const std::size_t start = bounds.StartOf(text.size() - 1);
    return IsWordCharacter(encoding, std::string_view(text).substr(start));
}

PairReplacement MakeReplacement(std::string text, const PairOptions& options, TextEncoding encoding) {
    PairReplacement replacement;
    replacement.EndsWithWordCharacter = EndsWithWordCharacter(text, encoding);
    replacement.TakesLineBreaks = options.AnyLineBreak && text.find_first_of("\r\n") != std::string::npos;
    replacement.Longest = text.size();
    if (replacement.TakesLineBreaks) {
        const char* const kinds[] = {"\r\n", "\n", "\r"};
        for (int kind = 0; kind < 3; ++kind) {
            replacement.ByLineBreak[kind] = WithLineBreaks(text, kinds[kind]);
            replacement.Longest = std::max(replacement.Longest, replacement.ByLineBreak[kind].size());
        }
    }
    replacement.Typed = std::move(text);
    return replacement;
}

} // namespace

PreparedPair::PreparedPair(const std::string& findCell, const std::string& replaceCell,
                           const std::string& optionLetters, TextEncoding encoding)
    : Options(ReadOptionLetters(optionLetters)),
      Matcher(InEncoding(DecodeCellText(findCell), encoding), Options, encoding),
      ShownReplacement(DecodeCellText(replaceCell)) {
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

const PreparedPair& PreparedPairs::For(int row, const std::string& findCell, const std::string& replaceCell,
                                       const std::string& optionLetters, TextEncoding encoding) {
    if (static_cast<std::size_t>(row) >= rows_.size())
        rows_.resize(static_cast<std::size_t>(row) + 1);
    Entry& entry = rows_[static_cast<std::size_t>(row)];
    if (entry.Find != findCell || entry.Replace != replaceCell || entry.Letters != optionLetters) {
        entry = Entry{findCell, replaceCell, optionLetters, {}};
    }
    std::optional<PreparedPair>& pair = entry.ByEncoding[static_cast<int>(encoding)];
    if (!pair)
        pair.emplace(findCell, replaceCell, optionLetters, encoding);
    return *pair;
}
