#pragma once

#include "batch/Table.h"

#include <QAbstractTableModel>

// A grid's view of a table: row 0 of the table is the grid's header, its data rows the grid's rows.
// It holds no copy; it follows every change through the table's observer hook, and lays out at most
// the first kShownBytes of a cell so that a cell of a megabyte costs no more than a short one.
class TableViewModel : public QAbstractTableModel, private TableObserver {
public:
    static constexpr std::size_t kShownBytes = 1024;

    explicit TableViewModel(Table& table, QObject* parent = nullptr);
    ~TableViewModel() override;

    Table& Source() { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void TableAboutToChange() override {}
    void TableChanged() override;

    Table& table_;
    // The rows the views were last told of; a change is reported against it afterwards.
    int shownRows_;
};
