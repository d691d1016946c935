#pragma once

#include <optional>

class Table;
class TEditDirsFrm;
class TEditFileTypeFrm;
class TEditStringsFrm;

// The Add and Edit operations of the main window's four lists. Each fills its dialog, shows it modally
// and, only when it closed with OK, writes the entry into the table; the caller then sets the modified
// mark. Add gives the row it wrote (the last), Edit whether it wrote the given row.

std::optional<int> AddFolderEntry(TEditDirsFrm& dialog, Table& folders);
bool EditFolderEntry(TEditDirsFrm& dialog, Table& folders, int row);

// For the file types and the excluded file types alike.
std::optional<int> AddMaskEntry(TEditFileTypeFrm& dialog, Table& masks);
bool EditMaskEntry(TEditFileTypeFrm& dialog, Table& masks, int row);

// The find and replace texts go into the table in cell form.
std::optional<int> AddStringPair(TEditStringsFrm& dialog, Table& strings);
bool EditStringPair(TEditStringsFrm& dialog, Table& strings, int row);
