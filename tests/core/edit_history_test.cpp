/*
 * Checks that each point edit (addPoint, modifyPoint, operateOnColumn, deletePoints) records
 * itself in the data set's history, so that undoEdit and redoEdit restore the table bit for bit
 * and report the TableChange they made. The history is one timeline: undo walks it back, redo
 * forward, and a new edit drops whatever was undone. Other tests check which edits are kept at all
 * and how the unsaved state follows undo, redo and markSaved. The last ones check that the history
 * stores only replaced cells and forgets its oldest edits beyond a byte budget.
 */
#include "core/data/edit_history.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/data/point_editing.h"

using namespace quellon;

namespace {

// Columns: index (integer), time (text), E (value), cycle (integer). The
// values include what arithmetic cannot give back by an inverse operation:
// a NaN with a payload, a negative zero, and decimals a float holds inexactly.
DataSet fixture(int family, int rows) {
    DataSet d;
    d.family = family;
    d.table.addColumn("Index", CellType::Integer);
    d.table.addColumn("Date and time", CellType::Text);
    d.table.addColumn("E [V]", CellType::Value);
    d.table.addColumn("Cycle", CellType::Integer);
    d.table.appendRows(rows);
    // Multiplying by the row number keeps each special value special: NaN stays NaN, -0.0 stays a
    // negative zero and the decimals stay inexact; the cycle column 7 * r - 20 is negative in rows
    // 1 and 2.
    const float special[] = {std::bit_cast<float>(0x7fc01234u), -0.0f, 0.1f, 1.0e-7f, 3.3f};
    for (int r = 1; r <= rows; ++r) {
        d.table.setInt(r, 1, r);
        d.table.setText(r, 2, "t" + std::to_string(r));
        d.table.setValue(r, 3, special[(r - 1) % 5] * static_cast<float>(r));
        d.table.setInt(r, 4, 7 * r - 20);
    }
    return d;
}

// The very same cells, compared bit for bit (NaN payloads, signed zeros).
void expectIdentical(const DataTable& a, const DataTable& b, const std::string& where) {
    ASSERT_EQ(a.rowCount(), b.rowCount()) << where;
    ASSERT_EQ(a.columnCount(), b.columnCount()) << where;
    for (int c = 1; c <= a.columnCount(); ++c) {
        const Column& x = a.column(c);
        const Column& y = b.column(c);
        ASSERT_EQ(x.type, y.type) << where;
        EXPECT_EQ(x.ints, y.ints) << where << ", column " << c;
        EXPECT_EQ(x.texts, y.texts) << where << ", column " << c;
        ASSERT_EQ(x.values.size(), y.values.size()) << where << ", column " << c;
        for (std::size_t i = 0; i < x.values.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.values[i]),
                      std::bit_cast<std::uint32_t>(y.values[i]))
                << where << ", column " << c << ", row " << i + 1;
    }
}

// One cell per fixture column, typed to match: index, text, value, cycle.
PointValues point(int index, const char* text, double e, int cycle) {
    return {{CellType::Integer, index, 0.0, ""},
            {CellType::Text, 0, 0.0, text},
            {CellType::Value, 0, e, ""},
            {CellType::Integer, cycle, 0.0, ""}};
}

using Change = TableChange;
using CK = TableChange::Kind;

}  // namespace

