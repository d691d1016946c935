#pragma once

#include "BatchOptions.h"
#include "Table.h"

// Everything one batch consists of: four tables and the options. The main window holds exactly one;
// its grids are views of these tables.
struct BatchDefinition {
    BatchDefinition();

    Table Directories;      // folder path, depth text
    Table FileTypes;        // mask, description
    Table ExcludeFileTypes; // mask, description
    Table Strings;          // find text (cell form), replace text (cell form), option letters
    BatchOptions Options;

    // Empties the four tables and restores the default options.
    void Reset();
};

// Columns of the tables, by what they hold.
namespace DirsColumn { constexpr int Path = 0, Depth = 1; }
namespace MaskColumn { constexpr int Mask = 0, Description = 1; }
namespace StringsColumn { constexpr int Find = 0, Replace = 1, Options = 2; }
