// The undo history of one data set: every point edit keeps what it needs to
// be undone and redone exactly, so that an undo gives back the very same
// cells (the same bits) the table held before the edit.
//
// An edit that has been made keeps the cells it overwrote or removed (only
// those: an operation on one column keeps that column's old cells, a point
// added keeps the old index column only when it was not a plain run). An
// edit that has been undone keeps only its parameters; redoing it makes it
// again on the very same table and so gives the very same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_table.h"
#include "core/data/point_values.h"

namespace quellon {

struct DataSet;

// Cells of a run of rows of one column, exactly as the table holds them.
struct ColumnCells {
    CellType type = CellType::Value;
    std::vector<std::int32_t> ints;
    std::vector<float> values;
    std::vector<std::string> texts;
    std::size_t bytes() const;
};

// One point edit.
struct PointEdit {
    enum class Kind { Add, Modify, Operate, Delete };
    Kind kind = Kind::Modify;
    // Add: the row the point was inserted at; Modify: the row; Operate and
    // Delete: the first row of the run.
    int row = 0;
    int count = 0;            // Operate and Delete: rows in the run
    int column = 0;           // Operate: the column
    PointValues point;        // Add and Modify: the fields written
    double a = 1.0, b = 0.0;  // Operate: multiplier and offset

    // While the edit is made (on the undo side): the cells it replaced.
    // Modify: every column of the row; Operate: the run of its column;
    // Delete: every column of the deleted rows; Add: column 1 before it was
    // renumbered, unless that was a plain run starting at `oldIndexStart`.
    std::vector<ColumnCells> before;
    std::optional<std::int32_t> oldIndexStart;
    bool renumbered = false;  // Add: column 1 was renumbered

    std::size_t bytes() const;
};

// What changed in a table, for the views that show it. Rows are numbered
// from 1.
struct TableChange {
    enum class Kind { Cells, RowsInserted, RowsRemoved };
    Kind kind = Kind::Cells;
    int firstRow = 0, rowCount = 0;
    int firstColumn = 0, lastColumn = 0;  // Cells: the columns rewritten
    bool indexRenumbered = false;         // column 1 of every row rewritten too
    bool operator==(const TableChange&) const = default;
};

class EditHistory {
  public:
    // What the undo side may hold; the oldest edits are forgotten beyond it
    // (the newest edit is always kept).
    static constexpr std::size_t kDefaultBudget = std::size_t{512} << 20;

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // True when the table differs from the file it was read from or last
    // saved to, as far as the edits tell.
    bool hasUnsavedEdits() const;
    // The data set was written to its file: the history starts anew.
    void markSaved();

    // Bytes the kept cells take (the undo side).
    std::size_t bytes() const { return bytes_; }
    void setBudget(std::size_t bytes) { budget_ = bytes; }

  private:
    friend TableChange makeEdit(DataSet& data, PointEdit edit);
    friend std::optional<TableChange> undoEdit(DataSet& data);
    friend std::optional<TableChange> redoEdit(DataSet& data);
    void keep(PointEdit edit);  // onto the undo side, within the budget

    std::vector<PointEdit> undo_;
    std::vector<PointEdit> redo_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kDefaultBudget;
    // Edits on the undo side at the saved state; none when it can no longer
    // be reached by undo and redo.
    std::optional<std::size_t> savedAt_ = 0;
};

// Makes the edit on the data set and keeps it in its history (the redo side
// is cleared). Refused edits are not made and not kept: the caller checks
// them first. Returns what changed.
TableChange makeEdit(DataSet& data, PointEdit edit);

// Undoes the last edit / makes the last undone edit again; nothing when there
// is none.
std::optional<TableChange> undoEdit(DataSet& data);
std::optional<TableChange> redoEdit(DataSet& data);

// The question before a data set with unsaved edits is closed (by Close, or
// by quitting): title and text, and the answers in this order: save,
// discard, cancel.
struct UnsavedEditsQuestion {
    Message message;
    std::vector<std::string> answers;
};
UnsavedEditsQuestion unsavedEditsQuestion(const DataSet& data);

// An edit, undo or redo that ran out of memory; the table is as it was.
Message editNoMemoryMessage();

}  // namespace quellon
