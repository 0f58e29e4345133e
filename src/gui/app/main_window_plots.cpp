// The main window's graph controls: the quantity and series selectors, Add
// plot, the list of curves and Delete plot, and what keeps them consistent
// with the graph window.
#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

#include "core/data/series.h"
#include "core/quantities/plot_curve.h"
#include "core/quantities/quantities.h"
#include "gui/app/main_window.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/data_table_model.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Item text = name, item data = code; `select` (or, when it is 0 or not
// among the items, the code selected before) stays selected.
void fillQuantities(QComboBox* box, const std::vector<QuantityItem>& items, int select) {
    // Remembers the selected code before clearing. Example: code 5 was selected and select is 0,
    // so findData(5) is tried; if 5 is not among the new items, the first item (index 0) is
    // chosen.
    const int before = box->currentData().toInt();
    box->clear();
    for (const QuantityItem& q : items) box->addItem(fromCp1252(q.name), q.code);
    int at = select ? box->findData(select) : -1;
    if (at < 0) at = box->findData(before);
    box->setCurrentIndex(std::max(at, 0));
}

// Y axis 2 maps to Y2; every other value maps to Y1.
GraphAxis titleAxisOf(int yAxis) { return yAxis == 2 ? GraphAxis::Y2 : GraphAxis::Y1; }

}  // namespace

// Null when no graph window is open: graphClosed resets it, and Add_plot opens a new window.
GraphWindow* MainWindow::graphWindow() const { return graph_; }

void MainWindow::fillXSelector(const DataSet& dataSet, int select) {
    fillQuantities(xAxis_, Fill_X_list(dataSet), select);
}

// Both Y selectors get the same list and pass 0, so each keeps its own earlier choice where that
// quantity is still offered.
void MainWindow::fillYSelectors(const DataSet& dataSet) {
    const std::vector<QuantityItem> y = Fill_Y_list(dataSet);
    fillQuantities(y1Axis_, y, 0);
    fillQuantities(y2Axis_, y, 0);
}

// Each item's text is the series label and its UserRole data is the series' start row; Add_plot
// reads both. The label selected before is selected again if it is still present, else the first
// item.
void MainWindow::fillSeriesSelector(int slot) {
    const DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet) return;
    const std::vector<SeriesEntry> entries = seriesEntries(*dataSet);
    const QString before = cycle_->currentText();
    cycle_->clear();
    // Thousands of cycles: the items go into the model in one insertion, and
    // the list lays them out as rows of one height.
    if (auto* list = qobject_cast<QListView*>(cycle_->view())) list->setUniformItemSizes(true);
    QList<QStandardItem*> items;
    items.reserve(static_cast<qsizetype>(entries.size()));
    for (const SeriesEntry& entry : entries) {
        auto* item = new QStandardItem(QString::fromStdString(entry.label));
        item->setData(entry.start, Qt::UserRole);
        items.append(item);
    }
    // If the combo box's model is not a QStandardItemModel, the items are never handed over, so
    // they are deleted here and the selector stays empty.
    if (auto* model = qobject_cast<QStandardItemModel*>(cycle_->model()))
        model->invisibleRootItem()->appendRows(items);
    else
        qDeleteAll(items);
    cycle_->setCurrentIndex(std::max(cycle_->findText(before), 0));

    // Curves of this data set follow their series; a series that is gone
    // takes its curve with it.
    const auto slotsBefore = workspace_.plotSlots;
    for (int k : rebaseSeries(workspace_,
                              workspace_.fileSlots[static_cast<std::size_t>(slot)].table, entries))
        removePlot(k, slotsBefore[static_cast<std::size_t>(k)].plot);
}

// planSelectorRefresh decides what to clear, fill and enable. Filling happens only when a data set
// is current. Add plot also needs a free plot slot, and the X selector is enabled only while there
// are no curves and it has items.
void MainWindow::Refresh_selectors() {
    const int slot = workspace_.current();
    const DataSet* dataSet = workspace_.dataSet(slot);
    const SelectorRefresh r = planSelectorRefresh(graphState_, dataSet, workspace_.plotCount);
    if (r.clearX) xAxis_->clear();
    if (r.clearY1) y1Axis_->clear();
    if (r.clearY2) y2Axis_->clear();
    if (r.clearSeries) cycle_->clear();
    if (dataSet) {
        if (r.fillX) fillXSelector(*dataSet, r.selectX);
        if (r.fillY) fillYSelectors(*dataSet);
        if (r.fillSeries) fillSeriesSelector(slot);
    }
    addPlot_->setEnabled(r.addPlotEnabled && workspace_.plotCount < Workspace::kPlotSlots);
    xAxis_->setEnabled(r.xEnabled && workspace_.plotCount == 0 && xAxis_->count() > 0);
    deletePoint_->setEnabled(r.deletePointEnabled);
    setCommandEnabled("MENU_EDIT_DELETE_POINT", r.deletePointEnabled);
}

