#pragma once

#include "CharacterRules.h"

#include <string>
#include <string_view>

// The encodings a file is matched in. A UTF-8 file keeps its byte order mark, if any, as text; a
// UTF-16 file is matched as UTF-8 and written back in its own byte order, with its mark.
enum class FileEncodingKind { CodePage, Utf8, Utf16LittleEndian, Utf16BigEndian };

// The rule of recognising: a UTF-16 byte order mark gives UTF-16; a UTF-8 mark, or contents that are
// valid UTF-8 (ASCII alone included), give UTF-8; everything else is in the code page.
FileEncodingKind RecogniseFileEncoding(std::string_view contents);

bool IsValidUtf8(std::string_view text);

// A file's contents as they are matched: the text, in the code page or in UTF-8.
struct FileText {
    FileEncodingKind Kind = FileEncodingKind::CodePage;
    std::string Text;
    std::string Trailing; // a UTF-16 file's odd last byte, put back as it was

    TextEncoding Encoding() const {
        return Kind == FileEncodingKind::CodePage ? TextEncoding::CodePage : TextEncoding::Utf8;
    }
};

// Takes the contents apart in the encoding recognised (when `recognise` is set) or in the code page.
// A UTF-16 text becomes UTF-8, with a lone surrogate kept as its three-byte form, so that writing it
// back gives every byte outside the replacements as it was.
FileText ReadFileText(std::string contents, bool recognise);

// The contents to write for the text.
std::string WriteFileText(FileText text);
