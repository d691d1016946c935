// The cell form: decoding what was encoded gives the text back, an encoded text holds no tab or line
// break, and decoding any cell gives what a plain reading of the four tokens gives.

#include "FuzzInput.h"
#include "batch/CellText.h"

#include <string>
#include <string_view>

namespace {

// Left to right: a token spelt exactly stands for its byte, anything else for itself.
std::string ReferenceDecode(std::string_view cell) {
    static const struct {
        std::string_view Token;
        char Byte;
    } kTokens[] = {{"{TAB}", '\t'}, {"{LF}", '\n'}, {"{CR}", '\r'}, {"{{}", '{'}};
    std::string text;
    for (std::size_t at = 0; at < cell.size();) {
        bool token = false;
        for (const auto& entry : kTokens)
            if (cell.substr(at, entry.Token.size()) == entry.Token) {
                text += entry.Byte;
                at += entry.Token.size();
                token = true;
                break;
            }
        if (!token)
            text += cell[at++];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string cell = EncodeCellText(text);
    FUZZ_CHECK(cell.find_first_of("\t\r\n") == std::string::npos, "an encoded text holds a tab or a line break");
    FUZZ_CHECK(DecodeCellText(cell) == text, "decoding what was encoded does not give the text back");

    const std::string decoded = DecodeCellText(text);
    FUZZ_CHECK(decoded == ReferenceDecode(text), "decoding differs from the plain reading of the tokens");
    FUZZ_CHECK(decoded.size() <= text.size(), "decoding made a text longer");
    FUZZ_CHECK(DecodeCellText(EncodeCellText(decoded)) == decoded, "a decoded text does not survive encoding");
    return 0;
}