TEST(EditHistory, EveryEditKindUndoesAndRedoesExactly) {
    // made is the change redoEdit must report and undone the one undoEdit must report, each as
    // {kind, first row, row count, first column, last column, flag}; the flag is true only for the
    // adds outside the Vantor0961 family.
    struct Case {
        const char* name;
        int family, rows;
        void (*prepare)(DataSet&);  // may be null
        void (*edit)(DataSet&);
        Change made, undone;
    };
    const Case cases[] = {
        {"add before row 2",
         FILE_VANTORCORR,
         6,
         nullptr,
         [](DataSet& d) { addPoint(d, 2, point(99, "new", 0.3, 5)); },
         {CK::RowsInserted, 2, 1, 0, 0, true},
         {CK::RowsRemoved, 2, 1, 0, 0, true}},
        {"add at the end",
         FILE_KELMOD,
         3,
         nullptr,
         [](DataSet& d) { addPoint(d, 0, point(99, "new", 0.3, 5)); },
         {CK::RowsInserted, 4, 1, 0, 0, true},
         {CK::RowsRemoved, 4, 1, 0, 0, true}},
        // The old index is no plain run: renumbering cannot be undone by
        // counting, the old numbers themselves come back.
        {"add over an index with gaps",
         FILE_DUNMAR,
         5,
         [](DataSet& d) {
             // Unordered, negative and maximal index numbers, so undo must bring back the numbers
             // themselves.
             const int index[] = {4, 9, 10, -3, std::numeric_limits<std::int32_t>::max()};
             for (int r = 1; r <= 5; ++r) d.table.setInt(r, 1, index[r - 1]);
         },
         [](DataSet& d) { addPoint(d, 1, point(-8, "first", -2.5, 1)); },
         {CK::RowsInserted, 1, 1, 0, 0, true},
         {CK::RowsRemoved, 1, 1, 0, 0, true}},
        {"add to a Vantor0961 data set",
         FILE_VANTOR0961,
         4,
         nullptr,
         [](DataSet& d) { addPoint(d, 3, point(99, "new", 0.3, 5)); },
         {CK::RowsInserted, 3, 1, 0, 0, false},
         {CK::RowsRemoved, 3, 1, 0, 0, false}},
        {"add to an empty table",
         FILE_POL99,
         0,
         nullptr,
         [](DataSet& d) { addPoint(d, 1, point(1, "only", 1.5, 2)); },
         {CK::RowsInserted, 1, 1, 0, 0, true},
         {CK::RowsRemoved, 1, 1, 0, 0, true}},
        {"modify a point",
         FILE_VANTORCORR,
         5,
         nullptr,
         [](DataSet& d) { modifyPoint(d, 1, point(50, std::string(150, 'x').c_str(), 0.7, -1)); },
         {CK::Cells, 1, 1, 1, 4, false},
         {CK::Cells, 1, 1, 1, 4, false}},
        {"operate on a value column",
         FILE_VANTORCORR,
         10,
         nullptr,
         [](DataSet& d) {
             // Rows 2 to 9 of the value column, reported as 8 rows from row 2; no message means
             // the edit was applied.
             EXPECT_FALSE(operateOnColumn(d, {2, 9, 3}, 3.0, 0.1));
         },
         {CK::Cells, 2, 8, 3, 3, false},
         {CK::Cells, 2, 8, 3, 3, false}},
        {"operate on an integer column (truncation loses digits)",
         FILE_VANTORCORR,
         6,
         nullptr,
         [](DataSet& d) {
             // The results are truncated into an integer column, so undo cannot recompute the old
             // cells and must have kept them.
             EXPECT_FALSE(operateOnColumn(d, {1, 6, 4}, 0.5, 0.0));
         },
         {CK::Cells, 1, 6, 4, 4, false},
         {CK::Cells, 1, 6, 4, 4, false}},
        {"operate past the table's end",
         FILE_VANTORCORR,
         4,
         nullptr,
         [](DataSet& d) {
             // Row 40 lies past the four rows, so the range is cut to rows 3 and 4 and reported as
             // two rows.
             EXPECT_FALSE(operateOnColumn(d, {3, 40, 3}, 0.0, 1.0));
         },
         {CK::Cells, 3, 2, 3, 3, false},
         {CK::Cells, 3, 2, 3, 3, false}},
        {"delete a run",
         FILE_VANTORCORR,
         8,
         nullptr,
         [](DataSet& d) { deletePoints(d, 3, 5); },
         {CK::RowsRemoved, 3, 3, 0, 0, false},
         {CK::RowsInserted, 3, 3, 0, 0, false}},
        {"delete every row: the first stays",
         FILE_KELMOD,
         5,
         nullptr,
         [](DataSet& d) { deletePoints(d, 1, 5); },
         {CK::RowsRemoved, 2, 4, 0, 0, false},
         {CK::RowsInserted, 2, 4, 0, 0, false}},
    };
    // Each case runs undo, a refused second undo, redo, a refused second redo and one more undo,
    // comparing the table each time with copies taken before and after the edit.
    for (const Case& c : cases) {
        DataSet d = fixture(c.family, c.rows);
        if (c.prepare) c.prepare(d);
        const DataTable before = d.table;
        c.edit(d);
        const DataTable after = d.table;
        ASSERT_TRUE(d.history.canUndo()) << c.name;
        EXPECT_FALSE(d.history.canRedo()) << c.name;

        // Undo reports the inverse change: removed rows for an add, inserted rows for a delete,
        // the same cells for a cell edit.
        EXPECT_EQ(undoEdit(d), c.undone) << c.name;
        expectIdentical(d.table, before, std::string(c.name) + ", undone");
        EXPECT_FALSE(d.history.canUndo()) << c.name;
        EXPECT_EQ(undoEdit(d), std::nullopt) << c.name;

        EXPECT_EQ(redoEdit(d), c.made) << c.name;
        expectIdentical(d.table, after, std::string(c.name) + ", redone");
        EXPECT_EQ(redoEdit(d), std::nullopt) << c.name;

        // And once more: the redone edit kept what its undo needs again.
        undoEdit(d);
        expectIdentical(d.table, before, std::string(c.name) + ", undone again");
    }
}

