// The Kramers-Kronig test of a 60-point spectrum, and one 7-parameter model
// fitted to 200 spectra of 60 points in a row (each from the previous result).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/fitting/circuit.h"
#include "core/fitting/kramers_kronig.h"
#include "core/fitting/series_fit.h"

#include "../tests/common/noise.h"

using namespace quellon;

namespace {

// Rs(P1,R1(P2,R2)) with R1 and R2 growing along the series, 0.5 % noise.
Spectrum spectrumAt(int index, test::Noise& rng) {
    CircuitModel m;
    m.setFormula("Rs(P1,R1(P2,R2))");
    // grow is 1 + 0.005 × index, so spectrum 199 uses 1.995 times the resistances of spectrum 0.
    const double grow = 1.0 + 0.005 * index;
    m.setParameters(std::vector<double>{20, 1e-5, 0.9, 1e3 * grow, 1e-4, 0.85, 1e4 * grow});
    Spectrum s;
    for (int i = 0; i < 60; ++i) {
        // The frequencies are log-spaced and descending, eight decades from 1e5 at i = 0 down to
        // 1e-3 at i = 59.
        const double f = std::pow(10.0, 5.0 - 8.0 * i / 59.0);
        const Cplx z = m.impedance(f);
        const double mod = std::hypot(z.re, z.im);
        s.frequency.push_back(f);
        // The noise is scaled by |Z|, so it is relative and of the same size on the real and
        // imaginary parts.
        s.zre.push_back(z.re + mod * rng.normal(0.005));
        s.zim.push_back(z.im + mod * rng.normal(0.005));
    }
    return s;
}

void BM_KramersKronig60Points(benchmark::State& state) {
    test::Noise rng(7);
    const Spectrum s = spectrumAt(0, rng);
    KkOptions o;
    // The benchmark arguments 0, 1 and 2 are cast to KkFit, so each fit mode is timed separately.
    o.fit = static_cast<KkFit>(state.range(0));
    int m = 0;
    for (auto _ : state) {
        const KkResult r = kramersKronig(s.frequency, s.zre, s.zim, o);
        // The M counter reports the value from the last iteration.
        m = r.m;
        benchmark::DoNotOptimize(r.mu);
    }
    state.counters["M"] = m;
}
BENCHMARK(BM_KramersKronig60Points)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FitSeries200x60Points7Parameters(benchmark::State& state) {
    test::Noise rng(11);
    // The 200 spectra are built before timing, with cycles numbered from 1 and resistances that
    // grow with the index.
    std::vector<SeriesSpectrum> spectra(200);
    for (int i = 0; i < 200; ++i) {
        spectra[i].cycle = i + 1;
        spectra[i].spectrum = spectrumAt(i, rng);
    }
    int converged = 0;
    for (auto _ : state) {
        // A new model is made in each iteration, so every timed series fit starts from the same
        // formula.
        CircuitModel model;
        model.setFormula("Rs(P1,R1(P2,R2))");
        const auto rows = fitSeries(model, 3, spectra);
        // The count is reset on each pass, so the reported number covers one series of 200 fits,
        // not the sum over all iterations.
        converged = 0;
        for (const auto& r : rows) converged += r.converged();
    }
    state.counters["converged"] = converged;
}
BENCHMARK(BM_FitSeries200x60Points7Parameters)->Unit(benchmark::kMillisecond);

}  // namespace
