#pragma once

class QAbstractItemModel;
class QTableView;
class QWidget;

// A grid as the run windows show a table: one header row, whole-row selection, lines between cells,
// rows 16 pixels high, a vertical scroll bar only, no editing in place.
QTableView* MakeTableGrid(QAbstractItemModel* model, QWidget* parent);
