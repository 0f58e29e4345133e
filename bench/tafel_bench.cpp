// The Tafel fit of a 1,000-point range (computation only, no listing).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"
#include "core/data/family.h"
#include "core/formats/loader.h"

#include "../tests/common/noise.h"

using namespace quellon;

namespace {

void fitBench(benchmark::State& state, int type) {
    TafelResult truth;
    // The known parameters from which the synthetic curve is drawn, so the fit starts from a curve
    // with a real solution.
    truth.analysisType = type;
    truth.Ekor = -500.0, truth.Ba = 80.0, truth.Bc = 100.0, truth.Jc = 1.2, truth.JLc = 100.0;
    // The activation-diffusion corrosion current follows Jc / (1 + Jc / JLc): 1.2 / (1 + 0.012) ≈
    // 1.186; plain activation takes 1.0.
    truth.Jkor = type == TAFEL_ACTIVATION ? 1.0 : truth.Jc / (1.0 + truth.Jc / truth.JLc);
    // A fixed seed gives every run the same noisy curve, so timings compare.
    test::Noise rng(3);
    std::vector<float> E, j;
    for (int i = 0; i < 1000; ++i) {
        // E spans Ekor ± 250 in 999 equal steps: i = 0 gives -750, i = 999 gives -250.
        const double e = truth.Ekor - 250.0 + 500.0 * i / 999.0;
        E.push_back(static_cast<float>(e));
        // The noise multiplies the model current, so it scales with the current's size.
        j.push_back(static_cast<float>(Tafel_model(truth, e) * (1.0 + rng.normal(0.01))));
    }
    int iterations = 0;
    for (auto _ : state) {
        const TafelFitSummary out = Tafel_fit(E, j, type);
        // A fit that does not converge marks the benchmark as failed.
        if (out.status != TafelStatus::kConverged) state.SkipWithError("the fit did not converge");
        iterations = out.iterations;
        benchmark::DoNotOptimize(out);
    }
    // The iteration count of the last fit is reported beside the time.
    state.counters["iterations"] = iterations;
}

void BM_TafelFitActivation1000(benchmark::State& state) { fitBench(state, TAFEL_ACTIVATION); }
void BM_TafelFitActivationDiffusion1000(benchmark::State& state) {
    fitBench(state, TAFEL_ACTIVATION_DIFFUSION);
}
BENCHMARK(BM_TafelFitActivation1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TafelFitActivationDiffusion1000)->Unit(benchmark::kMillisecond);

// The measured curve polcurvefit_example_txt, E window -0.63 to -0.23 V
// (873 points), in fitting units.
void measuredBench(benchmark::State& state, int type) {
    ReadResult read =
        readDataFile(QUELLON_TEST_DATA "/vantorcorr/real_polcurvefit_txt.txt", FILE_VANTORCORR);
    // Without the test data file the benchmark is skipped, not failed.
    if (!read.data) {
        state.SkipWithError("the measured curve did not load");
        return;
    }
    TafelOpen opened = openTafel(*read.data);
    // The header's E window of -0.63 to -0.23 V over the opened data, the same window at each run.
    TafelRange range = tafelRange(*opened.data, 1, -0.63f, -0.23f).range;
    // Volts become millivolts, and the current is scaled by 10^6, into the fitting units.
    for (float& v : range.E) v *= 1000.0f;
    for (float& v : range.j) v *= 1000000.0f;
    int iterations = 0;
    for (auto _ : state) {
        const TafelFitSummary out = Tafel_fit(range.E, range.j, type);
        if (out.status != TafelStatus::kConverged) state.SkipWithError("the fit did not converge");
        iterations = out.iterations;
        benchmark::DoNotOptimize(out);
    }
    state.counters["iterations"] = iterations;
    // The window's point count is reported so timings can be set against its size.
    state.counters["points"] = static_cast<double>(range.E.size());
}

void BM_TafelFitMeasuredActivation(benchmark::State& state) {
    measuredBench(state, TAFEL_ACTIVATION);
}
void BM_TafelFitMeasuredActivationDiffusion(benchmark::State& state) {
    measuredBench(state, TAFEL_ACTIVATION_DIFFUSION);
}
BENCHMARK(BM_TafelFitMeasuredActivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TafelFitMeasuredActivationDiffusion)->Unit(benchmark::kMillisecond);

}  // namespace
