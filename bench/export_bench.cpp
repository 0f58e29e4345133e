// The column export of one million rows with nine columns: six stored
// columns (one integer), the ZView sign of the sixth, and two impedance
// quantities computed per row; all rows of one cycle of two.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/data/family.h"
#include "core/export/column_export.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

// A VantorCorr data set: index, time, current, potentials, temperature,
// voltages, frequency, real and imaginary impedance, cycle.
const DataSet& spectrumSet() {
    static const DataSet data = [] {
        DataSet d;
        d.family = FILE_VANTORCORR;
        d.path = "/data/bench/spectrum.txt";
        const char* labels[] = {"index",    "time[s]",       "I[A]",          "Uwe[V]",
                                "Uce[V]",   "temp[*C]",      "Uext1[V]",      "Uext2[V]",
                                "Freq[Hz]", "ReZx[Ohm*cm2]", "ImZx[Ohm*cm2]", "Cycle"};
        for (int c = 1; c <= 12; ++c)
            d.table.addColumn(labels[c - 1],
                              c == 1 || c == 12 ? CellType::Integer : CellType::Value);
        d.table.appendRows(kRows);
        for (int r = 1; r <= kRows; ++r) {
            // Frequency falls log-evenly from 1e5 Hz to 1e-2 Hz over each block of 1000 rows and
            // then restarts: row 1 gives 10^5, row 1000 gives 10^(5-7) = 10^-2, and row 1001 gives
            // 10^5 again.
            const double f = std::pow(10.0, 5.0 - 7.0 * ((r - 1) % 1000) / 999.0);
            const double w = 2.0 * 3.141592653589793 * f;
            // rc is the product of 1000, 2e-5 and the angular frequency. The two values below are
            // a 20 offset plus 1000/(1+rc²) for the real part and 1000·rc/(1+rc²) for the
            // imaginary part; at rc = 1 they give 520 and 500.
            const double rc = 1000.0 * 2e-5 * w;
            // Only columns 1 to 5 and 9 to 12 are filled; columns 6, 7 and 8 keep whatever
            // appendRows put there.
            d.table.setInt(r, 1, r);
            d.table.setValue(r, 2, static_cast<float>(0.5 * r));
            d.table.setValue(r, 3, static_cast<float>(1e-6 * std::sin(r * 1e-3)));
            d.table.setValue(r, 4, static_cast<float>(-0.45 + 1e-7 * r));
            d.table.setValue(r, 5, 0.125f);
            d.table.setValue(r, 9, static_cast<float>(f));
            d.table.setValue(r, 10, static_cast<float>(20.0 + 1000.0 / (1.0 + rc * rc)));
            d.table.setValue(r, 11, static_cast<float>(1000.0 * rc / (1.0 + rc * rc)));
            // Rows up to kRows/2 are cycle 1 and the rest cycle 2, so an export restricted to
            // cycle 2 must write exactly kRows/2 rows.
            d.table.setInt(r, 12, r <= kRows / 2 ? 1 : 2);
        }
        return d;
    }();
    return data;
}

void BM_ColumnExport1MRowsNineColumns(benchmark::State& state) {
    const DataSet& data = spectrumSet();
    ExportMacro list;
    list.name = "bench";
    list.header = "\"ZView Calculated Data File: Version 1.1\"\n\n\n\n\n\n\n\n\n\ntitles";
    list.separator = ",  ";
    // The codes are listed in output order, each paired with 0; listColumns turns this list into
    // the job's column descriptions, which are built once outside the timed loop.
    for (int code : {9, 4, 3, 2, 10, 11, 219, 220, 1}) list.columns.push_back({code, 0});
    ExportJob job;
    job.columns = listColumns(data, list, true).columns;
    job.header = list.header;
    job.separator = list.separator;
    job.target = (std::filesystem::temp_directory_path() / "quellon_bench_export.txt").string();
    for (auto _ : state) {
        const ExportOutcome out = writeColumnExport(data, job);
        // Each iteration rewrites the whole target file. A failed export, or one with a different
        // row count, marks the run as an error instead of reporting a time.
        if (!out.done || out.rows != kRows) state.SkipWithError("the export failed");
    }
    std::filesystem::remove(job.target);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ColumnExport1MRowsNineColumns)->Unit(benchmark::kMillisecond);

void BM_ColumnExport1MRowsOneCycle(benchmark::State& state) {
    const DataSet& data = spectrumSet();
    ExportJob job;
    ExportMacro list;
    for (int code : {9, 10, 11, 219, 220}) list.columns.push_back({code, 0});
    job.columns = listColumns(data, list, false).columns;
    job.separator = ";";
    // Unlike the first benchmark, this job sets a cycle, so the check below expects only the
    // second half of the rows.
    job.cycle = 2;
    job.target =
        (std::filesystem::temp_directory_path() / "quellon_bench_export_cycle.txt").string();
    for (auto _ : state) {
        const ExportOutcome out = writeColumnExport(data, job);
        if (!out.done || out.rows != kRows / 2) state.SkipWithError("the export failed");
    }
    std::filesystem::remove(job.target);
}
BENCHMARK(BM_ColumnExport1MRowsOneCycle)->Unit(benchmark::kMillisecond);

}  // namespace
