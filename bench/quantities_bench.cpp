// Quantities over a million rows: every impedance quantity of the three
// impedance families and of the column export, and the derived currents.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/data/family.h"
#include "core/quantities/quantities.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

// A data set of the family's width whose frequency, real and imaginary
// columns (and time and current) hold a realistic spectrum.
const DataSet& spectrum(int family) {
    static DataSet sets[4];
    DataSet& d = sets[family];
    if (d.table.rowCount() > 0) return d;
    d.family = family;
    const int columns = family == FILE_VANTORCORR ? 12 : family == FILE_KELMOD ? 8 : 4;
    for (int c = 1; c <= columns; ++c)
        d.table.addColumn(std::string(1, 'c').append(std::to_string(c)), CellType::Value);
    d.table.appendRows(kRows);
    const int f = family == FILE_VANTORCORR ? 9 : family == FILE_KELMOD ? 3 : 2;
    const int R = family == FILE_VANTORCORR ? 10 : family == FILE_KELMOD ? 6 : 3;
    const int X = family == FILE_VANTORCORR ? 11 : family == FILE_KELMOD ? 7 : 4;
    for (int r = 1; r <= kRows; ++r) {
        const float freq = 1e5f / static_cast<float>(1 + r % 61);
        d.table.setValue(r, f, freq);
        d.table.setValue(r, R, 12.5f + static_cast<float>(r % 13));
        d.table.setValue(r, X, -(3.3f + static_cast<float>(r % 17)));
        if (family == FILE_VANTORCORR) {
            d.table.setValue(r, 2, 0.5f * static_cast<float>(r));
            d.table.setValue(r, 3, 1e-6f * static_cast<float>(r % 1000 - 500));
        }
    }
    return d;
}

void BM_QuantityValues1M(benchmark::State& state) {
    const int code = static_cast<int>(state.range(0));
    const int family = code >= 174 ? FILE_IMP99 : code >= 152 ? FILE_KELMOD : FILE_VANTORCORR;
    const DataSet& d = spectrum(family);
    for (auto _ : state) {
        std::vector<float> v = Get_quantity_values(d, code);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void impedanceCodes(benchmark::internal::Benchmark* b) {
    for (int code = 110; code <= 129; ++code)
        if (code != 111) b->Arg(code);  // 111 is the stored column; 112-114 the derived currents
    for (int code : {154, 157, 163, 171, 174, 176, 182, 190, 218, 219, 226, 233}) b->Arg(code);
}

BENCHMARK(BM_QuantityValues1M)->Apply(impedanceCodes)->Unit(benchmark::kMillisecond);

}  // namespace
