#pragma once

#include <QString>

#include <optional>
#include <string>

// The bytes a field of a dialog was filled with, kept beside what the field shows: a field the user
// leaves alone gives back exactly those bytes, even bytes that have no Unicode form (a definition file
// may hold any). A changed field gives its new text in the code page, or nothing when it cannot.
class FieldText {
public:
    // Memos show a line break as one line feed; the texts they give carry carriage return and line feed.
    enum class Lines { Single, CrLf };

    explicit FieldText(Lines lines = Lines::Single) : lines_(lines) {}

    // What the field is to show for these bytes.
    QString Fill(const std::string& bytes);
    std::optional<std::string> Read(const QString& shown) const;

private:
    Lines lines_;
    std::string bytes_;
    QString shown_;
};
