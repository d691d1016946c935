/*
 * Builds a read-only table view that selects one whole row at a time and draws all rows at one
 * fixed height.
 */
#include "TableGrid.h"

#include <QHeaderView>
#include <QTableView>

QTableView* MakeTableGrid(QAbstractItemModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    // The view does not take ownership of the model; only the grid itself belongs to parent.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    // With no horizontal scrolling, text wider than its column ends in an ellipsis.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->verticalHeader()->hide();
    // Fixed heights let the view place 100,000 rows without measuring any of them.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header's own minimum follows style and font and may exceed 16, so it is lowered too.
    grid->verticalHeader()->setMinimumSectionSize(16);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}
