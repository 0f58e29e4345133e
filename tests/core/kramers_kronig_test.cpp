/*
 * Tests kramersKronig and its helpers against a separate solution, referenceTest. For M = 1, 2,
 * ..., referenceTest spaces M time constants logarithmically between 1/(2π fmax) and 1/(2π fmin).
 * It fits R0, M RC elements, an inductance and an optional series capacitance by least squares,
 * with every row divided by |Z|. After each M it computes mu from the signs of the R_k and stops
 * at the first mu at or below the cutoff. Inputs are a seeded synthetic spectrum, optionally
 * drifting, and measured fixture spectra. Each fit mode must match the reference in M, mu and
 * residuals.
 */
#include "core/fitting/kramers_kronig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/fitting/fit_spectrum.h"
#include "core/formats/loader.h"
#include "test_files.h"

#include "../common/noise.h"

namespace quellon {
namespace {

using cplx = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// ---- An independent reading of the test: the stacked real system solved by
// Householder QR in long double, no normal equations.

using Matrix = std::vector<std::vector<long double>>;  // rows

// Solves min |a x - b| column by column. Each Householder reflection zeroes column k below the
// diagonal and is applied to the remaining columns and to b. Back substitution on the upper
// triangle then gives x. It needs at least as many rows as columns.
std::vector<long double> leastSquares(Matrix a, std::vector<long double> b) {
    const std::size_t m = a.size(), n = a.empty() ? 0 : a[0].size();
    for (std::size_t k = 0; k < n; ++k) {
        long double norm = 0;
        for (std::size_t i = k; i < m; ++i) norm += a[i][k] * a[i][k];
        norm = std::sqrt(norm);
        if (norm == 0) continue;
        // Taking alpha with the sign opposite to a[k][k] makes v[k] = a[k][k] - alpha a sum of
        // magnitudes. This keeps vv from vanishing through cancellation.
        const long double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<long double> v(m, 0);
        for (std::size_t i = k; i < m; ++i) v[i] = a[i][k];
        v[k] -= alpha;
        long double vv = 0;
        for (std::size_t i = k; i < m; ++i) vv += v[i] * v[i];
        for (std::size_t j = k; j < n; ++j) {
            long double s = 0;
            for (std::size_t i = k; i < m; ++i) s += v[i] * a[i][j];
            // Applies H = I - 2 v vᵀ / (vᵀ v) to column j.
            for (std::size_t i = k; i < m; ++i) a[i][j] -= 2 * s / vv * v[i];
        }
        long double s = 0;
        for (std::size_t i = k; i < m; ++i) s += v[i] * b[i];
        for (std::size_t i = k; i < m; ++i) b[i] -= 2 * s / vv * v[i];
    }
    std::vector<long double> x(n, 0);
    // Counts j from n-1 down to 0 with an unsigned index.
    for (std::size_t j = n; j-- > 0;) {
        long double s = b[j];
        for (std::size_t k = j + 1; k < n; ++k) s -= a[j][k] * x[k];
        x[j] = s / a[j][j];
    }
    return x;
}

// m is the last M tried, mu is its value there, and the residuals are (Z - model) / |Z| at each
// point.
struct Reference {
    int m = 0;
    double mu = 0;
    std::vector<double> resRe, resIm;
};

Reference referenceTest(const std::vector<double>& f, const std::vector<cplx>& z, KkFit fit,
                        bool cap, double cutoff = 0.85, int maxM = 50) {
    const std::size_t n = f.size();
    double fmin = f[0], fmax = f[0];
    for (double v : f) fmin = std::min(fmin, v), fmax = std::max(fmax, v);
    Reference out;
    // Every M starts from a zero x, so nothing from the previous M remains.
    for (int M = 1; M <= maxM; ++M) {
        std::vector<double> tau(M);
        // M = 1 keeps only t1. For M = 8 from 0.01 Hz to 100 kHz, log10(tM / t1) = 7, so the seven
        // steps are one decade each.
        const double t1 = 1 / (2 * kPi * fmax), tM = 1 / (2 * kPi * fmin);
        for (int k = 1; k <= M; ++k)
            tau[k - 1] = k == 1   ? t1
                         : k == M ? tM
                                  : std::pow(10.0, std::log10(t1) + double(k - 1) / (M - 1) *
                                                                        std::log10(tM / t1));
        auto rc = [&](std::size_t i, int k) { return 1.0 / cplx(1.0, 2 * kPi * f[i] * tau[k]); };
        // unknowns: R0, R1..RM, L, [1/C]
        const std::size_t P = M + 2 + (cap ? 1 : 0);
        std::vector<long double> x(P, 0);
        // Column values per unit of each unknown: 1 for R0, 1/(1 + jωτ_k) for R_k, jω for L, and
        // -j/ω for 1/C, because 1/(jωC) = -j/(ωC).
        auto column = [&](std::size_t i, std::size_t j) -> cplx {
            const double w = 2 * kPi * f[i];
            if (j == 0) return 1.0;
            if (j <= std::size_t(M)) return rc(i, int(j) - 1);
            if (j == std::size_t(M) + 1) return cplx(0, w);
            return cplx(0, -1 / w);
        };
        // Stacks real rows, imaginary rows or both for the chosen columns, each divided by |Z_i|
        // so every point counts by its relative error. rhsShift is subtracted from the data first.
        // Only the chosen entries of x are written.
        auto solveRows = [&](bool re, bool im, const std::vector<std::size_t>& cols,
                             const std::vector<double>& rhsShift) {
            Matrix a;
            std::vector<long double> b;
            for (int part = 0; part < 2; ++part) {
                if ((part == 0 && !re) || (part == 1 && !im)) continue;
                for (std::size_t i = 0; i < n; ++i) {
                    std::vector<long double> row;
                    for (std::size_t j : cols) {
                        const cplx c = column(i, j) / std::abs(z[i]);
                        row.push_back(part == 0 ? c.real() : c.imag());
                    }
                    a.push_back(row);
                    b.push_back(((part == 0 ? z[i].real() : z[i].imag()) - rhsShift[i]) /
                                std::abs(z[i]));
                }
            }
            const auto sol = leastSquares(a, b);
            for (std::size_t c = 0; c < cols.size(); ++c) x[cols[c]] = sol[c];
        };
        std::vector<std::size_t> all(P), rs, lc;
        for (std::size_t j = 0; j < P; ++j) all[j] = j;
        for (std::size_t j = 0; j <= std::size_t(M); ++j) rs.push_back(j);
        for (std::size_t j = M + 1; j < P; ++j) lc.push_back(j);
        const std::vector<double> zero(n, 0.0);
        auto model = [&](std::size_t i) {
            cplx s = 0;
            for (std::size_t j = 0; j < P; ++j) s += double(x[j]) * column(i, j);
            return s;
        };
        if (fit == KkFit::Complex) {
            solveRows(true, true, all, zero);
        } else if (fit == KkFit::Real) {
            solveRows(true, false, rs, zero);
            std::vector<double> shift(n);
            for (std::size_t i = 0; i < n; ++i) shift[i] = model(i).imag();
            solveRows(false, true, lc, shift);
        } else {
            std::vector<std::size_t> noR0(all.begin() + 1, all.end());
            solveRows(false, true, noR0, zero);
            double num = 0, den = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double w = 1 / std::norm(z[i]);
                num += w * (z[i].real() - model(i).real());
                den += w;
            }
            x[0] = num / den;
        }
        double neg = 0, pos = 0;
        // A zero R_k counts as positive and adds nothing. For R = {4, -1, 0}: neg 1, pos 4, mu =
        // 0.75.
        for (int k = 1; k <= M; ++k) (x[k] < 0 ? neg : pos) += std::fabs(double(x[k]));
        out.m = M;
        out.mu = 1 - neg / pos;
        out.resRe.assign(n, 0);
        out.resIm.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const cplx r = (z[i] - model(i)) / std::abs(z[i]);
            out.resRe[i] = r.real();
            out.resIm[i] = r.imag();
        }
        // Results are stored before the test, so out describes the M that stopped the loop, or
        // maxM if none did.
        if (out.mu <= cutoff) break;
    }
    return out;
}

struct Data {
    std::vector<double> f, re, im;
    std::vector<cplx> z;
};

Data fromSpectrum(const Spectrum& s) {
    Data d{s.frequency, s.zre, s.zim, {}};
    for (std::size_t i = 0; i < s.size(); ++i) d.z.emplace_back(s.zre[i], s.zim[i]);
    return d;
}

// On a failed read the EXPECT reports the file and the empty Data makes the caller's size check
// fail.
Data fixtureSpectrum(const char* name, int cycle = 1) {
    ReadResult r = readDataFile(test::fixture(name), FILE_VANTORCORR);
    EXPECT_TRUE(r.data) << name;
    if (!r.data) return {};
    return fromSpectrum(cycleSpectrum(*r.data, cycle));
}

// Rs + R1 || CPE, 10 points a decade from 100 kHz to 10 mHz with 0.1 %
// noise; `drift` makes R1 grow along the measurement (from the first to the
// last point).
Data randles(double drift = 0.0) {
    Data d;
    // From 10^5 down to 10^(5 - 7.0) Hz in steps of 0.1 decade gives 71 points.
    const int n = 71;
    test::Noise rng(6);
    for (int i = 0; i < n; ++i) {
        const double f = std::pow(10.0, 5.0 - i * 0.1);
        const double w = 2 * kPi * f;
        // R1 rises linearly with the point index: with drift 0.3, from 1000 at the first point to
        // 1300 at the last.
        const double r1 = 1000.0 * (1.0 + drift * i / (n - 1));
        cplx z = 20.0 + 1.0 / (1.0 / r1 + 2e-5 * std::pow(cplx(0, w), 0.88));
        // Drawing the real noise in its own statement fixes the draw order. The order in which
        // function arguments are evaluated is unspecified, so one call holding both draws could
        // swap them.
        const double re = rng.normal(0.001);
        z += std::abs(z) * cplx(re, rng.normal(0.001));
        d.f.push_back(f);
        d.re.push_back(z.real());
        d.im.push_back(z.imag());
        d.z.push_back(z);
    }
    return d;
}

