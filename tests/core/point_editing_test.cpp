/*
 * Checks the single-point editing functions on a four-column table: reading a point, inserting and
 * overwriting one, applying a linear operation to a block of cells, and deleting rows. A point is
 * one cell per column, in column order, with each cell tagged by its kind. Apart from the per-case
 * family, rows, columns and cells are addressed from 1.
 */
#include "core/data/point_editing.h"

#include <gtest/gtest.h>

#include "core/data/family.h"

using namespace quellon;

namespace {

// Columns: index (integer), time (text), E (value), cycle (integer).
DataSet fourColumns(int family, int rows) {
    DataSet d;
    d.family = family;
    d.table.addColumn("Index", CellType::Integer);
    d.table.addColumn("Date and time", CellType::Text);
    d.table.addColumn("E [V]", CellType::Value);
    d.table.addColumn("Cycle", CellType::Integer);
    // With rows equal to 0 the table has columns but no rows, which the empty-table cases use.
    d.table.appendRows(rows);
    for (int r = 1; r <= rows; ++r) {
        d.table.setInt(r, 1, r);
        d.table.setText(r, 2, "t" + std::to_string(r));
        d.table.setValue(r, 3, 0.5f * static_cast<float>(r));
        d.table.setInt(r, 4, 3 * r);
    }
    return d;
}

// Returns the integer cells of column c, rows 1 to rowCount, as a list.
std::vector<int> column(const DataTable& t, int c) {
    std::vector<int> out;
    for (int r = 1; r <= t.rowCount(); ++r) out.push_back(t.intAt(r, c));
    return out;
}

// Only the field that matches each cell's kind is set; the others stay at zero or empty, so
// equality compares whole points.
PointValues point(int index, const char* text, double e, int cycle) {
    return {{CellType::Integer, index, 0.0, ""},
            {CellType::Text, 0, 0.0, text},
            {CellType::Value, 0, e, ""},
            {CellType::Integer, cycle, 0.0, ""}};
}

}  // namespace

// An active row of 0 or past the end (9 of 3) falls back to row 1. On a table with no rows the
// result has zero numbers and empty text.
TEST(PointEditing, ReadsTheActiveRowOrRowOne) {
    const DataSet d = fourColumns(FILE_POL99, 3);
    EXPECT_EQ(readPoint(d.table, 2), point(2, "t2", 1.0, 6));
    EXPECT_EQ(readPoint(d.table, 0), point(1, "t1", 0.5, 3));
    EXPECT_EQ(readPoint(d.table, 9), point(1, "t1", 0.5, 3));
    EXPECT_EQ(readPoint(fourColumns(FILE_POL99, 0).table, 1), point(0, "", 0.0, 0));
}

// insertPoint returns the new row's number; before = 0 appends. Outside Vantor0961, column 1 is
// renumbered to run on from the first row's index. For example, indices 7,8,9 with an insert
// before row 2 become 7,8,9,10. Before row 1 the inserted 42 becomes the start, giving 42,43,44.
TEST(PointEditing, InsertRenumbersTheIndexExceptForVantor0961) {
    const struct {
        const char* name;
        int family, rows, before, startIndex;
        int newRow;
        std::vector<int> index;
    } cases[] = {
        {"before row 5 of 10", FILE_VANTORCORR, 10, 5, 1, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"no active row: at the end", FILE_VANTORCORR, 3, 0, 1, 4, {1, 2, 3, 4}},
        {"index starting at 7", FILE_DUNMAR, 3, 2, 7, 2, {7, 8, 9, 10}},
        // Before row 1 the new point's own index becomes the start.
        {"before the first row", FILE_KELMOD, 2, 1, 1, 1, {42, 43, 44}},
        {"Vantor0961 keeps its column 1", FILE_VANTOR0961, 3, 2, 1, 2, {1, 42, 2, 3}},
        {"empty table", FILE_POL99, 0, 1, 1, 1, {42}},
    };
    for (const auto& c : cases) {
        DataSet d = fourColumns(c.family, c.rows);
        // Rewrites the index column so that it starts at startIndex instead of 1.
        for (int r = 1; r <= c.rows; ++r) d.table.setInt(r, 1, c.startIndex + r - 1);
        EXPECT_EQ(insertPoint(d, c.before, point(42, "new", 2.25, 99)), c.newRow) << c.name;
        EXPECT_EQ(column(d.table, 1), c.index) << c.name;
        // The other columns of the new row take the point's values as given.
        EXPECT_EQ(d.table.textAt(c.newRow, 2), "new") << c.name;
        EXPECT_FLOAT_EQ(d.table.valueAt(c.newRow, 3), 2.25f) << c.name;
        EXPECT_EQ(d.table.intAt(c.newRow, 4), 99) << c.name;
    }
}

