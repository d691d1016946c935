/*
 * Holds the rows of a text grid and brackets each change with a pair of observer calls. The Grid
 * functions build on the table's own methods and treat a blank first data row as no entries, so a
 * cleared grid still has a row to fill.
 */
#include "Table.h"

#include <algorithm>
#include <utility>

// Lives for the length of one change: the destructor sends the closing call even when the change
// throws, and to the same observer that got the opening one.
class Table::ChangeScope {
public:
    explicit ChangeScope(TableObserver* observer) : observer_(observer) {
        if (observer_)
            observer_->TableAboutToChange();
    }
    ~ChangeScope() {
        if (observer_)
            observer_->TableChanged();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    TableObserver* observer_;
};

Table::Table(std::vector<std::string> header) {
    // An empty header still gets one column, since the column count is taken from row 0.
    const size_t columns = std::max<size_t>(header.size(), 1);
    header.resize(columns);
    rows_.push_back(std::move(header));
    rows_.emplace_back(columns);
}

void Table::SetCell(int row, int col, std::string text) {
    ChangeScope scope(observer_);
    rows_[row][col] = std::move(text);
}

void Table::SetRowCount(int count) {
    ChangeScope scope(observer_);
    rows_.resize(std::max(count, 2), std::vector<std::string>(ColCount()));
}

void Table::RemoveRow(int row) {
    ChangeScope scope(observer_);
    rows_.erase(rows_.begin() + row);
}

void Table::SetDataRows(std::vector<std::vector<std::string>> rows) {
    ChangeScope scope(observer_);
    const size_t columns = rows_.front().size();
    rows_.resize(1);
    rows_.reserve(std::max<size_t>(rows.size(), 1) + 1);
    for (auto& row : rows) {
        row.resize(columns);
        rows_.push_back(std::move(row));
    }
    if (rows_.size() < 2)
        rows_.emplace_back(columns);
}

bool GridIsEmpty(const Table& table) {
    const auto& first = table.Row(1);
    return std::all_of(first.begin(), first.end(), [](const std::string& cell) { return cell.empty(); });
}

void GridAppendRow(Table& table) {
    if (!GridIsEmpty(table))
        table.SetRowCount(table.RowCount() + 1);
}

// The header and rows out of range are ignored. The last data row is blanked instead of removed,
// with one pair of observer calls per cell.
void GridDeleteRow(Table& table, int row) {
    if (row < 1 || row >= table.RowCount())
        return;
    if (table.RowCount() > 2) {
        table.RemoveRow(row);
        return;
    }
    for (int col = 0; col < table.ColCount(); ++col)
        table.SetCell(row, col, std::string());
}

void GridClear(Table& table) {
    table.SetRowCount(2);
    for (int col = 0; col < table.ColCount(); ++col)
        table.SetCell(1, col, std::string());
}

// Three rows in all give 2, or 0 when row 1 is blank, whatever row 2 holds.
int GridEntryCount(const Table& table) {
    return GridIsEmpty(table) ? 0 : table.RowCount() - 1;
}
