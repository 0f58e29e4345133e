// The graph window with a million-point curve: adding the curve (quantities,
// drawing, rescaling), a replot, a cursor dragged across it, and zooming.
// Runs offscreen; each of these should stay well below 0.3 s. Also the
// cyclic-charge window redrawing the series of a million-row battery record.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <clocale>
#include <cmath>
#include <memory>
#include <vector>

#include "core/data/family.h"
#include "gui/analysis/cyclic_charge_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

constexpr int kRows = 1000000;

// A polarisation sweep that goes up and back down ten times, with noise: the
// X values turn back, so the curve cannot be drawn sorted by X.
std::unique_ptr<DataSet> sweep() {
    auto d = std::make_unique<DataSet>();
    d->family = FILE_VANTORCORR;
    d->path = "/bench/sweep.txt";
    const char* labels[] = {"index",    "time[s]",       "I[A]",          "Uwe[V]",
                            "Uce[V]",   "temp[*C]",      "Uext1[V]",      "Uext2[V]",
                            "Freq[Hz]", "ReZx[Ohm*cm2]", "ImZx[Ohm*cm2]", "Cycle"};
    for (int c = 1; c <= 12; ++c)
        d->table.addColumn(labels[c - 1], c == 1 || c == 12 ? CellType::Integer : CellType::Value);
    d->table.appendRows(kRows);
    unsigned noise = 12345;
    for (int r = 1; r <= kRows; ++r) {
        const int k = (r - 1) % 100000;
        const double e = -0.8 + 1.6 * (k < 50000 ? k : 100000 - k) / 50000.0;
        noise = noise * 1103515245u + 12345u;
        const double jitter = ((noise >> 16) % 1000) / 1000.0 - 0.5;
        d->table.setInt(r, 1, r);
        d->table.setValue(r, 2, 0.1f * static_cast<float>(r));
        d->table.setValue(r, 3,
                          static_cast<float>(1e-6 * std::sinh(6.0 * (e + 0.3)) + 2e-8 * jitter));
        d->table.setValue(r, 4, static_cast<float>(e + 0.002 * jitter));
        d->table.setInt(r, 12, 1 + (r - 1) / 100000);
    }
    return d;
}

struct Fixture {
    ScriptedPrompts prompts;
    MainWindow window{&prompts};
    Fixture() {
        window.openDataSet(sweep());
        auto* x = window.findChild<QComboBox*>("X_AXIS");
        x->setCurrentIndex(x->findData(103));  // E on X: the sweep turns back
        auto* y = window.findChild<QComboBox*>("Y1_AXIS");
        y->setCurrentIndex(y->findData(102));
    }
    void add() { window.findChild<QPushButton*>("ADD_PLOT")->click(); }
    void removeAll() {
        auto* list = window.findChild<QListWidget*>("PLOT_LIST");
        while (list->count() > 0) {
            list->setCurrentRow(0);
            window.findChild<QPushButton*>("DELETE_PLOT")->click();
        }
    }
    PlotView& plot() { return window.graphWindow()->plot(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AddPlot1M(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.add();
        state.PauseTiming();
        f.removeAll();
        state.ResumeTiming();
    }
}

void BM_Replot1M(benchmark::State& state) {
    Fixture& f = fixture();
    f.add();
    for (auto _ : state) f.plot().replot();
    f.removeAll();
}

// A million points in 2,500 sweeps up and back across the whole X range:
// consecutive points lie in different pixel columns, so the column
// reduction keeps nearly all of them and the line is set pixel by pixel.
void BM_ReplotSweeps1M(benchmark::State& state) {
    PlotView view;
    view.resize(900, 600);
    std::vector<float> x(kRows), y(kRows);
    for (int i = 0; i < kRows; ++i) {
        const int k = i % 400;
        const double e = -0.8 + 1.6 * (k < 200 ? k : 400 - k) / 200.0;
        x[static_cast<std::size_t>(i)] = static_cast<float>(e);
        y[static_cast<std::size_t>(i)] = static_cast<float>(1e-6 * std::sinh(6.0 * (e + 0.3)));
    }
    CurveStyle style;
    style.marker = Marker::Disc;
    view.addCurve(std::span<const float>(x), std::span<const float>(y), GraphAxis::Y1, style);
    for (auto _ : state) view.replot();
}

void BM_DragCursor1M(benchmark::State& state) {
    Fixture& f = fixture();
    f.add();
    PlotView& plot = f.plot();
    QWidget* canvas = plot.canvas();
    const QRect area = plot.plotArea();
    plot.setActiveCursor(1);
    const QPointF start(area.left() + area.width() / 3.0, area.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, start, canvas->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    int step = 0;
    for (auto _ : state) {
        // One move of the mouse: the cursor snaps to the nearest of a million points.
        const QPointF at(start.x() + step % 200, start.y() + step % 50);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QApplication::processEvents();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, canvas->mapToGlobal(start),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    f.removeAll();
}

void BM_Zoom1M(benchmark::State& state) {
    Fixture& f = fixture();
    f.add();
    GraphWindow* graph = f.window.graphWindow();
    graph->findChild<QCheckBox*>("Y1_ZOOM")->click();
    PlotView& plot = f.plot();
    const AxisRange x = plot.range(GraphAxis::X), y = plot.range(GraphAxis::Y1);
    plot.setCursorPosition(3, x.lo + 0.3 * (x.hi - x.lo), y.lo + 0.3 * (y.hi - y.lo));
    plot.setCursorPosition(4, x.lo + 0.6 * (x.hi - x.lo), y.lo + 0.6 * (y.hi - y.lo));
    auto* plus = graph->findChild<QPushButton*>("ZOOM_PLUS");
    auto* minus = graph->findChild<QPushButton*>("ZOOM_MINUS");
    int i = 0;
    for (auto _ : state) (i++ % 2 ? minus : plus)->click();  // in, out, in, ...
    graph->findChild<QCheckBox*>("Y1_ZOOM")->click();
    f.removeAll();
}

// The cyclic-charge window on a million-row battery record (1000 cycles):
// a change of plot type recomputes the series from the rows and redraws.
std::unique_ptr<DataSet> batteryRecord() {
    auto d = std::make_unique<DataSet>();
    d->family = FILE_VANTOR0961;
    d->path = "/bench/cell.txt";
    for (int c = 1; c <= 23; ++c)
        d->table.addColumn(c == 4 ? std::string("cycle") : std::to_string(c),
                           c == 1 || c == 2   ? CellType::Text
                           : c >= 3 && c <= 6 ? CellType::Integer
                                              : CellType::Value);
    d->table.appendRows(kRows);
    for (int r = 1; r <= kRows; ++r) {
        const int k = (r - 1) % 1000;
        d->table.setInt(r, 4, 1 + (r - 1) / 1000);
        d->table.setValue(r, 10,
                          static_cast<float>(k < 500 ? 0.004 * k : 2.0 - 0.0078 * (k - 500)));
    }
    return d;
}

void BM_CyclicChargeRedraw1M(benchmark::State& state) {
    ScriptedPrompts prompts;
    GraphSettings settings;
    CyclicChargeWindow* window = CyclicChargeWindow::open(*batteryRecord(), settings, prompts);
    auto* type = window->findChild<QComboBox*>("PLOT_TYPE");
    int i = 0;
    for (auto _ : state) type->setCurrentIndex(i++ % 2 ? 0 : 4);  // charge, ratio, ...
    state.counters["points"] = window->graph().pointCount(window->seriesPlot());
    delete window;
}

BENCHMARK(BM_AddPlot1M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Replot1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotSweeps1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragCursor1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CyclicChargeRedraw1M)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
