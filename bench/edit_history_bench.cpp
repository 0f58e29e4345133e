// Point edits of a 1,000,000-row VantorCorr data set with their undo: an
// operation on one column (its old cells kept), a point added (the index
// renumbered), a run of rows deleted (the rows kept). Each iteration makes
// the edit and undoes it, so the table is the same at every start.
#include <benchmark/benchmark.h>

#include <string>

#include "core/data/data_set.h"
#include "core/data/family.h"
#include "core/data/point_editing.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;

DataSet& dataSet() {
    static DataSet d = [] {
        DataSet s;
        s.family = FILE_VANTORCORR;
        s.table.addColumn("index", CellType::Integer);
        for (int c = 2; c <= 11; ++c) s.table.addColumn("v" + std::to_string(c), CellType::Value);
        s.table.addColumn("Cycle", CellType::Integer);
        s.table.appendRows(kRows);
        for (int r = 1; r <= kRows; ++r) {
            s.table.setInt(r, 1, r);
            for (int c = 2; c <= 11; ++c)
                s.table.setValue(r, c, 0.001f * static_cast<float>(r + c));
            s.table.setInt(r, 12, r / 1000);
        }
        return s;
    }();
    return d;
}

void BM_OperateOnColumnAndUndo(benchmark::State& state) {
    DataSet& d = dataSet();
    for (auto _ : state) {
        operateOnColumn(d, {1, kRows, 4}, 1.5, 0.25);
        benchmark::DoNotOptimize(undoEdit(d));
    }
    operateOnColumn(d, {1, kRows, 4}, 1.5, 0.25);
    state.counters["kept MB"] = static_cast<double>(d.history.bytes()) / 1e6;
    undoEdit(d);
}
BENCHMARK(BM_OperateOnColumnAndUndo)->Unit(benchmark::kMillisecond);

void BM_AddPointAndUndo(benchmark::State& state) {
    DataSet& d = dataSet();
    PointValues point = readPoint(d.table, kRows / 2);
    for (auto _ : state) {
        addPoint(d, kRows / 2, point);
        benchmark::DoNotOptimize(undoEdit(d));
    }
}
BENCHMARK(BM_AddPointAndUndo)->Unit(benchmark::kMillisecond);

void BM_DeleteHalfAndUndo(benchmark::State& state) {
    DataSet& d = dataSet();
    for (auto _ : state) {
        deletePoints(d, 1, kRows / 2);
        benchmark::DoNotOptimize(undoEdit(d));
    }
}
BENCHMARK(BM_DeleteHalfAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace
