// The constant-current search of the corrosion parameters and the coulometry
// evaluation (transition and charge) over 1,000,000 rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/analysis/corrosion_params.h"
#include "core/analysis/coulometry.h"

using namespace quellon;

namespace {

constexpr std::size_t kRows = 1000000;

void BM_ConstantCurrentCrossings1M(benchmark::State& state) {
    // One reactivation cycle: up from -0.6 V to 0.4 V and back, an active peak on each way.
    std::vector<float> E(kRows), I(kRows);
    std::vector<int> cycle(kRows, 1);
    for (std::size_t i = 0; i < kRows; ++i) {
        const double f = static_cast<double>(i) / (kRows - 1);
        const double e = f < 0.5 ? -0.6 + 2.0 * f : 0.4 - 2.0 * (f - 0.5);
        E[i] = static_cast<float>(e);
        I[i] = static_cast<float>(1e-3 * std::exp(-std::pow((e + 0.25) / 0.08, 2)) *
                                  (f < 0.5 ? 1.0 : 0.3));
    }
    // A level crossed late on the reverse sweep: the whole cycle is walked.
    for (auto _ : state) {
        Crossings c = constantCurrentCrossings(E, I, cycle, 1, 1e-5);
        benchmark::DoNotOptimize(c);
    }
}

void BM_CoulometryEvaluation1M(benchmark::State& state) {
    CoulometryCycle c;
    c.t.resize(kRows);
    c.E.resize(kRows);
    c.I.resize(kRows, 0.01f);
    for (std::size_t i = 0; i < kRows; ++i) {
        c.t[i] = static_cast<float>(i) * 0.01f;
        c.E[i] = i < kRows * 9 / 10 ? -1.0f : -0.2f;  // the step late in the record
    }
    const TimeRange range{0, kRows - 1};
    const AxisRanges axes = coulometryDefaultView(c, range);
    const CoulometryCursors k{100.0, -1.0, 5000.0, -1.0, 9500.0, -0.2};
    for (auto _ : state) {
        const Transition tr = coulometryTransition(c, k, axes);
        CoulometryInputs in;
        in.tStar = tr.tStar;
        in.iStar = tr.iStar;
        in.range = range;
        in.exposedArea = 1.0f;
        in.area = 1.0f;
        in.density = kZinc.density;
        in.k = kZinc.k;
        CoulometryResults r = coulometryResults(c, in);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_ConstantCurrentCrossings1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoulometryEvaluation1M)->Unit(benchmark::kMillisecond);

}  // namespace
