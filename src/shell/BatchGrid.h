#pragma once

#include <QTableView>

#include <functional>

class TableViewModel;

// A grid of the main window: one header row, whole-row selection, lines between the cells, rows 16
// pixels high, a vertical scroll bar only, no editing in place. It always has a current row, which
// stays where it was when the table changes.
class BatchGrid : public QTableView {
public:
    BatchGrid(TableViewModel* model, QWidget* parent);

    // The table row (from 1) of the current row.
    int CurrentTableRow() const;
    void SetCurrentTableRow(int tableRow);

    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;

    // The Delete key, with any of Shift, Ctrl and Alt.
    std::function<void()> OnDeleteKey;
    std::function<void()> OnDoubleClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowBeforeChange_ = 0;
};