// M must match exactly, mu within 1e-6, and every residual within 1e-7 of the reference.
void expectAgrees(const Data& d, KkFit fit, bool cap, const std::string& what) {
    KkOptions o;
    o.fit = fit;
    o.capacitance = cap;
    const KkResult r = kramersKronig(d.f, d.re, d.im, o);
    const Reference ref = referenceTest(d.f, d.z, fit, cap);
    ASSERT_TRUE(r.ok) << what << ": " << r.message;
    EXPECT_EQ(r.m, ref.m) << what;
    EXPECT_NEAR(r.mu, ref.mu, 1e-6) << what;
    ASSERT_EQ(r.residualRe.size(), d.f.size());
    double worst = 0;
    for (std::size_t i = 0; i < d.f.size(); ++i) {
        worst = std::max({worst, std::fabs(r.residualRe[i] - ref.resRe[i]),
                          std::fabs(r.residualIm[i] - ref.resIm[i])});
    }
    EXPECT_LT(worst, 1e-7) << what << " (M " << r.m << ")";
}

TEST(KramersKronig, TimeConstantsSpanTheFrequencyRange) {
    const double fmin = 0.01, fmax = 1e5;
    // t1 is about 1.6e-6 s, so 1e-18 is a tight relative check.
    EXPECT_NEAR(kkTimeConstants(1, fmin, fmax)[0], 1 / (2 * kPi * fmax), 1e-18);
    const auto two = kkTimeConstants(2, fmin, fmax);
    EXPECT_NEAR(two[1], 1 / (2 * kPi * fmin), 1e-12);
    const auto eight = kkTimeConstants(8, fmin, fmax);
    for (int k = 1; k < 8; ++k)  // 7 decades in 7 steps: one decade apart
        EXPECT_NEAR(eight[k] / eight[k - 1], 10.0, 1e-9) << k;
}

