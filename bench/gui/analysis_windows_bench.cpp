// The corrosion-parameters and coulometry windows on a 1,000,000-row curve:
// opening (columns read, cycle drawn, first evaluation) and redrawing a cycle.
// Runs offscreen; each should stay within 0.3 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <clocale>
#include <cmath>
#include <memory>

#include "core/data/family.h"
#include "gui/analysis/corrosion_params_window.h"
#include "gui/analysis/coulometry_window.h"
#include "gui/services/scripted_prompts.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

constexpr int kRows = 1000000;

// Two cycles of half a million points each: E up and back, with time, current
// and the cycle number in the VantorCorr columns.
const DataSet& curve() {
    // Built once on first use and shared by all four benchmarks, so generating the curve is never
    // timed.
    static const std::unique_ptr<DataSet> d = [] {
        auto s = std::make_unique<DataSet>();
        s->family = FILE_VANTORCORR;
        s->path = "/bench/curve.txt";
        for (int c = 1; c <= 12; ++c)
            s->table.addColumn("c" + std::to_string(c),
                               c == 1 || c == 12 ? CellType::Integer : CellType::Value);
        s->table.appendRows(kRows);
        for (int r = 1; r <= kRows; ++r) {
            // k restarts at kRows/2, so both cycles carry the same curve, with f running from 0 to
            // just under 1.
            const int k = (r - 1) % (kRows / 2);
            const double f = static_cast<double>(k) / (kRows / 2);
            // E rises from -0.6 V at f = 0 to 0.4 V at f = 0.5 and then falls back; for example, f
            // = 0.25 gives -0.1 V.
            const double e = f < 0.5 ? -0.6 + 2.0 * f : 0.4 - 2.0 * (f - 0.5);
            s->table.setInt(r, 1, r);
            s->table.setValue(r, 2, 0.01f * static_cast<float>(r));
            s->table.setValue(r, 3,
                              static_cast<float>(1e-3 * std::exp(-std::pow((e + 0.25) / 0.08, 2))));
            s->table.setValue(r, 4, static_cast<float>(e));
            // Rows 1 to 500000 are cycle 1 and the rest are cycle 2.
            s->table.setInt(r, 12, 1 + (r - 1) / (kRows / 2));
        }
        s->head.exposedArea = 1.0f;
        return s;
    }();
    return *d;
}

void BM_CorrosionParamsOpen1M(benchmark::State& state) {
    ScriptedPrompts prompts;
    for (auto _ : state) {
        // processEvents runs the work the window posted while opening, so it is inside the timing.
        // The window is destroyed at the end of each iteration.
        std::unique_ptr<CorrosionParamsWindow> w(CorrosionParamsWindow::open(curve(), prompts));
        QApplication::processEvents();
    }
}

void BM_CorrosionParamsCycle1M(benchmark::State& state) {
    ScriptedPrompts prompts;
    std::unique_ptr<CorrosionParamsWindow> w(CorrosionParamsWindow::open(curve(), prompts));
    auto* cycle = w->findChild<QComboBox*>("CYCLE");
    int i = 0;
    for (auto _ : state) {
        // ++i % 2 alternates between 1 and 0, so every iteration changes the selection. Setting
        // the same index again would emit no change and so would not redraw.
        cycle->setCurrentIndex(++i % 2);
        QApplication::processEvents();
    }
}

void BM_CoulometryOpen1M(benchmark::State& state) {
    ScriptedPrompts prompts;
    for (auto _ : state) {
        std::unique_ptr<CoulometryWindow> w(CoulometryWindow::open(curve(), prompts));
        QApplication::processEvents();
    }
}

void BM_CoulometryCycle1M(benchmark::State& state) {
    ScriptedPrompts prompts;
    std::unique_ptr<CoulometryWindow> w(CoulometryWindow::open(curve(), prompts));
    auto* cycle = w->findChild<QComboBox*>("CYCLE");
    int i = 0;
    for (auto _ : state) {
        cycle->setCurrentIndex(++i % 2);
        QApplication::processEvents();
    }
}

// Iteration counts are fixed, since each run opens or redraws a million-row window.
BENCHMARK(BM_CorrosionParamsOpen1M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CorrosionParamsCycle1M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CoulometryOpen1M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CoulometryCycle1M)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is constructed, so offscreen must be set before
    // that unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set after QApplication, so numbers formatted or parsed through the C library use a dot as
    // the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
