// The graph window driven from the main window: adding and deleting curves,
// carrying the X quantity over, cursors, zoom, settings, pictures.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../common/close.h"
#include "graph_test_data.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/view/graph_settings_dialog.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using namespace quellon::test;
using Shown = ScriptedPrompts::Shown;

namespace {

// Looks up a child of `parent` by object name, searching all descendants; the result is null when
// no child has that name or the child is not a `T`, so callers that dereference it depend on the
// widget existing.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Collects the item texts in list order, so a whole plot list can be compared against one expected
// QStringList.
QStringList listLabels(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Widens each float exactly to double, so expected X values such as 10 compare equal to the
// doubles `curveX` returns.
std::vector<double> widened(std::initializer_list<float> values) {
    return {values.begin(), values.end()};
}

// Column `column` of rows first..last of a data set, as the graph holds it.
std::vector<double> stored(const DataSet& data, int column, int first, int last) {
    // Reads through the table instead of recomputing the formula, so expected Y values carry the
    // same float rounding as the stored cells (for example, -0.5f + 0.01f*4 is not exactly -0.46).
    std::vector<double> out;
    for (int r = first; r <= last; ++r) out.push_back(data.table.valueAt(r, column));
    return out;
}

}  // namespace

// QtTest runs `init` before and `cleanup` after every private slot, so each test starts with a
// fresh main window and an empty prompt script.
class GraphWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The prompts object is created first because MainWindow is given a raw pointer to it.
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
    }
    void cleanup() {
        // The window is destroyed before the prompts it points to, so no prompt can be reached
        // through a dangling pointer while the window tears down.
        window_.reset();
        prompts_.reset();
    }

    void addsCurvesWithLegendColourAndMarker() {
        // Five rows with cycles 1,1,2,2,2: series "C: 2" is rows 3 to 5.
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 2, 2, 2}));
        // The axis titles checked below show that these codes select time[s] for X and Uwe[V] for
        // Y1.
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();
        QVERIFY(graph && graph->isVisible());
        QCOMPARE(graph->objectName(), QString("GRAPH"));
        PlotView& plot = graph->plot();
        QCOMPARE(plot.curves().size(), 1);
        const int first = plot.curves()[0];
        // The time column is 10*(r-1), so rows 1 to 5 give 0, 10, 20, 30 and 40.
        QCOMPARE(plot.curveX(first), widened({0, 10, 20, 30, 40}));
        const DataSet& data = *window_->workspace().dataSet(0);
        QCOMPARE(plot.curveY(first), stored(data, 4, 1, 5));

        // A single series of a time quantity starts at 0; "ALL" starts at the recorded time.
        addPlot(101, 2, 102, "C: 2");
        const int second = plot.curves()[1];
        QCOMPARE(plot.curveX(second), widened({0, 10, 20}));
        // Column 3 is I[A]; only the series rows 3 to 5 are plotted.
        QCOMPARE(plot.curveY(second), stored(data, 3, 3, 5));

        auto* list = find<QListWidget>(*window_, "PLOT_LIST");
        // Each label is built as "<column label> <series>-><axis>".
        QCOMPARE(listLabels(*list), (QStringList{"Uwe[V] ALL->Y1", "I[A] C: 2->Y2"}));
        // The second row carries 1, the same index as the plotSlots[1] entry checked below.
        QCOMPARE(list->item(1)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(plot.curveLegend(second), QString("I[A] C: 2->Y2"));

        // Styles follow the order in which curves are added: the first is a red disc and the
        // second a green cross.
        const CurveStyle s1 = plot.curveStyle(first), s2 = plot.curveStyle(second);
        QCOMPARE(s1.color, QColor(255, 0, 0));
        QCOMPARE(s1.marker, Marker::Disc);
        QCOMPARE(s2.color, QColor(0, 255, 0));
        QCOMPARE(s2.marker, Marker::Cross);
        QCOMPARE(plot.curveAxis(second), GraphAxis::Y2);

        QCOMPARE(plot.axisTitle(GraphAxis::X), QString("time[s]"));
        QCOMPARE(plot.axisTitle(GraphAxis::Y1), QString("Uwe[V]"));
        QCOMPARE(plot.axisTitle(GraphAxis::Y2), QString("I[A]"));
        const Workspace& ws = window_->workspace();
        QCOMPARE(ws.plotCount, 2);
        QCOMPARE(ws.plotSlots[1].seriesStart, 2);
        QCOMPARE(ws.plotSlots[1].plot, second);
        // The graph state records the quantity codes in use, and X_AXIS is locked so that later
        // curves share the same X.
        QCOMPARE(window_->graphState().graphX, 101);
        QCOMPARE(window_->graphState().graphY2, 102);
        QVERIFY(!find<QComboBox>(*window_, "X_AXIS")->isEnabled());
        QVERIFY(find<QPushButton>(*window_, "DELETE_PLOT")->isEnabled());
        for (const char* name : {"Y1_ZOOM", "Y2_ZOOM", "PRINT_PLOT", "SAVE_PLOT"})
            QVERIFY2(find<QWidget>(*graph, name)->isEnabled(), name);

        // Rescaled: X [0, 40] widened by a tenth and rounded outwards.
        const AxisRange x = plot.range(GraphAxis::X);
        // The X data span 0 to 40; a tenth of the span is 4, so the axis becomes [-4, 44].
        QUELLON_VERIFY_CLOSE(x.lo, -4, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(x.hi, 44, 1e-6, 1.0);
        // After the rescale the X axis keeps fixed bounds rather than autoscaling.
        QVERIFY(!plot.isAutoscale(GraphAxis::X));
        // The data cursors stand on points.
        QVERIFY(plot.cursorVisible(1) && plot.cursorCurve(1) == first);
    }

    void curvesThatCannotBeDrawnTakeNothing() {
        // IMP99 data set with four Value columns and three default rows, defining no cycle column.
        auto imp = std::make_unique<DataSet>();
        imp->family = FILE_IMP99;
        imp->path = "/data/imp.txi";
        for (const char* label : {"Index", "Frequency [Hz]", "ReZx [OhmCm2]", "-ImZx [OhmCm2]"})
            imp->table.addColumn(label, CellType::Value);
        imp->table.appendRows(3);
        window_->openDataSet(std::move(imp));
        // Because the request fails, the graph state, list and X selector are left exactly as they
        // were.
        addPlot(172, 1, 173, "C: 0");  // a file without series draws only "ALL"
        QCOMPARE(window_->workspace().plotCount, 0);
        QCOMPARE(find<QListWidget>(*window_, "PLOT_LIST")->count(), 0);
        QCOMPARE(window_->graphState().graphX, 0);
        QVERIFY(find<QComboBox>(*window_, "X_AXIS")->isEnabled());
        QVERIFY(window_->graphWindow()->plot().curves().isEmpty());

        addPlot(172, 1, 173, "ALL");
        QCOMPARE(window_->workspace().plotCount, 1);

        // An empty VantorCorr set; Add plot is pressed directly with the current selections and is
        // refused with a message that has an empty title.
        window_->openDataSet(vantorCorrSet("/data/empty.txt", {}));
        find<QPushButton>(*window_, "ADD_PLOT")->click();
        QCOMPARE(prompts_->messages, (std::vector<Shown>{{"", "There are no data to drawing"}}));
        // The refused add leaves the earlier IMP99 curve as the only plot.
        QCOMPARE(window_->workspace().plotCount, 1);
    }

    void deletingCurvesReleasesTheirAxes() {
        // Two Y1 curves and one Y2 curve share X; the labels below show that code 104 is Uce[V].
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 2}));
        addPlot(101, 1, 103, "ALL");
        addPlot(101, 2, 102, "ALL");
        addPlot(101, 1, 104, "C: 1");
        PlotView& plot = window_->graphWindow()->plot();
        auto* list = find<QListWidget>(*window_, "PLOT_LIST");

        // The only Y2 curve goes: Y2 is free, Y1 and X stay.
        list->setCurrentRow(1);
        // Row 1 is the Y2 curve; once it is deleted, the Y1 curves move up in the list.
        find<QPushButton>(*window_, "DELETE_PLOT")->click();
        QCOMPARE(listLabels(*list), (QStringList{"Uwe[V] ALL->Y1", "Uce[V] C: 1->Y1"}));
        QCOMPARE(plot.curves().size(), 2);
        QVERIFY(!plot.hasCurvesOn(GraphAxis::Y2));
        QCOMPARE(plot.axisTitle(GraphAxis::Y2), QString());
        QVERIFY(plot.tickLabels(GraphAxis::Y2).isEmpty());  // an empty axis shows no scale
        QVERIFY(!plot.tickLabels(GraphAxis::Y1).isEmpty());
        QCOMPARE(window_->graphState().graphY2, 0);
        QCOMPARE(window_->graphState().graphX, 101);
        QVERIFY(!find<QComboBox>(*window_, "X_AXIS")->isEnabled());
        // The slot of a deleted curve is freed in place; later slots are not shifted down.
        QVERIFY(window_->workspace().plotSlots[1].isFree());

        // The last curves go: the graph starts afresh, title overrides included.
        GraphState& state = const_cast<GraphState&>(window_->graphState());
        state.settings.x.titleOn = true;
        // Row 0 is deleted twice, because after the first deletion the remaining curve moves to
        // row 0.
        list->setCurrentRow(0);
        find<QPushButton>(*window_, "DELETE_PLOT")->click();
        list->setCurrentRow(0);
        find<QPushButton>(*window_, "DELETE_PLOT")->click();
        QCOMPARE(list->count(), 0);
        QCOMPARE(window_->workspace().plotCount, 0);
        QCOMPARE(window_->graphState().graphX, 0);
        QVERIFY(!window_->graphState().settings.x.titleOn);
        QCOMPARE(plot.axisTitle(GraphAxis::X), QString());
        // No empty legend box; Y1 back to the range of an empty graph.
        QVERIFY(!plot.legendShown());
        // {0, 10} is the range the graph returns to when it holds no curves.
        QCOMPARE(plot.range(GraphAxis::Y1), (AxisRange{0, 10}));
        QVERIFY(!find<QPushButton>(*window_, "DELETE_PLOT")->isEnabled());
        QVERIFY(find<QComboBox>(*window_, "X_AXIS")->isEnabled());
        QVERIFY(find<QPushButton>(*window_, "ADD_PLOT")->isEnabled());
        QVERIFY(!find<QWidget>(*window_->graphWindow(), "SAVE_PLOT")->isEnabled());
    }

    void xQuantityCarriesOverToOtherFamilies() {
        // With the X quantity fixed by the first curve, opening other families tests how that X is
        // matched.
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 2}));
        addPlot(101, 1, 103, "ALL");
        auto* xAxis = find<QComboBox>(*window_, "X_AXIS");
        auto* addPlotButton = find<QPushButton>(*window_, "ADD_PLOT");

        // POL99 has a time of its own: it takes the graph's X.
        window_->openDataSet(polSet("/data/pol.txp", 3));
        // Opening the POL set makes it current, and its own time code replaces the graph's X in
        // both the selector and the state.
        QCOMPARE(xAxis->currentData().toInt(), 191);
        QCOMPARE(window_->graphState().graphX, 191);
        QVERIFY(addPlotButton->isEnabled());
        QVERIFY(!xAxis->isEnabled());
        // Passing x = 0 keeps the carried X selection, because the X selector is locked.
        addPlot(0, 1, 193, "ALL");
        QCOMPARE(window_->workspace().plotCount, 2);
        QCOMPARE(window_->workspace().plotSlots[1].xQuantity, 191);
        // POL points are one minute apart, so X runs 0, 60, 120 seconds from the first point.
        QCOMPARE(window_->graphWindow()->plot().curveX(window_->workspace().plotSlots[1].plot),
                 (std::vector<double>{0, 60, 120}));

        // KELMOD has no time: nothing can be added.
        window_->openDataSet(kelmodSet("/data/kelmod.txt"));
        // No X matching the graph can be found for KELMOD, so Add plot is disabled.
        QVERIFY(!addPlotButton->isEnabled());

        // Back to the first file: its own time again.
        find<QListWidget>(*window_, "SWITCH_DATA")->setCurrentRow(0);
        // Selecting the first data set restores its own time code.
        QCOMPARE(xAxis->currentData().toInt(), 101);
        QVERIFY(addPlotButton->isEnabled());
    }

    void fourteenCurvesFillTheGraph() {
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 2}));
        // Curves alternate between cycle 1 on Y1 and cycle 2 on Y2 until all Workspace::kPlotSlots
        // slots (14 here) are filled.
        for (int i = 0; i < Workspace::kPlotSlots; ++i) addPlot(101, 1 + i % 2, 102, "ALL");
        QCOMPARE(window_->workspace().plotCount, 14);
        QVERIFY(!find<QPushButton>(*window_, "ADD_PLOT")->isEnabled());
        const PlotView& plot = window_->graphWindow()->plot();
        // Colours are assigned by slot: slot 13 is grey and slot 6 is light grey.
        QCOMPARE(plot.curveStyle(window_->workspace().plotSlots[13].plot).color,
                 QColor(128, 128, 128));
        QCOMPARE(plot.curveStyle(window_->workspace().plotSlots[6].plot).color,
                 QColor(192, 192, 192));
    }

    void cursorsReadOutAndShowTheirPoint() {
        // a.txt series "C: 2" is rows 3 to 5: X 0, 10, 20 and Uwe -0.47, -0.46, -0.45.
        window_->openDataSet(vantorCorrSet("/data/a.txt", {1, 1, 2, 2, 2}));
        window_->openDataSet(vantorCorrSet("/data/b.txt", {1, 1}));
        find<QListWidget>(*window_, "SWITCH_DATA")->setCurrentRow(0);
        addPlot(101, 1, 103, "C: 2");
        // Switching to b.txt makes data set 1 current, so the check below shows that the cursor
        // moves the selection back to a.txt.
        find<QListWidget>(*window_, "SWITCH_DATA")->setCurrentRow(1);
        GraphWindow* graph = window_->graphWindow();
        PlotView& plot = graph->plot();
        const int curve = plot.curves()[0];
        plot.setCursorPoint(1, curve, 0);
        plot.setCursorPoint(2, curve, 2);
        plot.setActiveCursor(2);
        // The cursors are moved by code, so the readouts are refreshed explicitly.
        graph->Check_cursors();

        auto text = [&](const char* name) { return find<QLineEdit>(*graph, name)->text(); };
        QCOMPARE(text("X1_VALUE"), QString("0"));
        // Cursor 2 on point 2 reads X 20 and Y -0.45; X21 is 20 - 0 and Y21 is -0.45 - (-0.47) =
        // 0.02.
        QCOMPARE(text("X2_VALUE"), QString("20"));
        QCOMPARE(text("Y2_VALUE"), QString("-0.45"));
        QCOMPARE(text("X21_VALUE"), QString("20"));
        // A tolerance is used because float differences are not exactly 0.02.
        QVERIFY(std::fabs(text("Y21_VALUE").toDouble() - 0.02) < 1e-6);
        // The active cursor's point is shown in its data set's table: row 2 + 2 + 1.
        QCOMPARE(window_->workspace().current(), 0);
        QTableView* table = window_->tableView(0);
        // Model index 4 (zero-based) is table row 5, the third point of series "C: 2".
        QCOMPARE(table->selectionModel()->selectedRows(),
                 (QModelIndexList{table->model()->index(4, 0)}));

        // Cursors on curves of different axes: no differences.
        addPlot(101, 2, 102, "ALL");
        plot.setCursorPoint(2, plot.curves()[1], 1);
        graph->Check_cursors();
        QCOMPARE(text("X2_VALUE"), QString("10"));
        QCOMPARE(text("X21_VALUE"), QString("0"));
        QCOMPARE(text("Y21_VALUE"), QString("0"));

        // A cursor on no curve: all six readouts are 0.
        plot.setCursorMode(2, PlotView::CursorMode::Free);
        graph->Check_cursors();
        for (const char* name :
             {"X1_VALUE", "Y1_VALUE", "X2_VALUE", "Y2_VALUE", "X21_VALUE", "Y21_VALUE"})
            QCOMPARE(text(name), QString("0"));
    }

    void zoomInOutAndDefaultView() {
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();
        PlotView& plot = graph->plot();
        auto* zoomPlus = find<QPushButton>(*graph, "ZOOM_PLUS");
        // Zoom + and zoom cursors 3 and 4 stay off until an axis is chosen for zooming.
        QVERIFY(!zoomPlus->isEnabled() && !plot.cursorVisible(3));
        find<QCheckBox>(*graph, "Y1_ZOOM")->click();
        QVERIFY(zoomPlus->isEnabled() && plot.cursorVisible(3) && plot.cursorVisible(4));

        plot.setCursorPosition(3, 10, -0.48);
        plot.setCursorPosition(4, 30, -0.46);
        // Zoom + makes the cursors' rectangle the view: X [10, 30] and Y1 [-0.48, -0.46].
        zoomPlus->click();
        QCOMPARE(plot.range(GraphAxis::X), (AxisRange{10, 30}));
        QUELLON_VERIFY_CLOSE(plot.range(GraphAxis::Y1).lo, -0.48, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(plot.range(GraphAxis::Y1).hi, -0.46, 1e-6, 1.0);

        // Cursors at one X: zooming either way leaves the view as it is.
        plot.setCursorPosition(3, 10, -0.48);
        plot.setCursorPosition(4, 10, -0.46);
        // A rectangle of zero width is refused by both buttons.
        zoomPlus->click();
        find<QPushButton>(*graph, "ZOOM_MINUS")->click();
        QCOMPARE(plot.range(GraphAxis::X), (AxisRange{10, 30}));

        // Out: the view [10, 30] takes the place of [15, 20].
        plot.setCursorPosition(3, 15, -0.475);
        plot.setCursorPosition(4, 20, -0.47);
        // The scale is 20/5 = 4; the new lo is 10 - (15-10)*4 = -10 and the new hi is 30 +
        // (30-20)*4 = 70.
        find<QPushButton>(*graph, "ZOOM_MINUS")->click();
        const AxisRange x = plot.range(GraphAxis::X);
        QUELLON_VERIFY_CLOSE(x.lo, -10, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(x.hi, 70, 1e-6, 1.0);

        // Default view after a logarithmic setting: linear again, rescaled.
        plot.setLogarithmic(GraphAxis::X, true);
        // Default view clears the logarithmic setting and repeats the same rescale as adding,
        // giving [-4, 44].
        find<QPushButton>(*graph, "DEFAULT_VIEW")->click();
        QVERIFY(!plot.isLogarithmic(GraphAxis::X));
        QUELLON_VERIFY_CLOSE(plot.range(GraphAxis::X).lo, -4, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(plot.range(GraphAxis::X).hi, 44, 1e-6, 1.0);

        find<QCheckBox>(*graph, "Y1_ZOOM")->click();
        // Unchecking Y1_ZOOM hides both zoom cursors again and disables Zoom +.
        QVERIFY(!zoomPlus->isEnabled() && !plot.cursorVisible(3));
    }

    // After Zoom + the zoom cursors stand inside the new view, not on its
    // frame: Zoom - and another Zoom + work from there.
    void zoomCursorsMoveInsideTheZoomedView() {
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();
        PlotView& plot = graph->plot();
        find<QCheckBox>(*graph, "Y1_ZOOM")->click();
        auto* zoomPlus = find<QPushButton>(*graph, "ZOOM_PLUS");
        auto* zoomMinus = find<QPushButton>(*graph, "ZOOM_MINUS");
        // True when both zoom cursors lie at least a tenth of each axis span inside the view; for
        // X [10, 30] they must lie within [12, 28].
        auto strictlyInside = [&plot]() {
            const AxisRange x = plot.range(GraphAxis::X), y = plot.range(GraphAxis::Y1);
            const double mx = 0.1 * (x.hi - x.lo), my = 0.1 * (y.hi - y.lo);
            for (int c : {3, 4}) {
                const QPointF p = plot.cursorPosition(c);
                if (p.x() < x.lo + mx || p.x() > x.hi - mx || p.y() < y.lo + my ||
                    p.y() > y.hi - my)
                    return false;
            }
            return true;
        };

        plot.setCursorPosition(3, 10, -0.48);
        plot.setCursorPosition(4, 30, -0.46);
        zoomPlus->click();
        QCOMPARE(plot.range(GraphAxis::X), (AxisRange{10, 30}));
        QVERIFY(strictlyInside());

        // Zoom - from there widens the view around the cursors' rectangle.
        zoomMinus->click();
        const AxisRange out = plot.range(GraphAxis::X);
        // On failure, the message prints the actual bounds.
        QVERIFY2(out.lo < 10 && out.hi > 30, qPrintable(QString("%1 %2").arg(out.lo).arg(out.hi)));

        // And Zoom + again narrows it to the cursors, which move inside once more.
        const double x3 = plot.cursorPosition(3).x(), x4 = plot.cursorPosition(4).x();
        zoomPlus->click();
        const AxisRange in = plot.range(GraphAxis::X);
        // The new view spans exactly the former cursor Xs.
        QUELLON_VERIFY_CLOSE(in.lo, std::min(x3, x4), 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(in.hi, std::max(x3, x4), 1e-6, 1.0);
        QVERIFY(strictlyInside());
    }

    void settingsDialogRefusesBadRanges_data() {
        // Each row gives an axis prefix, a log flag, the min and max texts, and the expected
        // error. Log rows use a bound of 0 or below; order rows use max <= min, so equal values
        // are refused too.
        QTest::addColumn<QString>("axis");  // X, Y1, Y2
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("message");
        QTest::newRow("X log min") << "X" << true << "0"
                                   << "10"
                                   << "Xmin value must be greater than 0.";
        QTest::newRow("X log max") << "X" << true << "1"
                                   << "-1"
                                   << "Xmax value must be greater than 0.";
        QTest::newRow("X order") << "X" << false << "5"
                                 << "2"
                                 << "Xmax value must be greater than Xmin value.";
        QTest::newRow("Y1 log min") << "Y1" << true << "-1"
                                    << "2"
                                    << "Y1min value must be greater than 0.";
        QTest::newRow("Y1 log max") << "Y1" << true << "1"
                                    << "0"
                                    << "Y1max value must be greater than 0.";
        QTest::newRow("Y1 order") << "Y1" << false << "3"
                                  << "3"
                                  << "Y1max value must be greater than Y1min value.";
        QTest::newRow("Y2 log min") << "Y2" << true << "0"
                                    << "1"
                                    << "Y2min value must be greater than 0.";
        QTest::newRow("Y2 log max") << "Y2" << true << "2"
                                    << "0"
                                    << "Y2max value must be greater than 0.";
        QTest::newRow("Y2 order") << "Y2" << false << "1"
                                  << "0.5"
                                  << "Y2max value must be greater than Y2min value.";
    }

    void settingsDialogRefusesBadRanges() {
        QFETCH(QString, axis);
        QFETCH(bool, log);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, message);
        // Three rows and one curve, so the dialog has a graph to edit.
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();
        find<QPushButton>(*graph, "GRAPH_SETTINGS")->click();
        auto* dialog = find<GraphSettingsDialog>(*graph, "GRAPH_SET");
        QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QString("Graph settings"));

        // Widget names are built from the prefix, for example "Y1" gives Y1_LOG, SET_RANGE_Y1,
        // Y1MIN_VALUE and Y1MAX_VALUE.
        const QByteArray a = axis.toLatin1();
        find<QCheckBox>(*dialog, a + "_LOG")->setChecked(log);
        find<QCheckBox>(*dialog, "SET_RANGE_" + a)->setChecked(true);
        find<QLineEdit>(*dialog, a + "MIN_VALUE")->setText(min);
        find<QLineEdit>(*dialog, a + "MAX_VALUE")->setText(max);
        // This snapshot proves that the refused OK applied nothing to the plot.
        const GraphSettings before = graph->plot().settings();
        find<QPushButton>(*dialog, "OK")->click();
        QCOMPARE(prompts_->messages, (std::vector<Shown>{{"Error!", message}}));
        QVERIFY(dialog->isVisible());  // the entries stay for correcting
        QCOMPARE(graph->plot().settings(), before);
    }

    void settingsDialogAppliesAndKeepsTitles() {
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();
        find<QPushButton>(*graph, "GRAPH_SETTINGS")->click();
        auto* dialog = find<GraphSettingsDialog>(*graph, "GRAPH_SET");

        // Switching to logarithmic offers the logarithmic pair of the range.
        auto* y1Min = find<QLineEdit>(*dialog, "Y1MIN_VALUE");
        // The Y1 min field starts at the plot's current Y1 lower bound.
        QCOMPARE(y1Min->text().toDouble(), graph->plot().range(GraphAxis::Y1).lo);
        find<QCheckBox>(*dialog, "Y1_LOG")->click();
        // Turning log on replaces the min with 1e-12; turning it off again puts back a value other
        // than 1e-12.
        QCOMPARE(y1Min->text(), QString("1e-12"));
        find<QCheckBox>(*dialog, "Y1_LOG")->click();
        QVERIFY(y1Min->text() != QString("1e-12"));

        // Toggles enable their fields.
        auto* minorGrid = find<QCheckBox>(*dialog, "Y2_MINOR_GRID");
        find<QCheckBox>(*dialog, "Y2_GRID")->setChecked(false);
        // Show_grid is called directly after setChecked so the minor-grid field matches the
        // unchecked grid before click turns it back on.
        dialog->Show_grid();
        QVERIFY(!minorGrid->isEnabled());
        find<QCheckBox>(*dialog, "Y2_GRID")->click();
        QVERIFY(minorGrid->isEnabled());
        QVERIFY(!find<QLineEdit>(*dialog, "LABEL_Y1")->isEnabled());
        find<QCheckBox>(*dialog, "SET_LABEL_Y1")->click();
        QVERIFY(find<QLineEdit>(*dialog, "LABEL_Y1")->isEnabled());

        find<QLineEdit>(*dialog, "LABEL_Y1")->setText("Potential");
        // A log X range from 1 to 100 passes all the range checks, so OK closes the dialog without
        // a message.
        find<QCheckBox>(*dialog, "X_LOG")->click();
        find<QCheckBox>(*dialog, "SET_RANGE_X")->setChecked(true);
        find<QLineEdit>(*dialog, "XMIN_VALUE")->setText("1");
        find<QLineEdit>(*dialog, "XMAX_VALUE")->setText("100");
        find<QPushButton>(*dialog, "OK")->click();
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        QVERIFY(!dialog->isVisible());
        PlotView& plot = graph->plot();
        QCOMPARE(plot.axisTitle(GraphAxis::Y1), QString("Potential"));
        QVERIFY(plot.isLogarithmic(GraphAxis::X));
        QCOMPARE(plot.range(GraphAxis::X), (AxisRange{1, 100}));
        // Y2_GRID ends checked after the click above, so the grid is applied.
        QVERIFY(plot.grid(GraphAxis::Y2));

        // A new curve on Y1 keeps the title override; adding rescales to linear.
        addPlot(101, 1, 104, "ALL");
        QCOMPARE(plot.axisTitle(GraphAxis::Y1), QString("Potential"));
        QVERIFY(!plot.isLogarithmic(GraphAxis::X));

        // Without a graph there is nothing to set.
        GraphSettings record;
        // With a null graph, the call returns false after showing "No graph.".
        QVERIFY(!GraphSettingsDialog::graph_settings(
            nullptr, record, GraphSettingsDialog::Target::Fitting, *prompts_, graph));
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error!", "No graph."}));
    }

    void closingTheWindowForgetsTheCurves() {
        window_->openDataSet(vantorCorrSet("/data/run.txt", {1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        // The title override is set before closing to show that the settings survive the window.
        const_cast<GraphState&>(window_->graphState()).settings.y1.titleOn = true;
        // The QPointer becomes null when the window is destroyed; QTRY_VERIFY keeps the event loop
        // running until that happens.
        QPointer<GraphWindow> graph = window_->graphWindow();
        find<QPushButton>(*graph, "CLOSE")->click();
        QTRY_VERIFY(!graph);
        QCOMPARE(window_->workspace().plotCount, 0);
        QVERIFY(window_->workspace().plotSlots[0].isFree());
        QCOMPARE(find<QListWidget>(*window_, "PLOT_LIST")->count(), 0);
        QVERIFY(!find<QPushButton>(*window_, "DELETE_PLOT")->isEnabled());
        QVERIFY(find<QComboBox>(*window_, "X_AXIS")->isEnabled());
        QVERIFY(find<QPushButton>(*window_, "ADD_PLOT")->isEnabled());
        QCOMPARE(window_->graphState().graphX, 0);
        QVERIFY(window_->graphState().settings.y1.titleOn);  // settings outlive the window

        // Adding after the close opens a new graph window holding just this curve.
        addPlot(101, 1, 103, "ALL");
        QVERIFY(window_->graphWindow() && window_->graphWindow()->plot().curves().size() == 1);
    }

    void savesAndPrintsTheWindow() {
        QTemporaryDir dir;
        // The data file name contains an extra dot; the dialog suggests "run.jpg", cut at the
        // first dot.
        const QString data = dir.filePath("run.2.txt");
        window_->openDataSet(vantorCorrSet(data.toStdString(), {1, 1, 1}));
        addPlot(101, 1, 103, "ALL");
        GraphWindow* graph = window_->graphWindow();

        // Queued answers are used in order; the empty name answers the first Save as a cancel,
        // which writes nothing.
        prompts_->files.push_back(QString());  // cancelled
        find<QPushButton>(*graph, "SAVE_PLOT")->click();
        const QString picture = dir.filePath("graph.jpg");
        prompts_->files.push_back(picture);
        find<QPushButton>(*graph, "SAVE_PLOT")->click();
        QCOMPARE(prompts_->fileDialogs.back(), (Shown{"Save graph", "JPEG picture (*.jpg)"}));
        QCOMPARE(prompts_->fileDialogStarts.back(), dir.filePath("run.jpg"));
        QImage image;
        QVERIFY(image.load(picture, "JPG"));
        // The saved picture has the pixel size of the graph window.
        QCOMPARE(image.size(), graph->size());
        QCOMPARE(prompts_->messages, std::vector<Shown>{});

        find<QPushButton>(*graph, "PRINT_PLOT")->click();
        // Printing records the window name and "(full)" instead of printing.
        QCOMPARE(prompts_->printed, std::vector<QString>{"GRAPH (full)"});
    }

  private:
    // Chooses quantities and series as the user does and presses Add plot
    // (x = 0 keeps the X selection).
    void addPlot(int x, int yAxis, int y, const QString& series) {
        // x = 0 skips the selector, which is needed once X_AXIS is locked by an earlier curve.
        if (x) QVERIFY(selectCode(find<QComboBox>(*window_, "X_AXIS"), x));
        // The radio button decides which Y selector and axis the new curve uses.
        find<QRadioButton>(*window_, yAxis == 2 ? "SET_Y2" : "SET_Y1")->click();
        QVERIFY(selectCode(find<QComboBox>(*window_, yAxis == 2 ? "Y2_AXIS" : "Y1_AXIS"), y));
        // Series are matched by their visible text, such as "ALL" or "C: 2". A failed QVERIFY
        // returns from addPlot only, so the calling test goes on and its own checks report the
        // failure.
        QVERIFY(selectLabel(find<QComboBox>(*window_, "CYCLE"), series));
        find<QPushButton>(*window_, "ADD_PLOT")->click();
    }

    // Held by pointer so init can rebuild them for each test function.
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"