TEST(PointEditing, ModifyWritesEveryColumnInItsKind) {
    DataSet d = fourColumns(FILE_VANTORCORR, 3);
    // A 120-character text is cut to kTextCellMax. The index 20 is stored as given, because
    // writePoint does no renumbering.
    writePoint(d.table, 2, point(20, std::string(120, 'x').c_str(), 1.0e-7, -4));
    EXPECT_EQ(column(d.table, 1), (std::vector<int>{1, 20, 3}));  // no renumbering
    EXPECT_EQ(d.table.textAt(2, 2).size(), kTextCellMax);
    EXPECT_FLOAT_EQ(d.table.valueAt(2, 3), 1.0e-7f);
    EXPECT_EQ(d.table.intAt(2, 4), -4);
}

// Each selected cell v becomes b + v*a. Integer columns truncate toward zero and are held in the
// int range. For example, cycles 3,6,9 times 0.5 give 1.5, 3 and 4.5, which become 1, 3 and 4.
// With a = 1 and b = 0.75 on rows 2 and 3, 6.75 and 9.75 become 6 and 9. With a = 1e12, 3e12
// clamps to 2147483647.
TEST(PointEditing, OperateOnCells) {
    const struct {
        const char* name;
        int column, first, last;
        double a, b;
        std::vector<int> cycle;  // column 4 afterwards
        std::vector<float> e;    // column 3 afterwards
    } cases[] = {
        {"integers truncate toward zero", 4, 1, 3, 0.5, 0.0, {1, 3, 4}, {0.5f, 1.0f, 1.5f}},
        {"negative integers too", 4, 1, 2, -0.5, 0.0, {-1, -3, 9}, {0.5f, 1.0f, 1.5f}},
        {"offset then truncation", 4, 2, 3, 1.0, 0.75, {3, 6, 9}, {0.5f, 1.0f, 1.5f}},
        {"floats: b + v*a", 3, 2, 3, 2.0, -1.0, {3, 6, 9}, {0.5f, 1.0f, 2.0f}},
        {"identity", 3, 1, 3, 1.0, 0.0, {3, 6, 9}, {0.5f, 1.0f, 1.5f}},
        {"integers held in range", 4, 1, 1, 1e12, 0.0, {2147483647, 6, 9}, {0.5f, 1.0f, 1.5f}},
    };
    for (const auto& c : cases) {
        DataSet d = fourColumns(FILE_VANTORCORR, 3);
        // The range is {first row, last row, column}. An empty result means the operation was
        // applied; any cells outside the range stay as built.
        EXPECT_FALSE(operateOnCells(d.table, {c.first, c.last, c.column}, c.a, c.b)) << c.name;
        EXPECT_EQ(column(d.table, 4), c.cycle) << c.name;
        for (int r = 1; r <= 3; ++r)
            EXPECT_FLOAT_EQ(d.table.valueAt(r, 3), c.e[r - 1]) << c.name << " row " << r;
    }

    // Column 2 holds text, so the operation is refused with a warning and the text cells are left
    // as they were.
    DataSet d = fourColumns(FILE_VANTORCORR, 3);
    EXPECT_EQ(operateOnCells(d.table, {1, 3, 2}, 2.0, 1.0),
              (Message{"Warning", "Type of data in the column\n are not countable!!"}));
    EXPECT_EQ(d.table.textAt(1, 2), "t1");
}

TEST(PointEditing, OperateTitleAndRefusals) {
    const DataSet d = fourColumns(FILE_VANTORCORR, 5);
    // When the range covers every row the title says ALL; otherwise it gives the count, so rows 2
    // to 4 show as 3.
    EXPECT_EQ(operateTitle(d.table, {1, 5, 3}), "Column: E [V] - Points: ALL");
    EXPECT_EQ(operateTitle(d.table, {2, 4, 4}), "Column: Cycle - Points: 3");
    EXPECT_EQ(selectPointsMessage(), (Message{"Warning", "Select point(s) in table."}));
    EXPECT_EQ(selectDataPointsMessage(), (Message{"Warning", "Select data point(s) in table."}));
}

// deletePoints returns the first row removed and how many rows were removed, and always leaves at
// least one row. Deleting all 4 rows removes rows 2 to 4, {2,3}. Deleting the only row removes
// nothing, {0,0}. The range 3 to 9 on 3 rows is cut to row 3, {3,1}.
TEST(PointEditing, DeleteNeverRemovesTheLastRow) {
    const struct {
        const char* name;
        int rows, first, last;
        DeletedRows deleted;
        std::vector<int> left;
    } cases[] = {
        {"a run", 5, 2, 3, {2, 2}, {1, 4, 5}},
        {"one row", 5, 5, 5, {5, 1}, {1, 2, 3, 4}},
        {"all rows: the first stays", 4, 1, 4, {2, 3}, {1}},
        {"the only row", 1, 1, 1, {0, 0}, {1}},
        {"past the end is cut", 3, 3, 9, {3, 1}, {1, 2}},
    };
    for (const auto& c : cases) {
        DataSet d = fourColumns(FILE_VANTORCORR, c.rows);
        EXPECT_EQ(deletePoints(d.table, c.first, c.last), c.deleted) << c.name;
        EXPECT_EQ(column(d.table, 1), c.left) << c.name;
    }
}
