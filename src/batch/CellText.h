#pragma once

#include <string>
#include <string_view>

// A find or replace text may hold line breaks and tabs, but a table cell and a definition-file value
// hold one line. The cell form writes tab, line feed, carriage return and "{" as the tokens "{TAB}",
// "{LF}", "{CR}" and "{{}"; every other byte stands for itself.
std::string EncodeCellText(std::string_view text);

// Reads a cell form back. Only the four tokens, spelt exactly, are recognised; anything else (a token in
// lower case, a lone brace, a token cut short) is copied as it stands.
std::string DecodeCellText(std::string_view cell);
