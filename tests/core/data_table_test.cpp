/*
 * Exercises DataTable's typed columns, whose rows and columns count from 1. Text cells are cut to
 * kTextCellMax and inserted rows come in blank before the given row. Deleted rows shift later ones
 * up, and a value written to an integer column is truncated. Edits outside the rows leave the
 * table as it was.
 */
#include "core/data/data_table.h"

#include <gtest/gtest.h>

using namespace quellon;

TEST(DataTable, TypedColumnsInsertDeleteAndConversions) {
    DataTable t;
    t.addColumn("index", CellType::Integer);
    t.addColumn("date", CellType::Text);
    t.addColumn("E [V]", CellType::Value);
    t.appendRows(3);
    for (int r = 1; r <= 3; ++r) {
        t.setInt(r, 1, r);
        t.setText(r, 2, std::string(150, static_cast<char>('a' + r)));
        t.setValue(r, 3, static_cast<float>(r) * 0.5f);
    }
    EXPECT_EQ(t.textAt(1, 2).size(), kTextCellMax);  // cut to the cell capacity
    t.insertRows(2, 2);
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.intAt(2, 1), 0);
    EXPECT_EQ(t.textAt(3, 2), "");
    EXPECT_EQ(t.intAt(4, 1), 2);
    EXPECT_EQ(t.valueAt(5, 3), 1.5f);
    t.deleteRows(1, 3);
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.intAt(1, 1), 2);
    EXPECT_EQ(t.ints(1).size(), 2u);
    EXPECT_EQ(t.columnAsFloats(1), (std::vector<float>{2.0f, 3.0f}));
    t.setValue(1, 1, 7.9f);  // into an integer column: truncated
    EXPECT_EQ(t.intAt(1, 1), 7);
    // Out-of-range edits are ignored rather than corrupting the columns.
    t.deleteRows(2, 5);
    t.insertRows(9, 1);
    EXPECT_EQ(t.rowCount(), 2);
    // A column added later is sized to the rows that already exist.
    const int added = t.addColumn("late", CellType::Value);
    EXPECT_EQ(t.values(added).size(), 2u);
}
