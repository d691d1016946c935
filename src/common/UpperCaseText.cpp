#include "TextProcedures.h"

#include "ShortText.h"

namespace {

// A double-byte character of the code page (GB2312 within Windows code page 936) starts with a byte from
// 0x81 to 0xFE; the byte after it belongs to the same character, whatever it looks like.
bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// A row of the code page in which the lower-case letters lie at a fixed distance behind their capitals.
struct LetterRow {
    unsigned char Lead;
    unsigned char FirstSmall;
    unsigned char LastSmall;
    unsigned char FirstCapital;
};

// The letters of the code page that have both cases: full-width Latin (row 3), Greek (row 6) and
// Cyrillic (row 7). The pinyin letters of row 8 have no capitals in the code page and stay as they are.
constexpr LetterRow kLetterRows[] = {
    {0xA3, 0xE1, 0xFA, 0xC1},
    {0xA6, 0xC1, 0xD8, 0xA1},
    {0xA7, 0xD1, 0xF1, 0xA1},
};

} // namespace

std::string UpperCaseText(std::string_view text) {
    std::string result(ShortInput(text));
    for (std::size_t i = 0; i < result.size(); ++i) {
        const auto byte = static_cast<unsigned char>(result[i]);
        if (byte >= 'a' && byte <= 'z') {
            result[i] = static_cast<char>(byte - 'a' + 'A');
        } else if (IsLeadByte(byte) && i + 1 < result.size()) {
            const auto trail = static_cast<unsigned char>(result[i + 1]);
            for (const LetterRow& row : kLetterRows)
                if (byte == row.Lead && trail >= row.FirstSmall && trail <= row.LastSmall)
                    result[i + 1] = static_cast<char>(trail - row.FirstSmall + row.FirstCapital);
            ++i;
        }
    }
    return result;
}
