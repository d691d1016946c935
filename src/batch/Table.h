#pragma once

#include <string>
#include <vector>

// Told before and after every change of a table, so that a view can follow it without holding a copy.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void TableAboutToChange() = 0;
    virtual void TableChanged() = 0;
};

// A table of text cells: row 0 is the header, and there is always at least one data row.
// A table whose first data row is blank counts as empty (see GridIsEmpty).
class Table {
public:
    explicit Table(std::vector<std::string> header);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColCount() const { return static_cast<int>(rows_.front().size()); }

    const std::string& Cell(int row, int col) const { return rows_[row][col]; }
    void SetCell(int row, int col, std::string text);
    const std::vector<std::string>& Row(int row) const { return rows_[row]; }

    // Grows with blank rows or shrinks from the end; never below the header and one data row.
    void SetRowCount(int count);
    // Removes one row, moving the rows below it up; the caller keeps at least one data row.
    void RemoveRow(int row);
    // Replaces every data row at once (each row is padded or cut to the table's columns).
    void SetDataRows(std::vector<std::vector<std::string>> rows);

    void SetObserver(TableObserver* observer) { observer_ = observer; }

private:
    class ChangeScope;

    std::vector<std::vector<std::string>> rows_;
    TableObserver* observer_ = nullptr;
};

bool GridIsEmpty(const Table& table);
void GridAppendRow(Table& table);
void GridDeleteRow(Table& table, int row);
void GridClear(Table& table);
int GridEntryCount(const Table& table);
