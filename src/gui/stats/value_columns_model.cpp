/*
 * Serves columns of doubles to a Qt table view. setColumns swaps in the labels and spans inside a
 * model reset. The row count is the longest column's length, so a shorter column leaves empty
 * cells below its end.
 */
#include "gui/stats/value_columns_model.h"

#include <algorithm>
#include <climits>

namespace quellon::gui {

void ValueColumnsModel::setColumns(const QStringList& labels,
                                   std::vector<std::span<const double>> columns) {
    beginResetModel();
    labels_ = labels;
    columns_ = std::move(columns);
    std::size_t rows = 0;
    for (const auto& c : columns_) rows = std::max(rows, c.size());
    // The row count is clamped to INT_MAX because Qt counts rows in int. For example, columns of
    // 3, 10 and 0 values give 10 rows.
    rows_ = static_cast<int>(std::min<std::size_t>(rows, static_cast<std::size_t>(INT_MAX)));
    endResetModel();
}

int ValueColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ValueColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString ValueColumnsModel::valueText(double v) { return QString::number(v, 'g', 6); }

QVariant ValueColumnsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= static_cast<int>(columns_.size())) return {};
    const auto& column = columns_[static_cast<std::size_t>(index.column())];
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // A row past this column's end shows an empty string instead of reading outside the
            // span; for example, row 5 of a 3-value column.
            return row < column.size() ? valueText(column[row]) : QString();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant ValueColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Rows are numbered from 1, and a column section without a label shows empty.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < labels_.size() ? labels_[section] : QString();
}

}  // namespace quellon::gui
