/*
 * Reads and writes one table row as a PointValues vector, where element c-1 holds column c. On
 * that it builds the point edits of a data set: add, modify, operate on a run of one column, and
 * delete. The DataTable functions change the table directly. The DataSet overloads check and clamp
 * the request the same way, then pass it as a PointEdit to makeEdit, so that refused or empty
 * requests never reach it. Rows and columns are 1-based throughout.
 */
#include "core/data/point_editing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/data/family.h"

namespace quellon {

PointValues readPoint(const DataTable& table, int row) {
    // An out-of-range row falls back to row 1. With an empty table that row does not exist either,
    // so the empty flag below keeps any cell from being read.
    if (row < 1 || row > table.rowCount()) row = 1;
    const bool empty = table.rowCount() == 0;
    // There is one field per column, and each gets its column type even when the table has no
    // rows.
    PointValues point(static_cast<std::size_t>(table.columnCount()));
    for (int c = 1; c <= table.columnCount(); ++c) {
        PointField& f = point[static_cast<std::size_t>(c - 1)];
        f.type = table.type(c);
        // Skipping leaves the field defaults: 0, 0.0 and empty text.
        if (empty) continue;
        switch (f.type) {
            case CellType::Integer:
                f.integer = table.intAt(row, c);
                break;
            case CellType::Value:
                f.value = table.valueAt(row, c);
                break;
            case CellType::Text:
                f.text = table.textAt(row, c);
                break;
        }
    }
    return point;
}

void writePoint(DataTable& table, int row, const PointValues& point) {
    // Unlike readPoint, an invalid row is ignored rather than redirected to row 1.
    if (row < 1 || row > table.rowCount()) return;
    // A point shorter than the table leaves the remaining columns as they were, and extra fields
    // are ignored.
    const int columns = std::min(table.columnCount(), static_cast<int>(point.size()));
    for (int c = 1; c <= columns; ++c) {
        const PointField& f = point[static_cast<std::size_t>(c - 1)];
        // The switch uses the table's column type, not f.type, so the member that matches the
        // column is the one written.
        switch (table.type(c)) {
            case CellType::Integer:
                table.setInt(row, c, f.integer);
                break;
            case CellType::Value:
                table.setValue(row, c, static_cast<float>(f.value));
                break;
            case CellType::Text:
                table.setText(row, c, f.text);
                break;
        }
    }
}

int insertPoint(DataSet& data, int beforeRow, const PointValues& point) {
    DataTable& t = data.table;
    // Any beforeRow outside 1 to rowCount, 0 included, appends instead: with 5 rows, beforeRow 9
    // gives row 6.
    const int row = beforeRow >= 1 && beforeRow <= t.rowCount() ? beforeRow : t.rowCount() + 1;
    t.insertRows(row, 1);
    writePoint(t, row, point);
    // The start is read after the insertion. With indexes 10, 11, 12 and a new point carrying 99
    // inserted before row 2, the start stays 10 and column 1 becomes 10, 11, 12, 13. Inserting
    // before row 1 makes the new point's own value the start.
    if (addRenumbersIndex(data)) {
        const std::int32_t start = t.intAt(1, 1);
        // The sum is formed in 64 bits before the cast to the cell type.
        for (int r = 1; r <= t.rowCount(); ++r)
            t.setInt(r, 1, static_cast<std::int32_t>(static_cast<std::int64_t>(start) + (r - 1)));
    }
    return row;
}

bool addRenumbersIndex(const DataSet& data) {
    // Column 1 must exist to be renumbered, and Vantor0961 data sets are never renumbered.
    return data.family != FILE_VANTOR0961 && data.table.columnCount() >= 1;
}

Message selectPointsMessage() { return {"Warning", "Select point(s) in table."}; }
Message selectDataPointsMessage() { return {"Warning", "Select data point(s) in table."}; }
Message notCountableMessage() {
    return {"Warning", "Type of data in the column\n are not countable!!"};
}

std::string operateTitle(const DataTable& table, const CellSelection& s) {
    // A column outside the table gives an empty label.
    const std::string label =
        s.column >= 1 && s.column <= table.columnCount() ? table.label(s.column) : std::string();
    // Only the counts are compared, so any selection of rowCount rows is titled ALL.
    if (s.rowCount() == table.rowCount()) return "Column: " + label + " - Points: ALL";
    return "Column: " + label + " - Points: " + std::to_string(s.rowCount());
}

std::optional<Message> operateOnCells(DataTable& table, const CellSelection& s, double a,
                                      double b) {
    // A column outside the table changes nothing and returns no message.
    if (s.column < 1 || s.column > table.columnCount()) return std::nullopt;
    const CellType type = table.type(s.column);
    if (type == CellType::Text) return notCountableMessage();
    // The range is clamped to the table, so a reversed or empty range runs no iterations.
    const int first = std::max(s.firstRow, 1), last = std::min(s.lastRow, table.rowCount());
    for (int r = first; r <= last; ++r) {
        if (type == CellType::Value) {
            // The value is computed in double and then narrowed: v 2.5, a 2, b 1 stores 6.
            table.setValue(
                r, s.column,
                static_cast<float>(b + static_cast<double>(table.valueAt(r, s.column)) * a));
        } else {
            // trunc rounds toward zero: v 7, a 0.5, b 0 gives 3, and v -7 gives -3.
            const double v = std::trunc(static_cast<double>(table.intAt(r, s.column)) * a + b);
            // Out of the cell's range (or not a number): held at the nearest limit.
            constexpr double lo = std::numeric_limits<std::int32_t>::min();
            constexpr double hi = std::numeric_limits<std::int32_t>::max();
            // Despite the comment above, a NaN result (for example with a NaN multiplier) is
            // stored as 0. Infinities and out-of-range values clamp to the int32 limits, which
            // keeps the cast defined.
            const double held = std::isnan(v) ? 0.0 : std::clamp(v, lo, hi);
            table.setInt(r, s.column, static_cast<std::int32_t>(held));
        }
    }
    return std::nullopt;
}

DeletedRows plannedDeletion(const DataTable& table, int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, table.rowCount());
    if (lastRow < firstRow) return {};
    // If the range covers every row, firstRow moves down by one so that row survives. With 4 rows,
    // 1 to 4 becomes 2 to 4, count 3.
    if (lastRow - firstRow + 1 >= table.rowCount()) ++firstRow;  // the last row stays
    // In a one-row table, 1 to 1 becomes 2 to 1, so nothing is deleted.
    if (lastRow < firstRow) return {};
    return {firstRow, lastRow - firstRow + 1};
}

