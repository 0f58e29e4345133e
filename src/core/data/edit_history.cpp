/*
 * Records undoable point edits on a DataSet. apply makes an edit and stores in it the cells it
 * overwrites; revert puts those cells back and drops them. makeEdit, undoEdit and redoEdit move
 * edits between undo_ and redo_ around these two. Each of them reserves room in the vector it will
 * push to before the table changes, so a failed allocation cannot come after the table was already
 * changed. savedAt_ tracks how many undo entries lie at the saved state; it shifts when old edits
 * are forgotten and is dropped when that state can no longer be reached.
 */
#include "core/data/edit_history.h"

#include <algorithm>
#include <utility>

#include "core/common/text.h"
#include "core/data/data_set.h"
#include "core/data/point_editing.h"

namespace quellon {

namespace {

using Kind = PointEdit::Kind;

// Copies count rows from firstRow, counted from 1, out of the vector of the column's type only.
// The caller keeps the range inside the table.
ColumnCells copyCells(const DataTable& t, int c, int firstRow, int count) {
    const Column& col = t.column(c);
    ColumnCells out;
    out.type = col.type;
    const auto from = static_cast<std::ptrdiff_t>(firstRow - 1);
    const auto to = from + count;
    switch (col.type) {
        case CellType::Integer:
            out.ints.assign(col.ints.begin() + from, col.ints.begin() + to);
            break;
        case CellType::Value:
            out.values.assign(col.values.begin() + from, col.values.begin() + to);
            break;
        case CellType::Text:
            out.texts.assign(col.texts.begin() + from, col.texts.begin() + to);
            break;
    }
    return out;
}

// Puts kept cells back from row `firstRow` on (texts are moved, so nothing
// is allocated).
void putCells(DataTable& t, int c, int firstRow, ColumnCells& cells) {
    Column& col = t.column(c);
    const auto at = static_cast<std::ptrdiff_t>(firstRow - 1);
    switch (col.type) {
        case CellType::Integer:
            std::copy(cells.ints.begin(), cells.ints.end(), col.ints.begin() + at);
            break;
        case CellType::Value:
            std::copy(cells.values.begin(), cells.values.end(), col.values.begin() + at);
            break;
        case CellType::Text:
            std::move(cells.texts.begin(), cells.texts.end(), col.texts.begin() + at);
            break;
    }
}

// Room for `extra` more rows in every column, so that inserting them cannot
// fail half-way through the columns. Grows by half at least, as insertion would.
void reserveRows(DataTable& t, int extra) {
    const auto need = static_cast<std::size_t>(t.rowCount()) + static_cast<std::size_t>(extra);
    for (int c = 1; c <= t.columnCount(); ++c) {
        Column& col = t.column(c);
        auto grow = [need](auto& v) {
            // Reserves max(need, 1.5 × capacity): with capacity 100, need 101 reserves 150 and
            // need 200 reserves 200. Nothing is reserved when the room is already there.
            if (v.capacity() < need) v.reserve(std::max(need, v.capacity() + v.capacity() / 2));
        };
        switch (col.type) {
            case CellType::Integer:
                grow(col.ints);
                break;
            case CellType::Value:
                grow(col.values);
                break;
            case CellType::Text:
                grow(col.texts);
                break;
        }
    }
}

template <typename V>
void reserveOneMore(V& v) {
    // Doubles when full, with 8 at least: capacity 0 becomes 8, and a full 8 becomes 16.
    if (v.capacity() == v.size()) v.reserve(std::max<std::size_t>(8, v.size() * 2));
}

// The index column numbered from `start` on, as adding a point numbers it.
std::int32_t indexAt(std::int32_t start, int row) {
    // Adding in 64 bits and then cutting to 32 avoids signed overflow in the sum. For example,
    // start 5 and row 3 give 7.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(start) + (row - 1));
}

// Makes the edit, keeping in it the cells it replaces.
TableChange apply(DataSet& d, PointEdit& e) {
    DataTable& t = d.table;
    // Clearing first lets a redo start from an edit that holds only its parameters.
    e.before.clear();
    e.oldIndexStart.reset();
    switch (e.kind) {
        case Kind::Add: {
            e.renumbered = addRenumbersIndex(d);
            const int rows = t.rowCount();
            if (e.renumbered && rows > 0) {
                const Column& index = t.column(1);
                // Only an integer column of the form start, start+1, … is stored as its start:
                // 3,4,5 keeps 3, while 1,2,7 or a non-integer column copies every cell.
                bool plainRun = index.type == CellType::Integer;
                for (int r = 1; plainRun && r <= rows; ++r)
                    plainRun =
                        index.ints[static_cast<std::size_t>(r - 1)] == indexAt(index.ints[0], r);
                if (plainRun)
                    e.oldIndexStart = index.ints[0];
                else
                    e.before.push_back(copyCells(t, 1, 1, rows));
            }
            // Reserves room so the insertion cannot fail after some columns have already grown.
            reserveRows(t, 1);
            // The row insertPoint really used is stored, so revert deletes that row.
            e.row = insertPoint(d, e.row, e.point);
            return {TableChange::Kind::RowsInserted, e.row, 1, 0, 0, e.renumbered};
        }
        case Kind::Modify: {
            for (int c = 1; c <= t.columnCount(); ++c)
                e.before.push_back(copyCells(t, c, e.row, 1));
            writePoint(t, e.row, e.point);
            return {TableChange::Kind::Cells, e.row, 1, 1, t.columnCount(), false};
        }
        case Kind::Operate: {
            e.before.push_back(copyCells(t, e.column, e.row, e.count));
            operateOnCells(t, {e.row, e.row + e.count - 1, e.column}, e.a, e.b);
            return {TableChange::Kind::Cells, e.row, e.count, e.column, e.column, false};
        }
        case Kind::Delete: {
            e.before.reserve(static_cast<std::size_t>(t.columnCount()));
            for (int c = 1; c <= t.columnCount(); ++c)
                e.before.push_back(copyCells(t, c, e.row, e.count));
            // The cells were copied first because deleteRows drops them.
            t.deleteRows(e.row, e.count);
            return {TableChange::Kind::RowsRemoved, e.row, e.count, 0, 0, false};
        }
    }
    return {};
}

// Gives the table back the cells the edit replaced; the edit keeps only its
// parameters afterwards. Nothing here allocates but the rows a deletion
// gives back, and those are reserved first.
TableChange revert(DataSet& d, PointEdit& e) {
    DataTable& t = d.table;
    TableChange change;
    switch (e.kind) {
        case Kind::Add: {
            // The added row goes first, so column 1 again has the row count it had when it was
            // copied or run-checked.
            t.deleteRows(e.row, 1);
            if (e.oldIndexStart) {
                for (int r = 1; r <= t.rowCount(); ++r)
                    t.setInt(r, 1, indexAt(*e.oldIndexStart, r));
            } else if (!e.before.empty()) {
                putCells(t, 1, 1, e.before[0]);
            }
            change = {TableChange::Kind::RowsRemoved, e.row, 1, 0, 0, e.renumbered};
            break;
        }
        case Kind::Modify:
            // Also bounded by before.size(), so a Modify holding fewer cells than columns only
            // restores what it has.
            for (int c = 1; c <= t.columnCount() && c <= static_cast<int>(e.before.size()); ++c)
                putCells(t, c, e.row, e.before[static_cast<std::size_t>(c - 1)]);
            change = {TableChange::Kind::Cells, e.row, 1, 1, t.columnCount(), false};
            break;
        case Kind::Operate:
            putCells(t, e.column, e.row, e.before[0]);
            change = {TableChange::Kind::Cells, e.row, e.count, e.column, e.column, false};
            break;
        case Kind::Delete:
            // Room is reserved, blank rows are inserted, and the kept cells are moved into them.
            // Only the reservation allocates.
            reserveRows(t, e.count);
            t.insertRows(e.row, e.count);
            for (int c = 1; c <= t.columnCount(); ++c)
                putCells(t, c, e.row, e.before[static_cast<std::size_t>(c - 1)]);
            change = {TableChange::Kind::RowsInserted, e.row, e.count, 0, 0, false};
            break;
    }
    // Afterwards only the parameters remain, which is what redo needs to make the edit again.
    e.before.clear();
    e.oldIndexStart.reset();
    return change;
}

}  // namespace

// A text counts as its string object plus its characters. Heap overhead beyond that is not
// counted.
std::size_t ColumnCells::bytes() const {
    std::size_t n = ints.size() * sizeof(std::int32_t) + values.size() * sizeof(float);
    for (const std::string& s : texts) n += sizeof(std::string) + s.size();
    return n;
}

std::size_t PointEdit::bytes() const {
    // keep adds this figure and undoEdit subtracts it. Both calls must see the same `before` for
    // bytes_ to stay right.
    std::size_t n = sizeof(PointEdit) + point.size() * sizeof(PointField);
    for (const PointField& f : point) n += f.text.size();
    for (const ColumnCells& c : before) n += sizeof(ColumnCells) + c.bytes();
    return n;
}

// No saved position means the saved state is out of reach, so the edits count as unsaved. With
// savedAt_ 2, one undo gives 1 ≠ 2 (unsaved), and a redo gives 2 again (saved).
bool EditHistory::hasUnsavedEdits() const { return !savedAt_ || *savedAt_ != undo_.size(); }

void EditHistory::markSaved() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    savedAt_ = 0;
}

