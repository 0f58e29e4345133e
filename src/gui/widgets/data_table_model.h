// The one table model of measured data: a QAbstractTableModel over a
// DataTable. It keeps no per-row state, so a million rows scroll smoothly.
#pragma once

#include <QAbstractTableModel>

#include "core/data/data_table.h"

class QTableView;

namespace quellon::gui {

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The table must outlive the model.
    explicit DataTableModel(const DataTable& table, QObject* parent = nullptr);

    const DataTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Tell the model what changed in the table after changing it. Rows and
    // columns are the table's own numbers (from 1).
    void cellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void rowsInserted(int row, int count);  // `count` rows now start at `row`
    void rowsRemoved(int row, int count);   // `count` rows that started at `row` are gone
    void tableReset();                      // columns or everything changed

    // The text a cell shows.
    static QString cellText(const DataTable& table, int row, int column);

  private:
    const DataTable& table_;
    // What the views were last told; the table may run ahead until notified.
    int rows_ = 0;
    int columns_ = 0;
};

// Sets up a view for a DataTableModel: fixed row heights (no per-row sizing)
// and the columns' widths from the table.
void setupDataTableView(QTableView& view, DataTableModel& model);

}  // namespace quellon::gui