DeletedRows deletePoints(DataTable& table, int firstRow, int lastRow) {
    const DeletedRows rows = plannedDeletion(table, firstRow, lastRow);
    if (rows.count > 0) table.deleteRows(rows.firstRow, rows.count);
    return rows;
}

int addPoint(DataSet& data, int beforeRow, const PointValues& point) {
    PointEdit edit;
    edit.kind = PointEdit::Kind::Add;
    edit.row = beforeRow;
    edit.point = point;
    // The returned row is the firstRow that makeEdit reports for the add.
    return makeEdit(data, std::move(edit)).firstRow;
}

void modifyPoint(DataSet& data, int row, const PointValues& point) {
    // The row is checked before any edit is built, so an invalid row leaves no history entry.
    if (row < 1 || row > data.table.rowCount()) return;
    PointEdit edit;
    edit.kind = PointEdit::Kind::Modify;
    edit.row = row;
    edit.point = point;
    makeEdit(data, std::move(edit));
}

// This repeats the checks of operateOnCells so that refusals and empty ranges return before
// makeEdit. The edit records the clamped range, not the raw selection.
std::optional<Message> operateOnColumn(DataSet& data, const CellSelection& s, double a, double b) {
    const DataTable& t = data.table;
    if (s.column < 1 || s.column > t.columnCount()) return std::nullopt;
    if (t.type(s.column) == CellType::Text) return notCountableMessage();
    const int first = std::max(s.firstRow, 1), last = std::min(s.lastRow, t.rowCount());
    if (last < first) return std::nullopt;
    PointEdit edit;
    edit.kind = PointEdit::Kind::Operate;
    edit.row = first;
    edit.count = last - first + 1;
    edit.column = s.column;
    edit.a = a;
    edit.b = b;
    makeEdit(data, std::move(edit));
    return std::nullopt;
}

DeletedRows deletePoints(DataSet& data, int firstRow, int lastRow) {
    // The deletion is planned first, so an empty deletion, such as in a one-row table, never
    // reaches makeEdit.
    const DeletedRows rows = plannedDeletion(data.table, firstRow, lastRow);
    if (rows.count == 0) return rows;
    PointEdit edit;
    edit.kind = PointEdit::Kind::Delete;
    edit.row = rows.firstRow;
    edit.count = rows.count;
    makeEdit(data, std::move(edit));
    return rows;
}

}  // namespace quellon