// ---------------------------------------------------------------- curves

void MainWindow::openGraphWindow() {
    // The graph window reports its own closing (graphClosed) and picked points (showPlotPoint)
    // back to this window.
    graph_ = new GraphWindow(workspace_, graphState_, prompts_, this);
    connect(graph_, &GraphWindow::closed, this, &MainWindow::graphClosed);
    connect(graph_, &GraphWindow::pointPicked, this, &MainWindow::showPlotPoint);
    graph_->show();
}

// Builds a PlotSlot from the selectors and draws it. The slot is taken, and the graph state
// records its quantities, only once a curve is actually drawn.
void MainWindow::Add_plot() {
    const int current = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(current);
    if (!dataSet) return;
    if (dataSet->table.rowCount() == 0) {
        prompts_.message(QString(), QStringLiteral("There are no data to drawing"));
        return;
    }
    // -1 means every plot slot is taken.
    const int k = workspace_.firstFreePlotSlot();
    if (k < 0) return;
    if (!graph_) openGraphWindow();
    graph_->setCurveControlsEnabled(true);

    PlotSlot slot;
    slot.table = workspace_.fileSlots[static_cast<std::size_t>(current)].table;
    slot.xQuantity = xAxis_->currentData().toInt();
    slot.yAxis = setY2_->isChecked() ? 2 : 1;
    QComboBox* yBox = slot.yAxis == 2 ? y2Axis_ : y1Axis_;
    slot.yQuantity = yBox->currentData().toInt();
    slot.seriesStart = cycle_->currentData().toInt();
    slot.seriesLabel = cycle_->currentText().toStdString();
    // A quantity code of 0 or an empty series selector leaves nothing to draw. The graph window
    // may already have been opened at this point.
    if (slot.xQuantity == 0 || slot.yQuantity == 0 || cycle_->count() == 0) return;

    // The axes are claimed only by a curve that is drawn.
    slot.plot = graph_->Draw_plot(*dataSet, slot, k);
    // A curve id of 0 means nothing was drawn: the graph is only replotted, and the slot stays
    // free.
    if (slot.plot == 0) {
        graph_->plot().replot();
        return;
    }
    workspace_.takePlotSlot(k, slot);
    graphState_.plotAdded(slot.xQuantity, slot.yAxis, slot.yQuantity);

    PlotView& plot = graph_->plot();
    const std::string xName = toCp1252(xAxis_->currentText());
    const std::string yName = toCp1252(yBox->currentText());
    // graphState_ decides each axis title from the selector's name.
    plot.setAxisTitle(GraphAxis::X, fromCp1252(graphState_.axisTitle(GraphAxis::X, xName)));
    plot.setAxisTitle(titleAxisOf(slot.yAxis),
                      fromCp1252(graphState_.axisTitle(titleAxisOf(slot.yAxis), yName)));
    // Once a curve exists the X quantity is fixed; Redraw_data_set_plots enables the selector
    // again only when no curves remain.
    xAxis_->setEnabled(false);

    const QString legend = fromCp1252(plotLegend(yName, slot.seriesLabel, slot.yAxis));
    auto* item = new QListWidgetItem(legend);
    // The list item keeps its plot-slot index; removePlot and Delete_plot find the curve through
    // it.
    item->setData(Qt::UserRole, k);
    plotList_->addItem(item);
    plot.setCurveLegend(slot.plot, legend);

    if (workspace_.plotCount >= Workspace::kPlotSlots) addPlot_->setEnabled(false);
    deletePlot_->setEnabled(true);
    // Both cursors snap to data points, so a pick lands on a real point of a curve.
    plot.setCursorMode(1, PlotView::CursorMode::SnapToPoint);
    plot.setCursorMode(2, PlotView::CursorMode::SnapToPoint);
    plot.setCursorVisible(1, true);
    plot.setCursorVisible(2, true);
    graph_->Rescale_graph(true, true);
}

// A curve id of 0 means there is no curve to remove from the graph. Only the first list entry with
// this slot index is removed, and then the slot is freed.
void MainWindow::removePlot(int plotSlot, int curve) {
    if (graph_ && curve) graph_->plot().removeCurve(curve);
    for (int i = 0; i < plotList_->count(); ++i) {
        if (plotList_->item(i)->data(Qt::UserRole).toInt() == plotSlot) {
            delete plotList_->takeItem(i);
            break;
        }
    }
    workspace_.freePlotSlot(plotSlot);
}

