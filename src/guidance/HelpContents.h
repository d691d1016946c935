#pragma once

#include <QString>

#include <vector>

// One entry of a help file's contents list: its caption, the page it opens (may hold "#anchor"),
// and the entries nested below it.
struct HelpContentsEntry {
    QString Name;
    QString Local;
    std::vector<HelpContentsEntry> Children;
};

// Reads the sitemap of a contents file: nested <UL> lists of <OBJECT type="text/sitemap"> entries with
// their "Name" and "Local" parameters. Anything it does not understand is passed over.
std::vector<HelpContentsEntry> ParseHelpContents(const QString& sitemap);
