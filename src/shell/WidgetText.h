#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The window border of the code page: what a widget shows is Unicode, what the core holds is bytes.

// A code-page text as a widget shows it.
QString ShownText(std::string_view codePage);

// A text typed into a widget, in the code page; nothing when a character has no place in the code page.
std::optional<std::string> TypedText(const QString& shown);

// At most maxBytes of a code-page text, cut at a character boundary and marked with "…" when cut, so
// that a view never lays out a cell of a megabyte.
QString ShownPrefix(std::string_view codePage, std::size_t maxBytes);

// A shown text without the characters 0 to 32 at either end, as TrimBlanks takes bytes off a code-page text.
QString TrimmedShown(const QString& shown);