void MainWindow::Delete_plot() {
    if (QListWidgetItem* item = plotList_->currentItem()) {
        const int k = item->data(Qt::UserRole).toInt();
        // Indices outside the slot range are ignored, but the refresh below still runs.
        if (k >= 0 && k < Workspace::kPlotSlots)
            removePlot(k, workspace_.plotSlots[static_cast<std::size_t>(k)].plot);
    }
    Refresh_selectors();
    Redraw_data_set_plots();
    // With the last curve gone, the graph settings are reset and Switch_data runs for the current
    // data set.
    if (plotList_->count() == 0) {
        // The graph starts afresh: no title overrides, no stored settings.
        graphState_.settings = GraphSettings{};
        Switch_data();
    }
}

// Redraws only the curves that belong to the current data set's table; table 0 (no data set) skips
// them all. A curve that can no longer be drawn is removed along with its slot.
void MainWindow::Redraw_data_set_plots() {
    if (!graph_) return;
    PlotView& plot = graph_->plot();
    const int current = workspace_.current();
    const DataSet* dataSet = workspace_.dataSet(current);
    const int table = dataSet ? workspace_.fileSlots[static_cast<std::size_t>(current)].table : 0;
    for (int k = 0; k < Workspace::kPlotSlots; ++k) {
        const PlotSlot& slot = workspace_.plotSlots[static_cast<std::size_t>(k)];
        if (slot.isFree() || table == 0 || slot.table != table) continue;
        if (!graph_->redrawPlot(*dataSet, slot)) removePlot(k, slot.plot);
    }

    if (plotList_->count() == 0) {
        deletePlot_->setEnabled(false);
        graph_->resetReadouts();
        graph_->setCurveControlsEnabled(false);
        // Without curves the axes return to their default view.
        for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
            plot.setLogarithmic(a, false);
            plot.setAutoscale(a, true);
        }
    }
    // Axes no longer used by any curve lose their titles.
    const ReleasedAxes released = releaseEmptyAxes(graphState_, workspace_);
    if (released.x) plot.setAxisTitle(GraphAxis::X, QString());
    if (released.y1) plot.setAxisTitle(GraphAxis::Y1, QString());
    if (released.y2) plot.setAxisTitle(GraphAxis::Y2, QString());
    // The X selector comes back only when no X quantity is fixed, no curve exists and it has
    // items.
    xAxis_->setEnabled(graphState_.graphX == 0 && workspace_.plotCount == 0 && xAxis_->count() > 0);
    addPlot_->setEnabled(canAddPlot(graphState_, dataSet, workspace_.plotCount));
    plot.replot();
}

void MainWindow::graphClosed() {
    // The window forgot its curves and freed the plot slots; it goes away
    // with the next turn of the event loop, and the next curve opens a new one.
    graph_ = nullptr;
    plotList_->clear();
    deletePlot_->setEnabled(false);
    // Nothing fixes the X quantity now: the selectors offer the current
    // data set's quantities again.
    Refresh_selectors();
    // Brings the Y-axis choice back in line now that no graph is shown.
    Switch_Y_axis(nullptr);
}

// Called when a point is picked on the graph. It selects the data set that owns the curve and then
// the table row of that point; a slot index out of range or a data set that cannot be selected
// ends it.
void MainWindow::showPlotPoint(int plotSlot, int index) {
    if (plotSlot < 0 || plotSlot >= Workspace::kPlotSlots) return;
    const PlotSlot slot = workspace_.plotSlots[static_cast<std::size_t>(plotSlot)];
    const int dataSlot = workspace_.slotOfTable(slot.table);
    if (dataSlot < 0 || !workspace_.selectSlot(dataSlot)) return;
    {
        // The blocker stops the list from triggering its own handler, so Switch_data runs once,
        // from the next line.
        const QSignalBlocker block(switchData_);
        switchData_->setCurrentRow(workspace_.selectedEntry());
    }
    Switch_data();
    QTableView* view = views_[static_cast<std::size_t>(dataSlot)];
    // Example: seriesStart 100 and index 3 give view row 103.
    const int row = slot.seriesStart + index;  // 0-based: the table's row seriesStart + index + 1
    // The row is checked against the model, since the series may have changed since the curve was
    // drawn.
    if (!view || row < 0 || row >= view->model()->rowCount()) return;
    view->selectRow(row);
    view->setFocus();
}

}  // namespace quellon::gui
