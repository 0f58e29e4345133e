/*
 * Tests one spectrum for Kramers-Kronig consistency by a linear least-squares fit. The model is a
 * chain of M elements R_k/(1 + j w tau_k) with fixed, log-spaced time constants, plus R0, an
 * inductance and optionally a capacitance. kramersKronig checks the points, then raises M from 1
 * until kkMu of the fitted R_k reaches the cutoff. For each M, solveFor builds the weighted
 * system, solves it through LeastSquares, and writes fitted values and residuals relative to |Z|
 * into the KkResult that kkVerdict and kkResidualTable read.
 */
#include "core/fitting/kramers_kronig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/number.h"

namespace quellon {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Linear least squares min |A x - b| by Householder QR (Golub & Van Loan,
// Matrix Computations, 5.3.3): the same solution as the normal equations
// A^T A x = A^T b, without squaring the condition number, which for 30 or
// more RC elements packed into a few decades would exceed 1e16. The columns
// are first scaled to unit length (the inductance column exceeds the
// resistance columns by about w); a column whose remaining part is below
// 1e-13 of its length adds nothing new and keeps its unknown at 0.
class LeastSquares {
  public:
    explicit LeastSquares(int p) : p_(static_cast<std::size_t>(p)) {}

    // Rows are kept row-major, p values per call, so the system has one row per addRow before
    // solve.
    void addRow(const double* row, double rhs) {
        a_.insert(a_.end(), row, row + p_);
        b_.push_back(rhs);
    }

    // Overwrites the stored rows and right-hand sides with the factorisation, so each object gives
    // one meaningful solve.
    std::vector<double> solve() {
        const std::size_t m = b_.size(), p = p_;
        std::vector<double> scale(p, 0.0);
        for (std::size_t j = 0; j < p; ++j) {
            double s = 0.0;
            for (std::size_t i = 0; i < m; ++i) s += a_[i * p + j] * a_[i * p + j];
            // An all-zero column gets scale 0, stays zero and is dropped below, so its unknown
            // comes out 0 and nothing is divided by zero.
            scale[j] = s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;
            for (std::size_t i = 0; i < m; ++i) a_[i * p + j] *= scale[j];
        }
        std::vector<double> diag(p, 0.0);
        std::vector<bool> dropped(p, false);
        for (std::size_t k = 0; k < p && k < m; ++k) {
            double norm = 0.0;
            for (std::size_t i = k; i < m; ++i) norm += a_[i * p + k] * a_[i * p + k];
            norm = std::sqrt(norm);
            // The negated test also drops a column whose norm is NaN.
            if (!(norm > 1e-13) || scale[k] == 0.0) {
                dropped[k] = true;
                continue;
            }
            // alpha takes the sign opposite to the diagonal entry so that forming x - alpha e1
            // never cancels: for x = (3, 4), alpha = -5 and v = (8, 4).
            const double alpha = a_[k * p + k] > 0.0 ? -norm : norm;
            a_[k * p + k] -= alpha;  // v = x - alpha e1, kept in column k
            double vn = 0.0;
            // With vn = v^T v, each later column and b are reflected by H = I - 2 v v^T / vn; row
            // k of column j then holds R_kj.
            for (std::size_t i = k; i < m; ++i) vn += a_[i * p + k] * a_[i * p + k];
            for (std::size_t j = k + 1; j < p; ++j) {
                double s = 0.0;
                for (std::size_t i = k; i < m; ++i) s += a_[i * p + k] * a_[i * p + j];
                const double f = 2.0 * s / vn;
                for (std::size_t i = k; i < m; ++i) a_[i * p + j] -= f * a_[i * p + k];
            }
            double s = 0.0;
            for (std::size_t i = k; i < m; ++i) s += a_[i * p + k] * b_[i];
            const double f = 2.0 * s / vn;
            for (std::size_t i = k; i < m; ++i) b_[i] -= f * a_[i * p + k];
            // The reflection leaves alpha on the diagonal, which is R_kk; column k itself now
            // holds v, so R_kk has to be kept apart.
            diag[k] = alpha;
        }
        std::vector<double> x(p, 0.0);
        // Back substitution from the last usable row upward; unknowns past the number of rows stay
        // 0, and a dropped unknown keeps 0 so it adds nothing to the rows above.
        for (std::size_t j = std::min(p, m); j-- > 0;) {
            if (dropped[j]) continue;
            double s = b_[j];
            for (std::size_t k = j + 1; k < p; ++k) s -= a_[j * p + k] * x[k];
            x[j] = s / diag[j];
        }
        // The columns were multiplied by scale, so the solution found for them is multiplied by
        // the same scale to give the unknowns of the original columns.
        for (std::size_t j = 0; j < p; ++j) x[j] *= scale[j];
        return x;
    }

  private:
    std::size_t p_;
    std::vector<double> a_;  // row-major, p_ columns
    std::vector<double> b_;
};

struct Point {
    // w is the angular frequency 2 pi f, as kramersKronig fills it.
    double w, zre, zim, inv;  // inv = 1/|Z|
};

// One M: the unknowns are solved and the model evaluated at every point.
void solveFor(const std::vector<Point>& pts, const std::vector<double>& tau, const KkOptions& o,
              KkResult& r) {
    const int m = static_cast<int>(tau.size());
    const int extra = o.capacitance ? 2 : 1;  // L, then 1/C
    // One row buffer serves every system; each LeastSquares reads only its own first columns, so
    // entries left over from an earlier system are ignored.
    std::vector<double> row(static_cast<std::size_t>(m + 1 + extra));
    std::vector<double> re(static_cast<std::size_t>(m)), im(static_cast<std::size_t>(m));
    // R_k/(1 + j w tau_k) = R_k (1 - j w tau_k)/(1 + (w tau_k)^2); basis stores the real and
    // imaginary factors for unit R_k.
    auto basis = [&](const Point& p) {
        for (int k = 0; k < m; ++k) {
            const double wt = p.w * tau[static_cast<std::size_t>(k)];
            const double d = 1.0 / (1.0 + wt * wt);
            re[static_cast<std::size_t>(k)] = d;
            im[static_cast<std::size_t>(k)] = -wt * d;
        }
    };
    r.rk.assign(static_cast<std::size_t>(m), 0.0);
    r.r0 = r.inductance = r.inverseCapacitance = 0.0;

    if (o.fit == KkFit::Complex) {
        // Columns: R0, R1..RM, L, 1/C.
        LeastSquares ne(m + 1 + extra);
        // Each point gives a real and an imaginary row. Both rows and their right-hand sides are
        // multiplied by 1/|Z|, so the fit minimises residuals relative to the measured modulus.
        for (const Point& p : pts) {
            basis(p);
            row[0] = p.inv;
            for (int k = 0; k < m; ++k)
                row[static_cast<std::size_t>(k + 1)] = re[static_cast<std::size_t>(k)] * p.inv;
            for (int e = 0; e < extra; ++e) row[static_cast<std::size_t>(m + 1 + e)] = 0.0;
            ne.addRow(row.data(), p.zre * p.inv);
            row[0] = 0.0;
            for (int k = 0; k < m; ++k)
                row[static_cast<std::size_t>(k + 1)] = im[static_cast<std::size_t>(k)] * p.inv;
            // An inductance adds j w L and a capacitance -j/(w C), so L and 1/C enter the
            // imaginary rows linearly.
            row[static_cast<std::size_t>(m + 1)] = p.w * p.inv;
            if (o.capacitance) row[static_cast<std::size_t>(m + 2)] = -p.inv / p.w;
            ne.addRow(row.data(), p.zim * p.inv);
        }
        const std::vector<double> x = ne.solve();
        r.r0 = x[0];
        std::copy(x.begin() + 1, x.begin() + 1 + m, r.rk.begin());
        r.inductance = x[static_cast<std::size_t>(m + 1)];
        if (o.capacitance) r.inverseCapacitance = x[static_cast<std::size_t>(m + 2)];
    } else if (o.fit == KkFit::Real) {
        LeastSquares ne(m + 1);
        for (const Point& p : pts) {
            basis(p);
            row[0] = p.inv;
            for (int k = 0; k < m; ++k)
                row[static_cast<std::size_t>(k + 1)] = re[static_cast<std::size_t>(k)] * p.inv;
            ne.addRow(row.data(), p.zre * p.inv);
        }
        const std::vector<double> x = ne.solve();
        r.r0 = x[0];
        std::copy(x.begin() + 1, x.begin() + 1 + m, r.rk.begin());
        LeastSquares ni(extra);
        for (const Point& p : pts) {
            basis(p);
            double zfit = 0.0;
            for (int k = 0; k < m; ++k)
                zfit += r.rk[static_cast<std::size_t>(k)] * im[static_cast<std::size_t>(k)];
            row[0] = p.w * p.inv;
            if (o.capacitance) row[1] = -p.inv / p.w;
            ni.addRow(row.data(), (p.zim - zfit) * p.inv);
        }
        const std::vector<double> y = ni.solve();
        r.inductance = y[0];
        if (o.capacitance) r.inverseCapacitance = y[1];
    } else {
        // Columns: R1..RM, L, 1/C on the imaginary rows.
        LeastSquares ne(m + extra);
        for (const Point& p : pts) {
            basis(p);
            for (int k = 0; k < m; ++k)
                row[static_cast<std::size_t>(k)] = im[static_cast<std::size_t>(k)] * p.inv;
            row[static_cast<std::size_t>(m)] = p.w * p.inv;
            if (o.capacitance) row[static_cast<std::size_t>(m + 1)] = -p.inv / p.w;
            ne.addRow(row.data(), p.zim * p.inv);
        }
        const std::vector<double> x = ne.solve();
        std::copy(x.begin(), x.begin() + m, r.rk.begin());
        r.inductance = x[static_cast<std::size_t>(m)];
        if (o.capacitance) r.inverseCapacitance = x[static_cast<std::size_t>(m + 1)];
        double num = 0.0, den = 0.0;
        for (const Point& p : pts) {
            basis(p);
            double zfit = 0.0;
            for (int k = 0; k < m; ++k)
                zfit += r.rk[static_cast<std::size_t>(k)] * re[static_cast<std::size_t>(k)];
            const double w = p.inv * p.inv;
            num += w * (p.zre - zfit);
            den += w;
        }
        // The R0 that minimises sum w_i (zre_i - zfit_i - R0)^2, with w_i = 1/|Z_i|^2, is the
        // weighted mean num/den; den is positive because every modulus is finite and non-zero.
        r.r0 = num / den;
    }

    const std::size_t n = pts.size();
    r.fitRe.assign(n, 0.0);
    r.fitIm.assign(n, 0.0);
    r.residualRe.assign(n, 0.0);
    r.residualIm.assign(n, 0.0);
    // Fitted values are rebuilt from the solved unknowns whichever branch ran; a residual of 0.01
    // means 1 % of the measured modulus.
    for (std::size_t i = 0; i < n; ++i) {
        const Point& p = pts[i];
        basis(p);
        double fr = r.r0, fi = p.w * r.inductance - r.inverseCapacitance / p.w;
        for (int k = 0; k < m; ++k) {
            fr += r.rk[static_cast<std::size_t>(k)] * re[static_cast<std::size_t>(k)];
            fi += r.rk[static_cast<std::size_t>(k)] * im[static_cast<std::size_t>(k)];
        }
        r.fitRe[i] = fr;
        r.fitIm[i] = fi;
        r.residualRe[i] = (p.zre - fr) * p.inv;
        r.residualIm[i] = (p.zim - fi) * p.inv;
    }
}

// %.4g keeps four significant digits: 0.0012 gives "0.0012 Hz" and 250000 gives "2.5e+05 Hz".
std::string hz(double f) { return formatC("%.4g Hz", f); }

}  // namespace

double kkMu(std::span<const double> rk) {
    // Sums taken relative to the largest |R_k|, so that huge values cannot overflow them.
    double scale = 0.0;
    for (double v : rk) scale = std::max(scale, std::fabs(v));
    // An empty or all-zero list counts as fully positive (mu = 1); a non-finite largest value
    // gives 0.
    if (!(scale > 0.0) || !std::isfinite(scale)) return scale == 0.0 ? 1.0 : 0.0;
    double neg = 0.0, pos = 0.0;
    for (double v : rk) (v < 0.0 ? neg : pos) += std::fabs(v) / scale;
    if (neg == 0.0) return 1.0;
    // R = {10, -2, 5} scaled by 10 gives pos = 1.5 and neg = 0.2, so mu = 1 - 0.2/1.5 = 0.867.
    // With only negative values pos is 0, mu is not finite and the result is 0.
    const double mu = 1.0 - neg / pos;
    return std::isfinite(mu) ? mu : 0.0;
}

std::vector<double> kkTimeConstants(int m, double fMin, double fMax) {
    std::vector<double> tau(static_cast<std::size_t>(std::max(m, 0)));
    if (m < 1) return tau;
    // tau_1 = 1/(2 pi fMax) and tau_M = 1/(2 pi fMin) bracket the measured range, and the rest are
    // evenly spaced in log10: M = 3, fMin = 1 Hz and fMax = 100 Hz give about 1.59e-3, 1.59e-2 and
    // 0.159 s.
    const double t1 = 1.0 / (kTwoPi * fMax);
    const double tm = 1.0 / (kTwoPi * fMin);
    tau[0] = t1;
    if (m == 1) return tau;
    tau[static_cast<std::size_t>(m - 1)] = tm;
    const double l1 = std::log10(t1), span = std::log10(tm / t1);
    for (int k = 2; k < m; ++k)
        tau[static_cast<std::size_t>(k - 1)] =
            std::pow(10.0, l1 + static_cast<double>(k - 1) / (m - 1) * span);
    return tau;
}

KkResult kramersKronig(std::span<const double> frequency, std::span<const double> zre,
                       std::span<const double> zim, const KkOptions& o) {
    KkResult r;
    // Only the first n entries of each span are used, n being the shortest length.
    const std::size_t n = std::min({frequency.size(), zre.size(), zim.size()});
    if (n < 3) {
        r.message = "The Kramers-Kronig test needs at least 3 points of non-zero frequency.";
        return r;
    }
    // The negated range test also refuses a NaN cutoff.
    if (!(o.cutoff >= 0.0 && o.cutoff <= 1.0) || o.maxM < 1 || o.maxM > 1000) {
        r.message = "The cutoff must lie between 0 and 1 and the largest M between 1 and 1000.";
        return r;
    }
    std::vector<Point> pts(n);
    double fMin = HUGE_VAL, fMax = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Negative frequencies count by their magnitude; a zero frequency or modulus would make
        // 1/w or 1/|Z| infinite, so the point is refused.
        const double f = std::fabs(frequency[i]);
        const double mod = std::hypot(zre[i], zim[i]);
        if (!std::isfinite(f) || !std::isfinite(zre[i]) || !std::isfinite(zim[i]) || f == 0.0 ||
            mod == 0.0 || !std::isfinite(mod)) {
            r.message = formatC(
                "Point %zu of the spectrum cannot be tested (zero or invalid value).", i + 1);
            return r;
        }
        pts[i] = {kTwoPi * f, zre[i], zim[i], 1.0 / mod};
        fMin = std::min(fMin, f);
        fMax = std::max(fMax, f);
    }
    // The fit is redone from scratch for each M, since the time constants change with M. The loop
    // stops at the first M whose mu is at most the cutoff; if none reaches it, the result for maxM
    // stands.
    for (int m = 1; m <= o.maxM; ++m) {
        r.tau = kkTimeConstants(m, fMin, fMax);
        solveFor(pts, r.tau, o, r);
        r.m = m;
        r.mu = kkMu(r.rk);
        if (r.mu <= o.cutoff) break;
    }
    // A degenerate system shows up as non-finite residuals; the result is returned with ok still
    // false.
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(r.residualRe[i]) || !std::isfinite(r.residualIm[i])) {
            r.message = "The Kramers-Kronig test could not be solved for this spectrum.";
            return r;
        }
    }
    r.ok = true;
    // The verdict gets the same first n frequencies the residuals belong to.
    r.verdict = kkVerdict(frequency.first(n), r.residualRe, r.residualIm);
    return r;
}