// The test expects mu = 0 whenever the ratio is not finite, as with an infinite R or 1e300 /
// 1e-320. It expects -1 = 1 - 2e308/1e308 without overflowing the sums.
TEST(KramersKronig, MuOfResistanceSets) {
    struct Case {
        std::vector<double> rk;
        double mu;
    } cases[] = {
        {{1, 2, 3}, 1.0},
        {{4, -1, 0}, 0.75},
        {{-1, -2}, 0.0},  // nothing positive: over-fitted, stops
        {{0, 0}, 1.0},
        {{2, -2}, 0.0},
        {{1e308, -1e308, -1e308}, -1.0},  // the plain sums would overflow
        {{1e-320, -1e300}, 0.0},          // -infinity
        {{INFINITY, 1.0}, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(kkMu(c.rk), c.mu, 1e-12) << c.rk.size();
}

TEST(KramersKronig, ValidSpectrumStaysWithinTheBand) {
    const Data d = randles();
    // The real-part fit stops at M = 4 here (mu 0.66): too early to judge.
    for (KkFit fit : {KkFit::Complex, KkFit::Imag}) {
        // The options are, in order, fit mode, series capacitance, cutoff and largest M.
        const KkResult r = kramersKronig(d.f, d.re, d.im, {fit, false, 0.85, 50});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_LE(r.mu, 0.85);
        EXPECT_GT(r.m, 3);

        for (std::size_t i = 0; i < d.f.size(); ++i) {
            // 0.005 leaves room above the 0.1 % noise added to each point.
            EXPECT_LT(std::fabs(r.residualRe[i]), 0.005) << i;
            EXPECT_LT(std::fabs(r.residualIm[i]), 0.005) << i;
        }
        EXPECT_EQ(r.verdict,
                  "Residuals within \xB1"
                  "1 %: the spectrum is consistent with a linear, causal, stable system");
    }
    for (KkFit fit : {KkFit::Complex, KkFit::Real, KkFit::Imag}) {
        expectAgrees(d, fit, false, "valid");
        expectAgrees(d, fit, true, "valid+C");
    }
}

TEST(KramersKronig, DriftingSpectrumLeavesTheBand) {
    const Data d = randles(0.3);  // R1 grows by 30 % during the sweep
    const KkResult r = kramersKronig(d.f, d.re, d.im);
    ASSERT_TRUE(r.ok) << r.message;
    double worst = 0;
    for (std::size_t i = 0; i < d.f.size(); ++i)
        worst = std::max({worst, std::fabs(r.residualRe[i]), std::fabs(r.residualIm[i])});
    EXPECT_GT(worst, 0.015);  // a valid one stays below 0.5 %
    EXPECT_EQ(r.verdict.rfind("Residuals beyond \xB1"
                              "1 % from ",
                              0),
              0u)
        << r.verdict;
    EXPECT_NE(
        r.verdict.find("the spectrum is not consistent with a linear, causal, stable system there"),
        std::string::npos);
    // The reference must agree even where the test fails the spectrum.
    expectAgrees(d, KkFit::Complex, false, "drift");
}

// impedance.py's battery example and its six measured dummy-cell ZPlot files
// (one cycle each), every fit mode, with and without the series capacitance.
TEST(KramersKronig, MeasuredSpectraAgreeWithAnIndependentSolution) {
    struct Source {
        const char* file;
        int cycle;
        std::size_t points;
    } sources[] = {
        {"vantorcorr/real_battery_example.txt", 1, 66},
        {"vantorcorr/real_dummy_cells_zplot.txt", 1, 48},
        {"vantorcorr/real_dummy_cells_zplot.txt", 2, 48},
        {"vantorcorr/real_dummy_cells_zplot.txt", 3, 56},
        {"vantorcorr/real_dummy_cells_zplot.txt", 4, 56},
        {"vantorcorr/real_dummy_cells_zplot.txt", 5, 53},
        {"vantorcorr/real_dummy_cells_zplot.txt", 6, 53},
    };
    // The point counts per cycle guard against reading the wrong cycle or file.
    for (const Source& s : sources) {
        const Data d = fixtureSpectrum(s.file, s.cycle);
        ASSERT_EQ(d.f.size(), s.points) << s.file << " " << s.cycle;
        for (KkFit fit : {KkFit::Complex, KkFit::Real, KkFit::Imag})
            for (bool cap : {false, true})
                expectAgrees(d, fit, cap,
                             std::string(s.file) + " cycle " + std::to_string(s.cycle) + " fit " +
                                 std::to_string(int(fit)) + (cap ? " +C" : ""));
    }
}

// The mu criterion stops this measured spectrum early: at M = 4 one of the
// four R_k is negative enough (mu = 0.674) although the fit is still poor.
// The value agrees with the literature's reference implementations.
TEST(KramersKronig, MeasuredDummyCellStopsAtMFour) {
    const Data d = fixtureSpectrum("vantorcorr/real_dummy_randles.txt");
    const KkResult r = kramersKronig(d.f, d.re, d.im);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.m, 4);
    EXPECT_NEAR(r.mu, 0.67394, 1e-5);
    EXPECT_EQ(r.verdict.rfind("Residuals beyond", 0), 0u) << r.verdict;
}

// Expected refusals: fewer than three points, a zero or NaN impedance, a zero frequency, a cutoff
// above 1, and a largest M of 0. The last shares the cutoff's message.
TEST(KramersKronig, RefusesWhatItCannotTest) {
    const std::vector<double> f{1, 10, 100}, re{1, 2, 3}, im{-1, -1, -1};
    struct Case {
        std::vector<double> f, re, im;
        KkOptions o;
        const char* text;
    } cases[] = {
        {{1, 10}, {1, 2}, {0, 0}, {}, "at least 3 points"},
        {f, {1, 0, 3}, {-1, 0, -1}, {}, "Point 2 of the spectrum"},
        {f, {1, NAN, 3}, im, {}, "Point 2 of the spectrum"},
        {{1, 0, 100}, re, im, {}, "Point 2 of the spectrum"},
        {f, re, im, {KkFit::Complex, false, 1.5, 50}, "The cutoff must lie"},
        {f, re, im, {KkFit::Complex, false, 0.85, 0}, "The cutoff must lie"},
    };
    for (const Case& c : cases) {
        const KkResult r = kramersKronig(c.f, c.re, c.im, c.o);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
    }
}

TEST(KramersKronig, StopsAtTheLargestMWhenMuStaysHigh) {
    const Data d = randles();
    // With cutoff 0, mu must reach 0 to stop, so the fit runs to maxM = 3 and returns three tau
    // and three R_k.
    const KkResult r = kramersKronig(d.f, d.re, d.im, {KkFit::Complex, false, 0.0, 3});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.m, 3);
    EXPECT_EQ(r.tau.size(), 3u);
    EXPECT_EQ(r.rk.size(), 3u);
}

