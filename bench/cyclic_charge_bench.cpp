// The cyclic charge of 1,000,000-row Vantor 0961 and DUNMAR records (1000
// cycles of 1000 samples): the columns read when the window opens, and the
// series computed at every redraw (range, per-cycle walk, plot type).
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/analysis/cyclic_charge.h"
#include "core/data/family.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;
constexpr int kRowsPerCycle = 1000;

// Charge rising to about +2 Ah, then falling to about -1.9 Ah in every cycle.
// DUNMAR records count the cycles in the repeat number and restart them in
// ten sequences.
DataSet record(int family) {
    DataSet d;
    d.family = family;
    const bool dunmar = family == FILE_DUNMAR;
    const int columns = dunmar ? 25 : 23;
    const int chargeColumn = dunmar ? 12 : 10;
    for (int c = 1; c <= columns; ++c) {
        CellType t = CellType::Value;
        if (!dunmar && (c == 1 || c == 2)) t = CellType::Text;
        if (dunmar && c == 2) t = CellType::Text;
        if (c >= 3 && c <= 6 && !(dunmar && c == 3)) t = CellType::Integer;
        if (dunmar && c == 1) t = CellType::Integer;
        d.table.addColumn(std::to_string(c), t);
    }
    d.table.appendRows(kRows);
    const int cyclesPerSequence = kRows / kRowsPerCycle / 10;
    for (int r = 1; r <= kRows; ++r) {
        const int k = (r - 1) % kRowsPerCycle;
        const int cycle = (r - 1) / kRowsPerCycle;
        const double q = k < kRowsPerCycle / 2 ? 4.0 * k / kRowsPerCycle
                                               : 2.0 - 3.9 * (2.0 * k / kRowsPerCycle - 1.0);
        d.table.setInt(r, 4, dunmar ? 1 + cycle % cyclesPerSequence : 1 + cycle);
        d.table.setInt(r, 5, k < kRowsPerCycle / 2 ? 1 : 2);
        d.table.setValue(r, chargeColumn, static_cast<float>(q * (1.0 - 1e-4 * cycle)));
    }
    return d;
}

const DataSet& vantor() {
    static const DataSet d = record(FILE_VANTOR0961);
    return d;
}
const DataSet& dunmar() {
    static const DataSet d = record(FILE_DUNMAR);
    return d;
}

void BM_CyclicChargeOpen(benchmark::State& state, const DataSet& (*set)()) {
    const DataSet& d = set();
    for (auto _ : state) {
        CyclicChargeData data = readCyclicCharge(d);
        benchmark::DoNotOptimize(data.charge.data());
    }
}

void BM_CyclicChargeSeries(benchmark::State& state, const DataSet& (*set)(), int sequence) {
    const CyclicChargeData data = readCyclicCharge(set());
    const int type = static_cast<int>(state.range(0));
    std::size_t points = 0;
    for (auto _ : state) {
        const CyclicChargeDraw draw = cyclicChargeDraw(data, sequence, type);
        points = draw.series.size();
        benchmark::DoNotOptimize(draw.series.value.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

BENCHMARK_CAPTURE(BM_CyclicChargeOpen, Vantor0961_1M, vantor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CyclicChargeOpen, Dunmar_1M, dunmar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CyclicChargeSeries, Vantor0961_1M, vantor, 0)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CyclicChargeSeries, Dunmar_1M_all, dunmar, 0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CyclicChargeSeries, Dunmar_1M_sequence, dunmar, 5)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
