/*
 * Checks a grid whose entries start at row 1, so RowCount is one more than the number of entry
 * rows. One entry row remains even when there is nothing to hold, and a blank first cell in it
 * makes the whole table count as empty. Appending, deleting and clearing all have to respect that
 * rule.
 */
#include "batch/Table.h"

#include <gtest/gtest.h>

namespace {

// Adds entries as append first, then write into the last row. The first append reuses the blank
// row 1, so three texts give a RowCount of 4, not 5.
Table TableWithEntries(std::initializer_list<const char*> firstColumn) {
    Table table({"A", "B"});
    for (const char* text : firstColumn) {
        GridAppendRow(table);
        // The text has to be in place before the next append, which would otherwise find row 1
        // still blank and not grow the table.
        table.SetCell(table.RowCount() - 1, 0, text);
    }
    return table;
}

TEST(Table, NewTableHasOneBlankRowAndCountsAsEmpty) {
    Table table({"A", "B"});
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_TRUE(GridIsEmpty(table));
    EXPECT_EQ(GridEntryCount(table), 0);
}

TEST(Table, AppendFillsTheBlankFirstRowThenGrows) {
    Table table = TableWithEntries({"x", "y", "z"});
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(GridEntryCount(table), 3);
    EXPECT_EQ(table.Cell(1, 0), "x");
    EXPECT_EQ(table.Cell(3, 0), "z");
}

TEST(Table, BlankFirstRowMakesTheTableEmptyWhateverFollows) {
    Table table = TableWithEntries({"x", "y"});
    // Row 2 still holds "y", but the count does not look past a blank row 1.
    table.SetCell(1, 0, "");
    EXPECT_TRUE(GridIsEmpty(table));
    EXPECT_EQ(GridEntryCount(table), 0);
}

TEST(Table, DeleteRow) {
    Table only = TableWithEntries({"x"});
    // Deleting the only entry blanks row 1 instead of removing it, so RowCount stays 2.
    GridDeleteRow(only, 1);
    EXPECT_EQ(only.RowCount(), 2);
    EXPECT_TRUE(GridIsEmpty(only));

    Table last = TableWithEntries({"x", "y", "z"});
    GridDeleteRow(last, 3);
    EXPECT_EQ(last.RowCount(), 3);
    EXPECT_EQ(last.Cell(2, 0), "y");

    Table first = TableWithEntries({"x", "y", "z"});
    GridDeleteRow(first, 1);
    EXPECT_EQ(first.RowCount(), 3);
    EXPECT_EQ(first.Cell(1, 0), "y");
    EXPECT_EQ(first.Cell(2, 0), "z");
}

TEST(Table, ClearLeavesOneBlankRow) {
    Table table = TableWithEntries({"a", "b", "c", "d", "e"});
    table.SetCell(1, 1, "description");
    GridClear(table);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(1, 0), "");
    EXPECT_EQ(table.Cell(1, 1), "");
}

// Counts the two notifications separately, so a change that is announced but never reported as
// done, or the reverse, leaves the counts unequal.
class CountingObserver : public TableObserver {
public:
    void TableAboutToChange() override { ++before; }
    void TableChanged() override { ++after; }
    int before = 0;
    int after = 0;
};

TEST(Table, ObserverHearsEveryChangeInPairs) {
    Table table({"A", "B"});
    CountingObserver observer;
    table.SetObserver(&observer);
    GridAppendRow(table);
    table.SetCell(1, 0, "x");
    GridAppendRow(table);
    GridDeleteRow(table, 2);
    // Without this check a table that never notifies would pass with two equal counts of zero.
    EXPECT_GT(observer.after, 0);
    EXPECT_EQ(observer.before, observer.after);
}

} // namespace
