/*
 * Shows a table model as a grid of fixed look and keeps the current row across model resets. The
 * row is noted just before a reset and set again after it, limited to the rows that are left.
 * Callers count rows from 1, the model from 0. Delete and double-click go to callbacks that may be
 * left unset.
 */
#include "BatchGrid.h"

#include "TableViewModel.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr int kRowHeight = 16;
}

BatchGrid::BatchGrid(TableViewModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrow keys move inside the grid.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    // The minimum is lowered first, because Qt raises a default size below the minimum to that
    // minimum.
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(kRowHeight + 2);

    // The row has to be read before the reset, which clears the view's current index.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { rowBeforeChange_ = CurrentTableRow(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { SetCurrentTableRow(rowBeforeChange_); });
    SetCurrentTableRow(1);
}

int BatchGrid::CurrentTableRow() const {
    const QModelIndex current = currentIndex();
    // Without a current index, as in an empty table, the answer is 1, so the first row is chosen
    // when rows appear.
    return current.isValid() ? current.row() + 1 : 1;
}

void BatchGrid::SetCurrentTableRow(int tableRow) {
    const int rows = model()->rowCount();
    if (rows == 0)
        return;
    // If the table shrinks to 5 rows while row 8 is current, 8 - 1 = 7 is clamped to 4, the last
    // row.
    const int row = std::clamp(tableRow - 1, 0, rows - 1);
    setCurrentIndex(model()->index(row, 0));
}

void BatchGrid::SetColumnWidth(int column, int width) {
    horizontalHeader()->resizeSection(column, std::max(width, 0));
}

int BatchGrid::ColumnWidth(int column) const {
    return horizontalHeader()->sectionSize(column);
}

void BatchGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        if (OnDeleteKey)
            OnDeleteKey();
        // Accepted even without a callback, so Delete reaches neither the base class nor the
        // parent widget.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BatchGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (OnDoubleClick)
        OnDoubleClick();
}
