// The mean value of a 1,000,000-row data set: the sampling walk, an X
// equation of 20 operators for every sample, and the statistics (target:
// at most 50 ms). Also the walk over the rows of a data set read from its
// columns (the window's road, quantity codes included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/data/data_set.h"
#include "core/data/family.h"
#include "core/stats/mean_value.h"
#include "core/stats/x_equation.h"

using namespace quellon;

namespace {

constexpr int kRows = 1000000;
// 20 operators, brackets and a square root.
constexpr const char* kEquation = "(A+B)*C-sqrt(A*A+C*C)/(C+1)+A-B*2+C/3-1.5*A+B-C*0.5+A/7";

int operators(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return c == '+' || c == '-' || c == '*' || c == '/';
    }));
}

struct Columns {
    std::vector<float> t, a, b, c;
    Columns() {
        for (int i = 0; i < kRows; ++i) {
            t.push_back(static_cast<float>(i));
            a.push_back(1.0f + 0.001f * static_cast<float>(i % 1000));
            b.push_back(-0.5f + 1e-6f * static_cast<float>(i));
            c.push_back(23.0f + std::sin(0.01f * static_cast<float>(i)));
        }
    }
};

const Columns& columns() {
    static const Columns data;
    return data;
}

MeanValueSettings everyRow() {
    MeanValueSettings s;
    s.firstPoint = 0.0;
    s.pointsTime = 1.0;
    s.pointsNumber = kRows;
    s.xChoice = X_CHOICE_EQUATION;
    s.equation = kEquation;
    return s;
}

void BM_MeanValueEquation20Ops1M(benchmark::State& state) {
    const Columns& d = columns();
    const MeanValueSettings s = everyRow();
    if (operators(s.equation) != 20) state.SkipWithError("the equation must have 20 operators");
    for (auto _ : state) {
        const MeanValueResult r = computeMeanValue(d.t, d.a, d.b, d.c, s);
        if (r.error || r.samples() != kRows) state.SkipWithError("no result");
        benchmark::DoNotOptimize(r.mean);
    }
    state.counters["samples"] = kRows;
}
BENCHMARK(BM_MeanValueEquation20Ops1M)->Unit(benchmark::kMillisecond);

// The equation alone over the same samples.
void BM_XEquation20Ops1M(benchmark::State& state) {
    const Columns& d = columns();
    const std::vector<double> a(d.a.begin(), d.a.end()), b(d.b.begin(), d.b.end()),
        c(d.c.begin(), d.c.end());
    std::vector<double> x(a.size());
    const XProgram program(kEquation);
    for (auto _ : state) {
        if (program.evaluateAll(a, b, c, x)) state.SkipWithError("no result");
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_XEquation20Ops1M)->Unit(benchmark::kMillisecond);

// Every 10th row sampled, through a data set's columns as the window reads them.
void BM_MeanValueFromDataSet1M(benchmark::State& state) {
    const Columns& d = columns();
    DataSet data;
    data.family = FILE_VANTORCORR;
    for (int c = 1; c <= 12; ++c) data.table.addColumn("c" + std::to_string(c), CellType::Value);
    data.table.appendRows(kRows);
    for (int r = 1; r <= kRows; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        data.table.setValue(r, 2, d.t[i]);
        data.table.setValue(r, 3, d.a[i]);
        data.table.setValue(r, 4, d.b[i]);
        data.table.setValue(r, 6, d.c[i]);
    }
    MeanValueSettings s = everyRow();
    s.pointsTime = 10.0;
    for (auto _ : state) {
        MeanValueSource source(data);  // columns read anew each time
        const MeanValueResult r = source.compute(3, 4, 6, s);
        if (r.error || r.samples() != kRows / 10) state.SkipWithError("no result");
        benchmark::DoNotOptimize(r.mean);
    }
}
BENCHMARK(BM_MeanValueFromDataSet1M)->Unit(benchmark::kMillisecond);

}  // namespace