TEST(EditHistory, UndoesASeriesOfEditsInReverseAndANewEditClearsRedo) {
    DataSet d = fixture(FILE_VANTORCORR, 12);
    // states[i] is the table after i edits, states[0] the fixture itself.
    std::vector<DataTable> states{d.table};
    addPoint(d, 4, point(0, "a", 1.25, 3));
    states.push_back(d.table);
    // 13 rows, since the add above made the table one row longer.
    operateOnColumn(d, {1, 13, 3}, -2.0, 0.5);
    states.push_back(d.table);
    deletePoints(d, 2, 6);
    states.push_back(d.table);
    modifyPoint(d, 2, point(7, "m", 9.5, 8));
    states.push_back(d.table);
    addPoint(d, 0, point(0, "end", 4.0, 4));
    states.push_back(d.table);

    // The post-decrement test starts i at size - 2 and stops after 0, so the k-th undo must give
    // back the table before the k-th newest edit.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(undoEdit(d));
        expectIdentical(d.table, states[i], "undo to state " + std::to_string(i));
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(redoEdit(d));
        expectIdentical(d.table, states[i], "redo to state " + std::to_string(i));
    }

    // Two undone, then a new edit: the undone ones are gone for good.
    undoEdit(d);
    // The table is now states[3], with two edits left to redo.
    undoEdit(d);
    ASSERT_TRUE(d.history.canRedo());
    // This new edit drops both redoable edits.
    deletePoints(d, 1, 1);
    EXPECT_FALSE(d.history.canRedo());
    EXPECT_EQ(redoEdit(d), std::nullopt);
    undoEdit(d);
    // Undoing the new delete gives states[3] back; the edit before it then gives states[2].
    expectIdentical(d.table, states[3], "the new edit undone");
    undoEdit(d);
    expectIdentical(d.table, states[2], "back before the branch");
}

TEST(EditHistory, RefusedAndEmptyEditsAreNotKept) {
    DataSet d = fixture(FILE_VANTORCORR, 3);
    // Column 2 holds text, so the operation is refused with notCountableMessage.
    EXPECT_EQ(operateOnColumn(d, {1, 3, 2}, 2.0, 1.0), notCountableMessage());
    // Column 9 does not exist: no message comes back, yet nothing may be recorded.
    EXPECT_FALSE(operateOnColumn(d, {1, 3, 9}, 2.0, 1.0));  // no such column
    modifyPoint(d, 4, point(1, "x", 1.0, 1));               // no such row
    DataSet one = fixture(FILE_VANTORCORR, 1);
    deletePoints(one, 1, 1);  // the last row stays
    // None of the four calls above may leave an undo entry or mark a data set as edited.
    EXPECT_FALSE(d.history.canUndo());
    EXPECT_FALSE(d.history.hasUnsavedEdits());
    EXPECT_FALSE(one.history.canUndo());
    EXPECT_EQ(one.table.rowCount(), 1);
}