// The budget loop never forgets the newest edit. Example: budget 100 and edits of 60, 30 and 50
// make 140; the 60 goes, leaving 80. Then savedAt_ 2 becomes 1, while savedAt_ 0 is dropped
// because the saved state lay before the forgotten edit.
void EditHistory::keep(PointEdit edit) {
    bytes_ += edit.bytes();
    undo_.push_back(std::move(edit));  // room was reserved
    // The oldest edits go when the kept cells grow beyond the budget; the
    // state before them can then no longer be reached.
    std::size_t forget = 0;
    std::size_t bytes = bytes_;
    while (bytes > budget_ && undo_.size() - forget > 1) bytes -= undo_[forget++].bytes();
    if (forget == 0) return;
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(forget));
    bytes_ = bytes;
    if (savedAt_) {
        if (*savedAt_ >= forget)
            *savedAt_ -= forget;
        else
            savedAt_.reset();
    }
}

TableChange makeEdit(DataSet& data, PointEdit edit) {
    EditHistory& h = data.history;
    // Reserved before apply, so the push in keep cannot allocate after the table has changed.
    reserveOneMore(h.undo_);
    const TableChange change = apply(data, edit);
    // The state this edit replaces is the new branch's start; undone edits
    // are gone, and with them a saved state that lay among them.
    if (h.savedAt_ && *h.savedAt_ > h.undo_.size()) h.savedAt_.reset();
    h.redo_.clear();
    h.keep(std::move(edit));
    return change;
}