std::string kkVerdict(std::span<const double> frequency, std::span<const double> residualRe,
                      std::span<const double> residualIm) {
    const std::size_t n = std::min({frequency.size(), residualRe.size(), residualIm.size()});
    double lo = HUGE_VAL, hi = 0.0;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A point is bad when either its real or its imaginary relative residual lies outside the
        // band.
        if (std::fabs(residualRe[i]) <= kKkBand && std::fabs(residualIm[i]) <= kKkBand) continue;
        ++bad;
        lo = std::min(lo, std::fabs(frequency[i]));
        hi = std::max(hi, std::fabs(frequency[i]));
    }
    // The literal is split after the hex escape so that the following 1 is not read as another hex
    // digit of that escape.
    if (bad == 0)
        return "Residuals within \xB1"
               "1 %: the spectrum is consistent with a linear, causal, stable system";
    // A single bad point, or several at one frequency, is reported as one frequency; otherwise the
    // lowest to the highest bad frequency.
    const std::string range =
        bad == 1 || lo == hi ? "at " + hz(lo) : "from " + hz(lo) + " to " + hz(hi);
    // This text goes through formatC as a printf-style format, so the percent sign is doubled
    // here, unlike in the plain literal above.
    return formatC(
        "Residuals beyond \xB1"
        "1 %% %s (%zu of %zu points): the spectrum is not consistent with a linear, "
        "causal, stable system there",
        range.c_str(), bad, n);
}

std::string kkResidualTable(std::span<const double> frequency, std::span<const double> zre,
                            std::span<const double> zim, const KkResult& result) {
    // The table is tab-separated with CRLF line ends; the residual columns are printed in percent
    // of |Z|.
    std::string out = "Freq[Hz]\tReZ[Ohm]\tImZ[Ohm]\tReZfit[Ohm]\tImZfit[Ohm]\tdRe[%]\tdIm[%]\r\n";
    // Rows stop at the shortest of the three spectrum spans and the result's fitRe and residualRe.
    const std::size_t n = std::min(
        {frequency.size(), zre.size(), zim.size(), result.fitRe.size(), result.residualRe.size()});
    for (std::size_t i = 0; i < n; ++i)
        out += formatC("%.6e\t%.6e\t%.6e\t%.6e\t%.6e\t%.4f\t%.4f\r\n", frequency[i], zre[i], zim[i],
                       result.fitRe[i], result.fitIm[i], 100.0 * result.residualRe[i],
                       100.0 * result.residualIm[i]);
    return out;
}

}  // namespace quellon
