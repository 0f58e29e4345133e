// The main window's point editing: Add, Modify and Delete data point, from
// the panel's buttons and the Edit menu; Undo and Redo of these edits, and
// the question before a data set with unsaved edits is closed.
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <new>

#include "core/data/point_editing.h"
#include "gui/app/main_window.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_window.h"
#include "gui/view/operate_dialog.h"
#include "gui/view/point_dialog.h"
#include "gui/widgets/data_table_model.h"

namespace quellon::gui {

namespace {

// The rectangle of selected cells (0-based), or an empty one.
struct SelectedCells {
    // -1 in top means nothing is selected. Example of rows(): top 4 and bottom 6 give 3; an empty
    // selection gives 0.
    int top = -1, bottom = -1, left = -1;
    int rows() const { return top < 0 ? 0 : bottom - top + 1; }
};

// Takes the bounding box of all selected ranges. Example: rows 2–3 and 7–8 give top 2 and bottom
// 8, so rows 4–6 count as well. Empty ranges are skipped.
SelectedCells selectedCells(const QTableView& view) {
    SelectedCells s;
    const QItemSelection selection = view.selectionModel()->selection();
    for (const QItemSelectionRange& r : selection) {
        if (r.isEmpty()) continue;
        s.top = s.top < 0 ? r.top() : std::min(s.top, r.top());
        s.bottom = std::max(s.bottom, r.bottom());
        s.left = s.left < 0 ? r.left() : std::min(s.left, r.left());
    }
    return s;
}

}  // namespace

QTableView* MainWindow::currentView() const { return tableView(workspace_.current()); }

// Runs after every point edit and every undo or redo. It refreshes the selectors, redraws the
// current data set's curves when a graph exists, and updates Undo, Redo and the window title.
void MainWindow::pointsEdited() {
    Refresh_selectors();
    if (graph_) Redraw_data_set_plots();
    updateEditState();
}

// Opens the add or modify dialog on the active row (1-based, 0 when there is none); nothing opens
// while another point dialog is visible. On accept, the data set is found again by its table, and
// the window title decides between modifying and adding.
void MainWindow::openPointDialog(const QString& title) {
    const int slot = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    if (!dataSet || !view || (pointDialog_ && pointDialog_->isVisible())) return;
    const QModelIndex active = view->currentIndex();
    const int row = active.isValid() ? active.row() + 1 : 0;  // 0: no active cell
    auto* dialog = new PointDialog(dataSet->table, readPoint(dataSet->table, row), title, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int table = workspace_.fileSlots[static_cast<std::size_t>(slot)].table;
    connect(dialog, &QDialog::accepted, this, [this, dialog, table, row] {
        const int s = workspace_.slotOfTable(table);
        DataSet* d = workspace_.dataSet(s);
        DataTableModel* model = tableModel(s);
        if (!d || !model) return;
        DataTable& t = d->table;
        const QString kind = dialog->windowTitle();
        if (kind.contains(QLatin1String("Modify"))) {
            // Row 0 (no active cell) or a row that is gone since the dialog opened cannot be
            // modified.
            if (row < 1 || row > t.rowCount()) return;
            try {
                modifyPoint(*d, row, dialog->values());
            } catch (const std::bad_alloc&) {
                prompts_.message(editNoMemoryMessage());
                return;
            }
            // The whole row is reported as changed: columns 1 to columnCount.
            model->cellsChanged(row, row, 1, t.columnCount());
        } else if (kind.contains(QLatin1String("Add"))) {
            int at = 0;
            try {
                // addPoint returns the new row's 1-based position; at - 1 gives the view's 0-based
                // row to make active.
                at = addPoint(*d, row, dialog->values());
            } catch (const std::bad_alloc&) {
                prompts_.message(editNoMemoryMessage());
                return;
            }
            model->rowsInserted(at, 1);
            model->cellsChanged(1, t.rowCount(), 1, 1);  // the index column is renumbered
            if (QTableView* v = tableView(s)) v->setCurrentIndex(model->index(at - 1, 0));
            // There is now at least one row, so Delete is enabled.
            deletePoint_->setEnabled(true);
            setCommandEnabled("MENU_EDIT_DELETE_POINT", true);
        } else {
            return;
        }
        pointsEdited();
    });
    pointDialog_ = dialog;
    dialog->open();
}

void MainWindow::Add_data_point() { openPointDialog(QStringLiteral("Add data point")); }

// A selection of fewer than two rows modifies the single active point. A larger selection opens
// the column operation, using 1-based rows and the first column. Example: view cells rows 4–9 in
// column 2 give run rows 5–10 in column 3.
void MainWindow::Modify_data_point() {
    const int slot = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    if (!dataSet || !view || (pointDialog_ && pointDialog_->isVisible())) return;
    const SelectedCells cells = selectedCells(*view);
    if (cells.rows() < 2) {
        if (!view->currentIndex().isValid()) {
            prompts_.message(selectPointsMessage());
            return;
        }
        openPointDialog(QStringLiteral("Modify data point"));
        return;
    }
    const CellSelection run{cells.top + 1, cells.bottom + 1, cells.left + 1};
    if (run.column < 1 || run.rowCount() < 2) {
        prompts_.message(selectDataPointsMessage());
        return;
    }
    // The operation works on the first selected column only.
    QAbstractItemModel* model = view->model();
    // The view's selection is narrowed to that column, so it shows exactly what will be changed.
    view->selectionModel()->select(
        QItemSelection(model->index(cells.top, cells.left), model->index(cells.bottom, cells.left)),
        QItemSelectionModel::ClearAndSelect);

    auto* dialog =
        new OperateDialog(QString::fromStdString(operateTitle(dataSet->table, run)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int table = workspace_.fileSlots[static_cast<std::size_t>(slot)].table;
    connect(dialog, &QDialog::accepted, this, [this, dialog, table, run] {
        const int s = workspace_.slotOfTable(table);
        DataSet* d = workspace_.dataSet(s);
        if (!d) return;
        std::optional<Message> refusal;
        try {
            // operateOnColumn may refuse with a message; running out of memory is turned into the
            // same kind of refusal.
            refusal = operateOnColumn(*d, run, dialog->multiplier(), dialog->offset());
        } catch (const std::bad_alloc&) {
            refusal = editNoMemoryMessage();
        }
        if (refusal) {
            prompts_.message(*refusal);
            return;
        }
        if (DataTableModel* m = tableModel(s))
            m->cellsChanged(run.firstRow, run.lastRow, run.column, run.column);
        pointsEdited();
    });
    pointDialog_ = dialog;
    dialog->open();
}

// Deletes the selected rows, or else the active cell's row, converted to 1-based numbers. With
// neither, nothing happens. The model is told only about rows that were actually removed.
void MainWindow::Delete_data_point() {
    const int slot = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    DataTableModel* model = tableModel(slot);
    if (!dataSet || !view || !model) return;
    const SelectedCells cells = selectedCells(*view);
    int first = 0, last = 0;
    if (cells.rows() > 0) {
        first = cells.top + 1;
        last = cells.bottom + 1;
    } else if (view->currentIndex().isValid()) {
        first = last = view->currentIndex().row() + 1;
    } else {
        return;
    }
    DeletedRows deleted;
    try {
        deleted = deletePoints(*dataSet, first, last);
    } catch (const std::bad_alloc&) {
        prompts_.message(editNoMemoryMessage());
        return;
    }
    if (deleted.count > 0) model->rowsRemoved(deleted.firstRow, deleted.count);
    pointsEdited();
}

// The panel buttons run the same code as the Edit menu commands.
void MainWindow::Add_point() { Add_data_point(); }
void MainWindow::Modify_point() { Modify_data_point(); }
void MainWindow::Delete_point() { Delete_data_point(); }

// ---------------------------------------------------------------- undo

void MainWindow::Undo_edit() { stepHistory(true); }
void MainWindow::Redo_edit() { stepHistory(false); }

// Passes an undone or redone change on to the table model. Example: firstRow 5 and rowCount 3 give
// last row 7.
void MainWindow::showTableChange(int slot, const TableChange& change) {
    DataTableModel* model = tableModel(slot);
    const DataSet* dataSet = workspace_.dataSet(slot);
    if (!model || !dataSet) return;
    const int last = change.firstRow + change.rowCount - 1;
    switch (change.kind) {
        case TableChange::Kind::Cells:
            model->cellsChanged(change.firstRow, last, change.firstColumn, change.lastColumn);
            break;
        case TableChange::Kind::RowsInserted:
            model->rowsInserted(change.firstRow, change.rowCount);
            break;
        case TableChange::Kind::RowsRemoved:
            model->rowsRemoved(change.firstRow, change.rowCount);
            break;
    }
    // A renumbered index column means every row's first cell has changed.
    if (change.indexRenumbered && dataSet->table.rowCount() > 0)
        model->cellsChanged(1, dataSet->table.rowCount(), 1, 1);
}

// Does nothing while a point dialog is visible, or when the history has no step to take.
void MainWindow::stepHistory(bool back) {
    const int slot = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet || (pointDialog_ && pointDialog_->isVisible())) return;
    std::optional<TableChange> change;
    try {
        change = back ? undoEdit(*dataSet) : redoEdit(*dataSet);
    } catch (const std::bad_alloc&) {
        prompts_.message(editNoMemoryMessage());
        return;
    }
    if (!change) return;
    showTableChange(slot, *change);

    // The cells that came back or changed again are selected, the first of
    // them active; after rows went, the row now in their place is active.
    QTableView* view = tableView(slot);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    const int rows = dataSet->table.rowCount();
    if (model && rows > 0) {
        // Rows are clamped to the current table. Example: rows removed from row 10 of a table that
        // now has 9 rows make row 9 (0-based 8) active.
        const int top = std::min(change->firstRow, rows) - 1;
        const bool cells = change->kind == TableChange::Kind::Cells;
        const int left = cells ? change->firstColumn - 1 : 0;
        const int right = cells ? change->lastColumn - 1 : model->columnCount() - 1;
        view->setCurrentIndex(model->index(top, left));
        // After a removal only the active row is set; there is nothing left to select.
        if (change->kind != TableChange::Kind::RowsRemoved) {
            const int bottom = std::min(change->firstRow + change->rowCount - 1, rows) - 1;
            view->selectionModel()->select(
                QItemSelection(model->index(top, left), model->index(bottom, right)),
                QItemSelectionModel::ClearAndSelect);
        }
    }
    pointsEdited();
}

// Undo and Redo follow the current data set only. The "*" in the title shows when any open data
// set has unsaved edits.
void MainWindow::updateEditState() {
    const DataSet* current = workspace_.currentDataSet();
    setCommandEnabled("MENU_EDIT_UNDO", current && current->history.canUndo());
    setCommandEnabled("MENU_EDIT_REDO", current && current->history.canRedo());
    bool unsaved = false;
    for (int slot : workspace_.openList())
        if (const DataSet* dataSet = workspace_.dataSet(slot))
            unsaved = unsaved || dataSet->history.hasUnsavedEdits();
    setWindowTitle(unsaved ? QStringLiteral("* Quellon") : QStringLiteral("Quellon"));
}

// Returns true when closing may go ahead: no edits, saved, or discarded. It returns false when the
// question is cancelled, the save fails, or the data set cannot be made current. Answer 0 saves,
// writing imported data sets to a new file; answer 1 discards the edits.
bool MainWindow::settleUnsavedEdits(int slot) {
    DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet || !dataSet->history.hasUnsavedEdits()) return true;
    // The question is about the data set in front, and Save writes the current one.
    if (workspace_.current() != slot) {
        const auto& open = workspace_.openList();
        const auto entry = std::find(open.begin(), open.end(), slot) - open.begin();
        switchData_->setCurrentRow(static_cast<int>(entry));  // runs Switch_data
        if (workspace_.current() != slot) return false;
    }
    const UnsavedEditsQuestion question = unsavedEditsQuestion(*dataSet);
    QStringList answers;
    for (const std::string& answer : question.answers) answers << fromCp1252(answer);
    switch (prompts_.choose(fromCp1252(question.message.title), fromCp1252(question.message.text),
                            answers)) {
        case 0:
            return dataSet->importedFrom.empty() ? saveTo(dataSet->path) : saveImported();
        case 1:
            return true;
        default:
            return false;
    }
}

// Asks about each open data set in turn and stops at the first one that is not settled.
bool MainWindow::settleAllUnsavedEdits() {
    const std::vector<int> open = workspace_.openList();
    for (int slot : open)
        if (!settleUnsavedEdits(slot)) return false;
    return true;
}

}  // namespace quellon::gui