TEST(EditHistory, UnsavedEditsFollowUndoRedoAndSaving) {
    DataSet d = fixture(FILE_VANTORCORR, 6);
    // After each step: unsaved edits, can undo, can redo.
    struct Step {
        const char* name;
        void (*act)(DataSet&);
        bool unsaved, undo, redo;
    };
    // The saved table takes the place of the one read: markSaved clears both undo and redo, and
    // undoing back to the saved table leaves no unsaved edits.
    const Step steps[] = {
        {"read from the file", [](DataSet&) {}, false, false, false},
        {"an edit", [](DataSet& x) { deletePoints(x, 2, 2); }, true, true, false},
        {"undone: as read", [](DataSet& x) { undoEdit(x); }, false, false, true},
        {"redone", [](DataSet& x) { redoEdit(x); }, true, true, false},
        {"saved", [](DataSet& x) { x.history.markSaved(); }, false, false, false},
        {"an edit after saving",
         [](DataSet& x) {
             operateOnColumn(x, {1, 2, 3}, 2, 0);
         },
         true, true, false},
        {"undone: as saved", [](DataSet& x) { undoEdit(x); }, false, false, true},
        {"another edit instead", [](DataSet& x) { addPoint(x, 1, point(0, "", 0, 0)); }, true, true,
         false},
        {"undone again", [](DataSet& x) { undoEdit(x); }, false, false, true},
    };
    for (const Step& s : steps) {
        s.act(d);
        EXPECT_EQ(d.history.hasUnsavedEdits(), s.unsaved) << s.name;
        EXPECT_EQ(d.history.canUndo(), s.undo) << s.name;
        EXPECT_EQ(d.history.canRedo(), s.redo) << s.name;
    }
}

TEST(EditHistory, KeepsOnlyTheCellsAnEditReplaces) {
    constexpr int kRows = 20000;
    DataSet d = fixture(FILE_VANTORCORR, kRows);
    // A float column of 20000 rows is 80000 bytes; the bounds below allow that plus under 4 KiB of
    // bookkeeping.
    const std::size_t column = kRows * sizeof(float);

    // An operation on one column keeps that column's old cells, not the table.
    operateOnColumn(d, {1, kRows, 3}, 2.0, 1.0);
    EXPECT_GE(d.history.bytes(), column);
    EXPECT_LT(d.history.bytes(), column + 4096);

    // A point added to a plainly numbered index keeps no copy of the index.
    const std::size_t kept = d.history.bytes();
    addPoint(d, 10, point(0, "n", 1.0, 1));
    // The growth must stay under 4096 bytes, far below a copy of a 20000-row column.
    EXPECT_LT(d.history.bytes() - kept, 4096u);

    // Undone edits keep only their parameters.
    undoEdit(d);
    undoEdit(d);
    EXPECT_EQ(d.history.bytes(), 0u);
}

TEST(EditHistory, ForgetsTheOldestEditsBeyondItsBudget) {
    DataSet d = fixture(FILE_VANTORCORR, 1000);
    d.history.setBudget(6000);  // room for one operation on a 1000-row column
    operateOnColumn(d, {1, 1000, 3}, 2.0, 0.0);
    const DataTable afterFirst = d.table;
    // Each operation keeps 4000 bytes of old floats, so two together pass the 6000-byte budget and
    // the first is forgotten.
    operateOnColumn(d, {1, 1000, 3}, 3.0, 0.0);
    EXPECT_LE(d.history.bytes(), 6000u);

    // Only the newest edit is left to undo.
    ASSERT_TRUE(undoEdit(d));
    expectIdentical(d.table, afterFirst, "the newest edit undone");
    EXPECT_FALSE(d.history.canUndo());
    // The file's state can no longer be reached: the edits stay unsaved.
    EXPECT_TRUE(d.history.hasUnsavedEdits());
}
