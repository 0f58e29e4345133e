// Editing the points of a data set: adding a point (the index column is
// renumbered), changing one point, changing a run of cells of one column by a
// multiplier and an offset, and deleting points. A data set never loses its
// last row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/data/point_values.h"

namespace quellon {

// The fields of row `row`; of row 1 when `row` lies outside the table; empty
// text and zeros when the table has no rows.
PointValues readPoint(const DataTable& table, int row);

// Writes the fields into row `row` (doubles are stored in single precision,
// texts cut to the cell's capacity).
void writePoint(DataTable& table, int row, const PointValues& point);

// Inserts the point before row `beforeRow` (at the end when it is not a row of
// the table) and, except for Vantor0961 files, renumbers column 1 from the
// value row 1 then holds. Returns the new point's row.
int insertPoint(DataSet& data, int beforeRow, const PointValues& point);
// True when adding a point renumbers column 1 of this data set.
bool addRenumbersIndex(const DataSet& data);

// The rows of a table selection, and their first column.
struct CellSelection {
    int firstRow = 0, lastRow = 0;  // 1-based, inclusive; 0 = no selection
    int column = 0;
    int rowCount() const {
        return firstRow > 0 && lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
    }
};

// Refusals of Modify: no active point, or a selection that is not a run of
// at least two rows.
Message selectPointsMessage();      // "Select point(s) in table."
Message selectDataPointsMessage();  // "Select data point(s) in table."
// Refusal of an operation on a text column.
Message notCountableMessage();

// Title of the operate dialog for a selection of column `column`.
std::string operateTitle(const DataTable& table, const CellSelection& selection);

// Every selected cell v becomes b + v*a: in single precision for a
// floating-point column; for an integer column the double v*a + b truncated
// toward zero (held to the 32-bit range). A text column is refused and left
// unchanged.
std::optional<Message> operateOnCells(DataTable& table, const CellSelection& selection, double a,
                                      double b);

// Rows `firstRow` to `lastRow` are deleted; when they are all of the table's
// rows, the first of them is kept. Returns the rows actually deleted (first
// row and count; count 0 when nothing was).
struct DeletedRows {
    int firstRow = 0, count = 0;
    bool operator==(const DeletedRows&) const = default;
};
DeletedRows deletePoints(DataTable& table, int firstRow, int lastRow);
// The rows that deletePoints would delete, the table left as it is.
DeletedRows plannedDeletion(const DataTable& table, int firstRow, int lastRow);

// The edits as the user makes them: made on the data set and kept in its
// history, so that they can be undone and redone (see edit_history.h).
// Each returns as its table counterpart above; a refused or empty edit is
// neither made nor kept.
int addPoint(DataSet& data, int beforeRow, const PointValues& point);
// Nothing when `row` is not a row of the table.
void modifyPoint(DataSet& data, int row, const PointValues& point);
std::optional<Message> operateOnColumn(DataSet& data, const CellSelection& selection, double a,
                                       double b);
DeletedRows deletePoints(DataSet& data, int firstRow, int lastRow);

}  // namespace quellon
