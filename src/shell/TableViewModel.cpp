#include "TableViewModel.h"

#include "WidgetText.h"

TableViewModel::TableViewModel(Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), shownRows_(table.RowCount() - 1) {
    table_.SetObserver(this);
}

TableViewModel::~TableViewModel() {
    table_.SetObserver(nullptr);
}

int TableViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TableViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColCount();
}

QVariant TableViewModel::data(const QModelIndex& index, int role) const {
    const int row = index.row() + 1;
    if (role != Qt::DisplayRole || !index.isValid() || row >= table_.RowCount())
        return QVariant();
    return ShownPrefix(table_.Cell(row, index.column()), kShownBytes);
}

QVariant TableViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= table_.ColCount())
        return QVariant();
    return ShownText(table_.Cell(0, section));
}

void TableViewModel::TableChanged() {
    // A row added or removed is reported at the end: the rows keep their indexes, as a grid's current
    // row stays where it was when the rows below it move up. Anything larger starts the views afresh.
    const int rows = table_.RowCount() - 1;
    const int delta = rows - shownRows_;
    if (delta == 1) {
        beginInsertRows(QModelIndex(), shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    } else if (delta == -1) {
        beginRemoveRows(QModelIndex(), rows, shownRows_ - 1);
        shownRows_ = rows;
        endRemoveRows();
    } else if (delta != 0) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
        return;
    }
    emit dataChanged(index(0, 0), index(rows - 1, table_.ColCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, table_.ColCount() - 1);
}