// Frequencies fall from 1000 Hz. The failing points are 100 Hz (real 0.02) and 1 Hz (imaginary
// -0.015), so the range runs from 1 Hz to 100 Hz. A single failing point is named with "at".
TEST(KramersKronig, VerdictNamesTheFailingRange) {
    const std::vector<double> f{1000, 100, 10, 1};
    EXPECT_EQ(
        kkVerdict(f, std::vector<double>{0, 0.02, 0, 0}, std::vector<double>{0, 0, 0, -0.015}),
        "Residuals beyond \xB1"
        "1 % from 1 Hz to 100 Hz (2 of 4 points): the spectrum is not consistent with a "
        "linear, causal, stable system there");
    EXPECT_EQ(kkVerdict(f, std::vector<double>{0.5, 0, 0, 0}, std::vector<double>{0, 0, 0, 0}),
              "Residuals beyond \xB1"
              "1 % at 1000 Hz (1 of 4 points): the spectrum is not consistent with a "
              "linear, causal, stable system there");
}

TEST(KramersKronig, ResidualTableHasOneLinePerPoint) {
    const Data d = randles();
    const KkResult r = kramersKronig(d.f, d.re, d.im);
    const std::string t = kkResidualTable(d.f, d.re, d.im, r);
    EXPECT_EQ(
        t.rfind("Freq[Hz]\tReZ[Ohm]\tImZ[Ohm]\tReZfit[Ohm]\tImZfit[Ohm]\tdRe[%]\tdIm[%]\r\n", 0),
        0u);
    std::size_t lines = 0;
    // Counts CRLF endings: one header plus one per point.
    for (std::size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, d.f.size() + 1);
    EXPECT_NE(t.find("1.000000e+05\t"), std::string::npos);
}

}  // namespace
}  // namespace quellon
