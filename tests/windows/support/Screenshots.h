#pragma once

#include "batch/Table.h"

#include <QString>
#include <initializer_list>

class QWidget;

// What the programs that draw the pictures of docs/ share.

// A row of cells (UTF-8) added at the end of a table.
void AppendRow(Table& table, std::initializer_list<const char*> cells);

// The widget as drawn once pending events are done and it has had `settleMs` to settle, saved as `file`;
// false (and a line on stderr) when the file cannot be written.
bool SaveScreenshot(QWidget* widget, const QString& file, int settleMs);
