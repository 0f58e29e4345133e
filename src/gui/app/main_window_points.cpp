// The main window's point editing: Add, Modify and Delete data point, from
// the panel's buttons and the Edit menu.
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include "core/data/point_editing.h"
#include "gui/app/main_window.h"
#include "gui/services/prompts.h"
#include "gui/view/graph_window.h"
#include "gui/view/operate_dialog.h"
#include "gui/view/point_dialog.h"
#include "gui/widgets/data_table_model.h"

namespace quellon::gui {

namespace {

// The rectangle of selected cells (0-based), or an empty one.
struct SelectedCells {
    int top = -1, bottom = -1, left = -1;
    int rows() const { return top < 0 ? 0 : bottom - top + 1; }
};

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

void MainWindow::pointsEdited() {
    Refresh_selectors();
    if (graph_) Redraw_data_set_plots();
}

void MainWindow::openPointDialog(const QString& title) {
    const int slot = workspace_.current();
    DataSet* data = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    if (!data || !view || (pointDialog_ && pointDialog_->isVisible())) return;
    const QModelIndex active = view->currentIndex();
    const int row = active.isValid() ? active.row() + 1 : 0;  // 0: no active cell
    auto* dialog = new PointDialog(data->table, readPoint(data->table, row), title, this);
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
            if (row < 1 || row > t.rowCount()) return;
            writePoint(t, row, dialog->values());
            model->cellsChanged(row, row, 1, t.columnCount());
        } else if (kind.contains(QLatin1String("Add"))) {
            const int at = insertPoint(*d, row, dialog->values());
            model->rowsInserted(at, 1);
            model->cellsChanged(1, t.rowCount(), 1, 1);  // the index column is renumbered
            if (QTableView* v = tableView(s)) v->setCurrentIndex(model->index(at - 1, 0));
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

void MainWindow::Modify_data_point() {
    const int slot = workspace_.current();
    DataSet* data = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    if (!data || !view || (pointDialog_ && pointDialog_->isVisible())) return;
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
    view->selectionModel()->select(
        QItemSelection(model->index(cells.top, cells.left), model->index(cells.bottom, cells.left)),
        QItemSelectionModel::ClearAndSelect);

    auto* dialog = new OperateDialog(QString::fromStdString(operateTitle(data->table, run)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int table = workspace_.fileSlots[static_cast<std::size_t>(slot)].table;
    connect(dialog, &QDialog::accepted, this, [this, dialog, table, run] {
        const int s = workspace_.slotOfTable(table);
        DataSet* d = workspace_.dataSet(s);
        if (!d) return;
        if (const std::optional<Message> refusal =
                operateOnCells(d->table, run, dialog->multiplier(), dialog->offset())) {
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

void MainWindow::Delete_data_point() {
    const int slot = workspace_.current();
    DataSet* data = workspace_.dataSet(slot);
    QTableView* view = tableView(slot);
    DataTableModel* model = tableModel(slot);
    if (!data || !view || !model) return;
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
    const DeletedRows deleted = deletePoints(data->table, first, last);
    if (deleted.count > 0) model->rowsRemoved(deleted.firstRow, deleted.count);
    pointsEdited();
}

void MainWindow::Add_point() { Add_data_point(); }
void MainWindow::Modify_point() { Modify_data_point(); }
void MainWindow::Delete_point() { Delete_data_point(); }

}  // namespace quellon::gui
