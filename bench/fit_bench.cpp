// One impedance fit: 60 frequencies, a 7-parameter model, from the model's own
// starting rule, progress lines not wanted; then the whole automatic fit
// (the rule's fit, the start search, the default exponent bounds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/fitting/circuit.h"
#include "core/fitting/fit_engine.h"

#include "../tests/common/noise.h"

using namespace quellon;

namespace {

// Frequencies and real and imaginary parts in parallel vectors, one entry per point, in the order
// the points were generated.
struct Spectrum60 {
    std::vector<double> f, re, im;
};

// Rs(P1,R1(P2,R2)): two arcs about two decades apart, 0.5 % noise.
const Spectrum60& spectrum() {
    // Built once by the static initializer, so neither the model evaluation nor the noise is part
    // of any timed loop.
    static const Spectrum60 s = [] {
        CircuitModel m;
        m.setFormula("Rs(P1,R1(P2,R2))");
        m.setParameters(std::vector<double>{20, 1e-5, 0.9, 1e3, 1e-4, 0.85, 1e4});
        // A fixed seed, so every run and both benchmarks fit the same noisy spectrum.
        test::Noise rng(100);
        Spectrum60 out;
        for (int i = 0; i < 60; ++i) {
            // Sixty log-spaced frequencies from 1e5 down to 1e-3 Hz: i = 0 gives 10^5 and i = 59
            // gives 10^(5-8) = 10^-3.
            const double f = std::pow(10.0, 5.0 - 8.0 * i / 59.0);
            const Cplx z = m.impedance(f);
            const double mod = std::hypot(z.re, z.im);
            out.f.push_back(f);
            // The noise is scaled by the modulus of Z, so small and large impedances get the same
            // relative scatter on both parts.
            out.re.push_back(z.re + mod * rng.normal(0.005));
            out.im.push_back(z.im + mod * rng.normal(0.005));
        }
        return out;
    }();
    return s;
}

void BM_Fit60Points7Parameters(benchmark::State& state) {
    const Spectrum60& s = spectrum();
    CircuitModel model;
    model.setFormula("Rs(P1,R1(P2,R2))");
    FitRequest request;
    request.startRule = 3;
    int iterations = 0;
    for (auto _ : state) {
        // A new engine each iteration, so every fit starts from rule 3 rather than from the
        // previous result.
        FitEngine engine(model);
        engine.prepare(s.f, s.re, s.im);
        const FitStatus status = engine.fit(request, nullptr).status;
        // Only a converged fit counts here, while the automatic fit below accepts every status
        // except kNotConvergent.
        if (status != FitStatus::kConverged) state.SkipWithError("the fit did not converge");
        iterations = engine.iterations();
        benchmark::DoNotOptimize(engine.sumOfSquares());
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_Fit60Points7Parameters)->Unit(benchmark::kMillisecond);

void BM_AutomaticFit60Points7Parameters(benchmark::State& state) {
    const Spectrum60& s = spectrum();
    CircuitModel model;
    model.setFormula("Rs(P1,R1(P2,R2))");
    FitRequest request;
    request.startRule = 3;
    request.searchStarts = true;
    request.limits = defaultLimits(model);
    for (auto _ : state) {
        FitEngine engine(model);
        engine.prepare(s.f, s.re, s.im);
        const FitStatus status = engine.fit(request, nullptr).status;
        if (status == FitStatus::kNotConvergent) state.SkipWithError("the fit did not converge");
        benchmark::DoNotOptimize(engine.sumOfSquares());
    }
    // The result against the rule's road alone.
    FitEngine searched(model);
    searched.prepare(s.f, s.re, s.im);
    searched.fit(request, nullptr);
    FitEngine plain(model);
    plain.prepare(s.f, s.re, s.im);
    FitRequest plainRequest = request;
    plainRequest.searchStarts = false;
    plain.fit(plainRequest, nullptr);
    state.counters["sumOfSquares"] = searched.sumOfSquares();
    state.counters["plainStartSum"] = plain.sumOfSquares();
}
BENCHMARK(BM_AutomaticFit60Points7Parameters)->Unit(benchmark::kMillisecond);

}  // namespace
