/*
 * Serves a DataTable to Qt views as a read-only table model, cell by cell, with nothing stored per
 * row. Qt's indexes count from 0 and the table's rows and columns from 1, so every access shifts
 * by one. rows_ and columns_ hold the counts the views were last given; the notification methods
 * change them only inside Qt's begin/end pairs, so a view never sees a count before the change is
 * announced. setupDataTableView fixes row heights before attaching the model and sizes the columns
 * from the table.
 */
#include "gui/widgets/data_table_model.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <charconv>

#include "gui/services/text_convert.h"

namespace quellon::gui {

// The counts are taken once here and then change only through the notification methods.
DataTableModel::DataTableModel(const DataTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      rows_(table.rowCount()),
      columns_(table.columnCount()) {}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : rows_;
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QString DataTableModel::cellText(const DataTable& table, int row, int column) {
    switch (table.type(column)) {
        case CellType::Integer:
            return QString::number(table.intAt(row, column));
        case CellType::Text:
            return fromCp1252(table.textAt(row, column));
        case CellType::Value: {
            // The shortest text that reads back as the same float.
            char buf[32];
            // Without a format, to_chars writes the shortest text that reads back as the same
            // value; 32 bytes hold any float or double, and r.ptr marks the end, since no
            // terminating zero is written.
            const auto r = std::to_chars(buf, buf + sizeof buf, table.valueAt(row, column));
            return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
        }
    }
    return {};
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    // Between a change to the table and its notification the table may hold fewer cells than the
    // views were told; those cells show nothing.
    if (row > table_.rowCount() || column > table_.columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(table_, row, column);
        case Qt::TextAlignmentRole:
            // Text cells are aligned left and number cells right.
            return QVariant::fromValue(
                (table_.type(column) == CellType::Text ? Qt::AlignLeft : Qt::AlignRight) |
                Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers count from 1, like the table's rows.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= table_.columnCount()) return {};
    return fromCp1252(table_.label(section + 1));
}

void DataTableModel::cellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (rows_ == 0 || columns_ == 0) return;
    // Bounds are clamped to the counts the views know and turned to 0-based indexes: with rows_
    // 100, rows 0 to 250 become indexes 0 to 99.
    const int r0 = std::clamp(firstRow, 1, rows_) - 1, r1 = std::clamp(lastRow, 1, rows_) - 1;
    const int c0 = std::clamp(firstColumn, 1, columns_) - 1,
              c1 = std::clamp(lastColumn, 1, columns_) - 1;
    emit dataChanged(index(r0, c0), index(r1, c1), {Qt::DisplayRole});
}

void DataTableModel::rowsInserted(int row, int count) {
    if (count <= 0) return;
    // row may be rows_ + 1 to append: with rows_ 10, rowsInserted(11, 5) announces indexes 10 to
    // 14 and leaves rows_ at 15.
    const int first = std::clamp(row, 1, rows_ + 1) - 1;
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

void DataTableModel::rowsRemoved(int row, int count) {
    const int first = std::clamp(row, 1, rows_ + 1) - 1;
    // count is trimmed to the rows that are there: with rows_ 10, rowsRemoved(8, 5) removes
    // indexes 7 to 9, a count of 3.
    count = std::min(count, rows_ - first);
    if (count <= 0) return;
    beginRemoveRows({}, first, first + count - 1);
    rows_ -= count;
    endRemoveRows();
}

void DataTableModel::tableReset() {
    beginResetModel();
    // The counts are read again between the begin and end calls, so views pick up the new shape on
    // reset.
    rows_ = table_.rowCount();
    columns_ = table_.columnCount();
    endResetModel();
}

void setupDataTableView(QTableView& view, DataTableModel& model) {
    // The row height is set before the model brings its rows: set afterwards,
    // the header would resize (and announce) each of a million sections.
    QHeaderView* rows = view.verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.setModel(&model);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const DataTable& table = model.table();
    // Each table column c sets the width of view column c - 1 from its stored width.
    for (int c = 1; c <= table.columnCount(); ++c)
        view.setColumnWidth(c - 1, table.column(c).width);
    view.setWordWrap(false);
}

}  // namespace quellon::gui