std::optional<TableChange> undoEdit(DataSet& data) {
    EditHistory& h = data.history;
    if (h.undo_.empty()) return std::nullopt;
    reserveOneMore(h.redo_);
    PointEdit& edit = h.undo_.back();
    // Subtracted before revert clears `before`, so it matches what keep added.
    h.bytes_ -= edit.bytes();
    const TableChange change = revert(data, edit);
    h.redo_.push_back(std::move(edit));
    h.undo_.pop_back();
    return change;
}

std::optional<TableChange> redoEdit(DataSet& data) {
    EditHistory& h = data.history;
    if (h.redo_.empty()) return std::nullopt;
    reserveOneMore(h.undo_);
    PointEdit& edit = h.redo_.back();
    TableChange change;
    try {
        change = apply(data, edit);
    } catch (...) {
        // apply may have stored some cells before it failed. They are dropped and the edit is not
        // popped, so it keeps only its parameters.
        edit.before.clear();  // stays on the redo side as it was
        throw;
    }
    // Moved out before pop_back, because `edit` refers to the element that pop_back destroys.
    PointEdit made = std::move(edit);
    h.redo_.pop_back();
    h.keep(std::move(made));
    return change;
}

UnsavedEditsQuestion unsavedEditsQuestion(const DataSet& data) {
    const std::string name(fileNameOf(data.path));
    return {{"Warning!", "The points of \"" + name + "\" were edited and not saved.\nSave them?"},
            {"Save", "Discard", "Cancel"}};
}

Message editNoMemoryMessage() {
    return {"Error!", "Not enough memory for this edit. Nothing was changed."};
}

}  // namespace quellon
