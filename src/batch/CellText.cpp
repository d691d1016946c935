/*
 * Turns text into its one-line cell form and back through one shared token table, so that decoding
 * an encoded text restores it.
 */
#include "CellText.h"

namespace {

struct CellToken {
    char Byte;
    std::string_view Token;
};

// In the order in which decoding tries them.
constexpr CellToken kTokens[] = {
    {'\t', "{TAB}"},
    {'\n', "{LF}"},
    {'\r', "{CR}"},
    {'{', "{{}"},
};

} // namespace

std::string EncodeCellText(std::string_view text) {
    std::string cell;
    cell.reserve(text.size());
    for (char byte : text) {
        std::string_view token;
        for (const CellToken& entry : kTokens) {
            if (entry.Byte == byte)
                token = entry.Token;
        }
        // An empty token means that no table entry has this byte.
        if (token.empty())
            cell += byte;
        else
            cell += token;
    }
    return cell;
}

std::string DecodeCellText(std::string_view cell) {
    std::string text;
    text.reserve(cell.size());
    std::size_t position = 0;
    while (position < cell.size()) {
        const std::string_view rest = cell.substr(position);
        bool tokenFound = false;
        if (rest.front() == '{') {
            for (const CellToken& entry : kTokens) {
                if (rest.starts_with(entry.Token)) {
                    text += entry.Byte;
                    // Skips the whole token, so the brace that "{{}" yields cannot begin another
                    // one: "{{}TAB}" gives the text "{TAB}".
                    position += entry.Token.size();
                    tokenFound = true;
                    break;
                }
            }
        }
        // Moves on by one byte only, so a token may start right after a lone brace: "{{TAB}" gives
        // "{" and a tab.
        if (!tokenFound) {
            text += rest.front();
            ++position;
        }
    }
    return text;
}
