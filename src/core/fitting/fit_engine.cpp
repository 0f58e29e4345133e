/*
 * Fits the parameters of a CircuitModel to a measured impedance spectrum by damped Gauss-Newton
 * descent. The descent works on the natural logarithms of the parameters, so every value stays
 * positive. prepare stores the data, and each fit call then runs startingValues, takeLimits,
 * descend and, on request, searchStarts, followed by standardErrors and markBounds. All of them
 * share the engine's arrays: x_ (log parameters), s_ (weighted sum of squares), the residuals, the
 * Jacobian, the normal matrix a_ with its undamped diagonal d_, and the bounds. objective,
 * jacobian and normalEquations must run in that order for the matrix and gradient to match one
 * point.
 */
#include "core/fitting/fit_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>

#include "core/common/number.h"

namespace quellon {

// Slot i is start rule i. Each formula's parameter count matches kRuleParameters in
// startingValues; for example "Rs(P1,R1)" has Rs, the two values of P1 and R1, which gives 4.
const std::array<std::string_view, kStartRuleCount> kStartRuleFormulas = {
    "P1R1",       "P1,R1",         "Rs(P1,R1)",      "Rs(P1,R1(P2,R2))",
    "Rs(P1,R1T)", "Rs(P1,R1T,R2)", "Rs(P1R1,P2,R2)", "Rs(P1,R1I,R2)",
};

namespace {

// Row stride shared by the Jacobian rows, the normal matrix a_, the correlation matrix and every
// matrix passed to solveLdlt, so one layout serves them all.
constexpr int kStride = kMaxParameters;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A null sink drops the text, so every logging call may pass nullptr.
void say(LogSink* log, const std::string& text) {
    if (log) log->line(text);
}

}  // namespace

// Returns the position only when the formula at that slot matches exactly; any other text, or an
// out-of-range position, gives -1, which startingValues treats as "start from the stored values".
int startRuleFor(int position, std::string_view formula) {
    if (position < 0 || position >= kStartRuleCount) return -1;
    return kStartRuleFormulas[static_cast<std::size_t>(position)] == formula ? position : -1;
}

// Solves A x = b for a symmetric A held in a kStride-wide row-major array, by LDL^T factorisation.
// Only the diagonal and the lower triangle of A are read. When n <= 0, x is left untouched.
void solveLdlt(const double* a, int n, const double* b, double* x) {
    if (n <= 0) return;
    // L (unit lower triangle) and the pivots, from a copy of A.
    double l[kMaxParameters][kMaxParameters];
    // d[m] holds the pivots; l[i][j] for j < i holds the strict lower triangle, and the unit
    // diagonal is implied.
    double d[kMaxParameters];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            // Row i of L: l[i][j] = (A[i][j] - sum over m<j of l[i][m]*d[m]*l[j][m]) / d[j].
            double sum = a[i * kStride + j];
            for (int m = 0; m < j; ++m) sum -= l[i][m] * (l[j][m] * d[m]);
            l[i][j] = sum / d[j];
        }
        double pivot = a[i * kStride + i];
        for (int j = 0; j < i; ++j) pivot -= l[i][j] * (l[i][j] * d[j]);
        // A zero pivot becomes 1e-300 so the division can go on, and the component of that pivot
        // then takes a huge step. descend keeps these from singular rows in check by adding its
        // damping to the diagonal first.
        d[i] = pivot == 0.0 ? 1e-300 : pivot;
    }
    // L*z = b, then y = z/d, then L^T*x = y.
    for (int i = 0; i < n; ++i) {
        // Forward substitution writes z straight into x, so x doubles as the work array across the
        // three passes.
        double sum = b[i];
        for (int j = 0; j < i; ++j) sum -= l[i][j] * x[j];
        x[i] = sum;
    }
    // Each pivot is nonzero, because zeros were replaced during the factorisation.
    for (int i = 0; i < n; ++i) x[i] /= d[i];
    // Back substitution with L^T reads column i of L as l[j][i] for j > i.
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < n; ++j) sum -= l[j][i] * x[j];
        x[i] = sum;
    }
}

// Log bounds start open on both sides and the upper parameter bound starts open, so a fit without
// takeLimits clamps nothing except at the lower parameter bound.
FitEngine::FitEngine(CircuitModel& model, const EngineOptions& options)
    : model_(model), options_(options) {
    lowX_.fill(-kInf);
    highX_.fill(kInf);
    highP_.fill(kInf);
}

void FitEngine::prepare(std::span<const double> frequency, std::span<const double> zre,
                        std::span<const double> zim) {
    // Only the first n_ points are used, where n_ is the length of the shortest of the three
    // spans. For example, spans of 50, 50 and 49 use 49 points.
    n_ = static_cast<int>(std::min({frequency.size(), zre.size(), zim.size()}));
    const auto n = static_cast<std::size_t>(n_);
    f_.assign(frequency.begin(), frequency.begin() + n_);
    zre_.assign(zre.begin(), zre.begin() + n_);
    zim_.assign(zim.begin(), zim.begin() + n_);
    for (auto* v : {&wre_, &wim_, &rre_, &rim_, &mre_, &mim_}) v->assign(n, 0.0);
    // The Jacobian has 2*n_ rows of kStride entries: the real parts in rows 0..n_-1, then the
    // imaginary parts in rows n_..2n_-1.
    jac_.assign(2 * n * kStride, 0.0);
    p_ = 0;
    s_ = 0.0;
    iterations_ = 0;
}

// Maps log parameters to model values. A held parameter takes its exact held value. Every other
// parameter takes exp(x) clamped to [lowP_, highP_], so the model never sees a value outside the
// limits, even while x itself lies outside its log bounds.
void FitEngine::applyParameters(const double* x) {
    for (int k = 0; k < p_; ++k)
        par_[k] = fixed_[k] ? fixedValue_[k] : std::clamp(std::exp(x[k]), lowP_[k], highP_[k]);
    // Only the first p_ values reach the model.
    model_.setParameters({par_.data(), static_cast<std::size_t>(p_)});
}

// Changes the caller's vector: components above maxLogParameter are lowered in place. A trial
// vector that passes through here therefore comes back capped, and descend stores it that way.
double FitEngine::objective(double* x) {
    for (int k = 0; k < p_; ++k) x[k] = std::min(x[k], options_.maxLogParameter);
    applyParameters(x);
    double s = 0.0;
    for (int i = 0; i < n_; ++i) {
        // The model values and residuals saved here are read later: setWeights(true) uses mre_ and
        // mim_, and normalEquations uses rre_ and rim_. Both therefore belong to the last point
        // given to objective.
        const Cplx z = model_.impedance(f_[i]);
        mre_[i] = z.re;
        mim_[i] = z.im;
        rre_[i] = zre_[i] - z.re;
        rim_[i] = zim_[i] - z.im;
        // Weighted sum over both components: S = sum of wre*(Zre - Mre)^2 + wim*(Zim - Mim)^2.
        s += wre_[i] * rre_[i] * rre_[i] + wim_[i] * rim_[i] * rim_[i];
    }
    return s;
}

// Derivatives with respect to the log parameters. Because p = exp(x), dZ/dx_k = p_k * dZ/dp_k. For
// example, p_k = 1e-5 and dZ/dp_k = 2e4 give 0.2. The residuals are not refreshed here.
void FitEngine::jacobian(const double* x) {
    applyParameters(x);
    Cplx dz[kMaxParameters];
    for (int i = 0; i < n_; ++i) {
        model_.impedance(f_[i], dz);
        double* re = &jac_[static_cast<std::size_t>(i) * kStride];
        double* im = &jac_[static_cast<std::size_t>(n_ + i) * kStride];
        for (int k = 0; k < p_; ++k) {
            // par_ holds the clamped or held values set by applyParameters, so the chain-rule
            // factor is the value the model actually uses.
            re[k] = par_[k] * dz[k].re;
            im[k] = par_[k] * dz[k].im;
        }
    }
}

// Builds the weighted normal equations A = J^T W J and g = J^T W r. r is the residual left by the
// latest objective call. Only the lower triangle is accumulated, and it is then mirrored.
void FitEngine::normalEquations() {
    for (int k = 0; k < p_; ++k) {
        // Only the lower triangle needs clearing, because the upper one is overwritten by the
        // mirror at the end.
        for (int l = 0; l <= k; ++l) a_[k * kStride + l] = 0.0;
        g_[k] = 0.0;
    }
    for (int i = 0; i < n_; ++i) {
        const double* re = &jac_[static_cast<std::size_t>(i) * kStride];
        const double* im = &jac_[static_cast<std::size_t>(n_ + i) * kStride];
        const double wr = wre_[i], wi = wim_[i];
        for (int k = 0; k < p_; ++k) {
            const double rk = wr * re[k], ik = wi * im[k];
            for (int l = 0; l <= k; ++l) a_[k * kStride + l] += rk * re[l] + ik * im[l];
            g_[k] += rk * rre_[i] + ik * rim_[i];
        }
    }
    // d_ keeps the undamped diagonal. descend adds the damping to copies of it on each attempt,
    // and standardErrors writes it back before inverting.
    for (int k = 0; k < p_; ++k) {
        d_[k] = a_[k * kStride + k];
        // The upper triangle is filled as well, because descend and searchStarts zero whole rows
        // and columns and standardErrors reads the full inverse.
        for (int l = 0; l < k; ++l) a_[l * kStride + k] = a_[k * kStride + l];
    }
}

// Starting values from an estimate of the spectrum's first arc (its chord
// and top give a resistance R and an admittance Y), then a coarse grid over
// the components the arc estimate cannot place. Rules 0 to 7 belong to the
// first eight default models; -1 starts from the model's stored values.
void FitEngine::startingValues(int rule) {
    // A rule fits only the parameter count of the model it was made for.
    static constexpr int kRuleParameters[kStartRuleCount] = {3, 3, 4, 7, 6, 7, 7, 7};
    // A rule number is dropped in favour of the stored values when it is out of range, or when the
    // model's parameter count differs from the count its rule was built for.
    if (rule >= kStartRuleCount || (rule >= 0 && kRuleParameters[rule] != model_.parameterCount()))
        rule = -1;
    const int n = n_;
    const double* f = f_.data();
    const double* zre = zre_.data();
    const double* zim = zim_.data();
    const double ln10 = std::log(10.0);

    // Point 0 is taken as the reference end of the spectrum. r0 is its real part, used both as a
    // series resistance and as the origin of the chord.
    const double r0 = zre[0];
    // m is the point whose real part lies farthest from r0. The scan runs downward from n-1 with a
    // strict comparison, so on ties the highest index wins.
    int m = 0;
    if (n >= 2) {
        m = n - 1;
        double widest = std::fabs(zre[m] - r0);
        for (int i = n - 2; i >= 1; --i) {
            if (std::fabs(zre[i] - r0) > widest) {
                widest = std::fabs(zre[i] - r0);
                m = i;
            }
        }
    }
    // From m downwards, k is the first point whose ratio zim / (r0 - zre) exceeds 0.3, or m itself
    // when none does.
    int k = m;
    for (int i = m; i >= 1; --i) {
        if (zim[i] / (r0 - zre[i]) > 0.3) {
            k = i;
            break;
        }
    }
    const double fk = f[k];
    // d2 is the squared chord length from point 0 to point k. lnR scales the chord by 1.11 and
    // divides by 1 - zim_k^2/d2.
    const double d2 = (zre[k] - r0) * (zre[k] - r0) + (zim[k] - zim[0]) * (zim[k] - zim[0]);
    // For example, a chord of length 100 with zim_k = 50 gives d2 = 1e4 and R = 100*1.11/0.75 =
    // 148.
    const double lnR = std::log(std::sqrt(d2) * 1.11 / (1.0 - zim[k] * zim[k] / d2));
    const double t = ((r0 - zre[k]) / zim[k]) * 0.951056516;
    const double lnY = t > 0.309016994
                           ? -1.3 * (std::log(t - 0.309016994) + lnR + 0.9 * std::log(6.28 * fk))
                           : -4.0 * ln10;
    // lnTau puts the time constant at 9.5 divided by the frequency of the last point.
    const double lnTau = std::log(9.5 / f[n - 1]);

    // x points into x_, so every objective call below evaluates, and may cap, x_ itself.
    double* x = x_.data();
    std::fill(x_.begin(), x_.end(), 0.0);
    // This is the default layout of "Rs(P1,R1)": Rs = r0, the first P1 value = Y, its second value
    // = 0.9, and R1 = 0.95 R. The rules below shift or extend it.
    x[0] = std::log(r0);
    x[1] = lnY;
    x[2] = std::log(0.9);
    x[3] = std::log(0.95) + lnR;

    std::array<double, kMaxParameters> stored{};
    switch (rule) {
        // "P1R1": the two P1 values come first, and R1 takes r0.
        case 0:
            p_ = 3;
            x[0] = lnY;
            x[1] = std::log(0.9);
            x[2] = std::log(r0);
            break;
        case 1:
            p_ = 3;
            x[0] = lnY;
            x[1] = std::log(0.9);
            x[2] = std::log(0.95) + lnR;
            break;
        case 2:
            p_ = 4;
            break;
        case 3:
            p_ = 7;
            // "Rs(P1,R1(P2,R2))": P2 starts at 1e-9 with P1's 0.9, and R2 starts at 0.05 R.
            x[4] = -9.0 * ln10;
            x[5] = x[2];
            x[6] = std::log(0.05) + lnR;
            break;
        case 4:
            p_ = 6;
            // "Rs(P1,R1T)": T takes 0.1 R and the time constant from lnTau.
            x[4] = std::log(0.1) + lnR;
            x[5] = lnTau;
            break;
        case 5:
            p_ = 7;
            x[4] = std::log(0.1) + lnR;
            x[5] = lnTau;
            x[6] = std::log(0.1) + lnR;
            break;
        case 6:
            p_ = 7;
            // "Rs(P1R1,P2,R2)": the first P2 value starts at ten times Y.
            x[4] = ln10 + lnY;
            x[5] = x[2];
            x[6] = std::log(0.05) + lnR;
            break;
        case 7:
            p_ = 7;
            x[4] = std::log(0.1);
            x[5] = x[2];
            x[6] = std::log(1.25) + lnR;
            break;
        default: {
            // The stored values are used as they are. p_ becomes the model's full parameter count.
            const std::vector<double> values = model_.parameterValues();
            p_ = static_cast<int>(values.size());
            for (int i = 0; i < p_; ++i) {
                stored[i] = values[i];
                x[i] = std::log(values[i]);
            }
            break;
        }
    }

    // Each trial evaluates the working vector; only an improvement is copied
    // into `best`, and only the listed components.
    std::array<double, kMaxParameters> best = x_;
    // The first objective call may cap x_ in place, so best is copied again afterwards to hold the
    // evaluated vector.
    double sBest = objective(x);
    best = x_;
    auto trial = [&](std::initializer_list<int> keep) {
        const double s = objective(x);
        if (s < sBest) {
            sBest = s;
            for (int c : keep) best[c] = x[c];
        }
    };
    switch (rule) {
        case 0:
        case 1:
        case 2: {
            const int c = rule == 2 ? 1 : 0;
            for (int i = 0; i <= 5; ++i) {
                // Grid over the first P1 value: Y*27, 9, 3, 1, 1/3 and 1/9, for i = 0..5.
                x[c] = lnY + std::log(27.0) - i * std::log(3.0);
                trial({c});
            }
            break;
        }
        case 3:
            for (int i = 1; i <= 9; ++i) {
                // R1 and R2 split R as (10-i)/10 and i/10, so each pair sums to R. For each split,
                // P2's first value runs over 1e-9 * 4^j, up to about 1e-6.
                x[3] = std::log((10.0 - i) / 10.0) + lnR;
                x[6] = std::log(i / 10.0) + lnR;
                for (int j = 0; j <= 5; ++j) {
                    x[4] = -9.0 * ln10 + j * std::log(4.0);
                    trial({3, 4, 6});
                }
            }
            break;
        case 4:
            for (int i = 1; i <= 9; ++i) {
                x[3] = std::log((10.0 - i) / 10.0) + lnR;
                // T's first value is i*R, and its time constant steps down by a factor 10 per j,
                // four steps in all.
                x[4] = std::log(static_cast<double>(i)) + lnR;
                for (int j = 0; j <= 3; ++j) {
                    x[5] = lnTau - j * ln10;
                    trial({3, 4, 5});
                }
            }
            break;
        case 5:
            for (int i = 1; i <= 9; ++i) {
                x[3] = std::log((10.0 - i) / 10.0) + lnR;
                // R2 is 10*i*R here, which is ten times larger than in rule 3's split.
                x[6] = std::log(10.0 * i) + lnR;
                x[4] = std::log(static_cast<double>(i)) + lnR;
                for (int j = 0; j <= 3; ++j) {
                    x[5] = lnTau - j * ln10;
                    trial({3, 4, 5, 6});
                }
            }
            break;
        case 6:
            for (int i = 1; i <= 9; ++i) {
                x[3] = std::log((10.0 - i) / 10.0) + lnR;
                x[6] = std::log(i / 10.0) + lnR;
                for (int j = 0; j <= 4; ++j) {
                    // P2's first value runs over 100Y, 80Y, 60Y, 40Y and 20Y.
                    x[4] = ln10 + lnY + std::log(10.0 - 2.0 * j);
                    trial({3, 4, 6});
                }
            }
            break;
        case 7:
            for (int i = 0; i <= 9; ++i) {
                // R1 runs from 0.96 R (i = 0) down to 0.24 R (i = 9). I's first value takes 1, 5,
                // 25, 125 and 625.
                x[3] = std::log(0.08 * (12 - i)) + lnR;
                for (int j = 0; j <= 4; ++j) {
                    x[4] = j * std::log(5.0);
                    trial({3, 4});
                }
            }
            break;
        default:
            for (int c = 0; c < p_; ++c) {
                for (int i = 0; i <= 2; ++i) {
                    // Each stored value is tried at factors 0.5^(i-1.1), about 2.14, 1.07 and
                    // 0.54. x[c] is not reset before the next component is tried.
                    x[c] = std::log(stored[c]) + (i - 1.1) * std::log(0.5);
                    trial({c});
                }
            }
            break;
    }
    // Only x_ is replaced. s_ is set again by the caller from objective.
    x_ = best;
}

void FitEngine::standardErrors(LogSink* log) {
    // The damping added in descend is taken off again, so the inverse is that of the undamped J^T
    // W J.
    for (int k = 0; k < p_; ++k) a_[k * kStride + k] = d_[k];
    corr_.fill(0.0);
    const int free = freeParameterCount();
    // Without more points than free parameters, the scale s_/(n_-free) is undefined. All errors
    // and correlations therefore stay 0.
    if (n_ <= free) {
        std::fill(err_.begin(), err_.end(), 0.0);
        say(log,
            formatC(" No degrees of freedom (%d points, %d parameters): standard errors set to 0.",
                    n_, free));
        return;
    }
    // Held parameters have no off-diagonal terms in A (see descend), so the
    // inverse over the free ones is that of the whole matrix.
    std::array<double, kMaxParameters * kMaxParameters> inverse{};
    double unit[kMaxParameters] = {};
    double e[kMaxParameters];
    // Column k of the inverse is obtained by solving A e = unit vector k. One factorisation is
    // done per column.
    for (int k = 0; k < p_; ++k) {
        unit[k] = 1.0;
        solveLdlt(a_.data(), p_, unit, e);
        unit[k] = 0.0;
        for (int l = 0; l < p_; ++l) inverse[k * kStride + l] = e[l];
        const double q = e[k];
        // err = sqrt(s_/(n_-free) * |q|) in log units. A non-positive variance or a held parameter
        // gives 0.
        err_[k] = q <= 0.0 || fixed_[k] ? 0.0 : std::sqrt(s_ / (n_ - free) * std::fabs(q));
        // Converts to parameter units, because dp = p dx. For example, a log error of 0.02 on p =
        // 500 gives 10.
        err_[k] *= std::exp(x_[k]);
    }
    // The correlation is the symmetrised off-diagonal term divided by sqrt(q_k q_l) and clamped to
    // [-1, 1]. Held parameters, and pairs with a non-positive variance, keep 0.
    for (int k = 0; k < p_; ++k) {
        for (int l = 0; l < p_; ++l) {
            const double qk = inverse[k * kStride + k], ql = inverse[l * kStride + l];
            if (k == l)
                corr_[k * kStride + l] = fixed_[k] ? 0.0 : 1.0;
            else if (!fixed_[k] && !fixed_[l] && qk > 0.0 && ql > 0.0)
                corr_[k * kStride + l] =
                    std::clamp(0.5 * (inverse[k * kStride + l] + inverse[l * kStride + k]) /
                                   std::sqrt(qk * ql),
                               -1.0, 1.0);
        }
    }
}

// Sets x_ from positive values given in parameter order. Extra values are ignored, and missing
// ones keep their previous x_. The result is clamped to the log bounds and pushed to the model.
void FitEngine::setStartingValues(std::span<const double> values) {
    if (p_ == 0) p_ = model_.parameterCount();
    for (int k = 0; k < p_ && k < static_cast<int>(values.size()); ++k) x_[k] = std::log(values[k]);
    clampToLimits(x_.data());
    applyParameters(x_.data());
}

// Sets per-point weights from either the measured data or the last model values (mre_, mim_ from
// objective). The latter serves the calc-modulus mode.
void FitEngine::setWeights(bool fromModel) {
    for (int i = 0; i < n_; ++i) {
        const double re = fromModel ? mre_[i] : zre_[i];
        const double im = fromModel ? mim_[i] : zim_[i];
        // The modulus weight is 1/|Z|^2. For example, Z = 3 + 4j gives 1/25. It is the weight for
        // both kModulus and kCalcModulus.
        const double modulus = 1.0 / (re * re + im * im);
        switch (weighting_) {
            case FitWeighting::kUnit:
                wre_[i] = wim_[i] = 1.0;
                break;
            case FitWeighting::kProportional:
                // A component that is 0 falls back to the modulus weight.
                wre_[i] = re != 0.0 ? 1.0 / (re * re) : modulus;
                wim_[i] = im != 0.0 ? 1.0 / (im * im) : modulus;
                break;
            default:
                // Every weighting not listed, which includes kModulus and kCalcModulus, uses the
                // modulus weight.
                wre_[i] = wim_[i] = modulus;
                break;
        }
        if (!std::isfinite(wre_[i])) wre_[i] = 0.0;  // a model of |Z| = 0 at this point
        if (!std::isfinite(wim_[i])) wim_[i] = 0.0;
    }
}

// All limits reset first. Only the first p_ entries are read, so startingValues must have set p_
// already. A parameter without an entry stays unbounded, with a parameter floor of 0.
void FitEngine::takeLimits(const std::vector<ParameterLimit>& limits) {
    lowX_.fill(-kInf);
    highX_.fill(kInf);
    lowP_.fill(0.0);
    highP_.fill(kInf);
    fixed_.fill(false);
    for (int k = 0; k < p_ && k < static_cast<int>(limits.size()); ++k) {
        const ParameterLimit& l = limits[static_cast<std::size_t>(k)];
        // A held parameter needs a positive value. Both log bounds collapse onto it, so clamping
        // pins x exactly. A held flag with a non-positive value is ignored, and the bounds are
        // read instead.
        if (l.fixed && l.value > 0.0) {
            fixed_[k] = true;
            fixedValue_[k] = l.value;
            lowX_[k] = highX_[k] = std::log(l.value);
            continue;
        }
        // A lower bound of 0 or below means no lower bound, because its logarithm would not be
        // finite.
        if (l.lower > 0.0) {
            lowX_[k] = std::log(l.lower);
            lowP_[k] = l.lower;
        }
        // An upper bound applies only when it is finite and positive.
        if (l.upper < kInf && l.upper > 0.0) {
            highX_[k] = std::log(l.upper);
            highP_[k] = l.upper;
        }
    }
}

// Clamps in log units. A held parameter has equal bounds and lands on log(value).
void FitEngine::clampToLimits(double* x) const {
    for (int k = 0; k < p_; ++k) x[k] = std::clamp(x[k], lowX_[k], highX_[k]);
}

// Flags free parameters whose x_ ends within boundTolerance, in log units, of a finite bound. Held
// parameters are never flagged.
void FitEngine::markBounds() {
    atBound_.fill(false);
    for (int k = 0; k < p_; ++k)
        atBound_[k] = !fixed_[k] &&
                      ((std::isfinite(lowX_[k]) && x_[k] <= lowX_[k] + options_.boundTolerance) ||
                       (std::isfinite(highX_[k]) && x_[k] >= highX_[k] - options_.boundTolerance));
}

int FitEngine::freeParameterCount() const {
    int free = 0;
    for (int k = 0; k < p_; ++k) free += fixed_[k] ? 0 : 1;
    return free;
}

// Each point gives two residuals, real and imaginary. For example, 50 points and 7 free parameters
// give 93 degrees of freedom.
double FitEngine::reducedChiSquare() const {
    const int dof = 2 * n_ - freeParameterCount();
    return dof > 0 ? s_ / dof : 0.0;
}

// Warnings are listed per parameter whose error exceeds its value, then per pair with
// |correlation| above 0.99. Each pair appears once, with k < l.
std::vector<std::string> FitEngine::resultWarnings() const {
    std::vector<std::string> out;
    const std::vector<ModelParameter> names = model_.parameters();
    auto name = [&](int k) {
        return k < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(k)].name
                                                  : formatC("p%d", k + 1);
    };
    // Names fall back to p1, p2, ... when the model has fewer parameters than p_.
    for (int k = 0; k < p_; ++k)
        if (err_[k] > par_[k])
            out.push_back("The standard error of " + name(k) + " exceeds its value.");
    for (int k = 0; k < p_; ++k)
        for (int l = k + 1; l < p_; ++l)
            if (std::fabs(correlation(k, l)) > 0.99)
                out.push_back(name(k) + " and " + name(l) +
                              formatC(" are correlated (%.4f).", correlation(k, l)));
    return out;
}

// The damped Gauss-Newton iterations from x_, whose sum of squares is in s_.
FitStatus FitEngine::descend(int maxIterations, LogSink* log) {
    // lambda is a Levenberg-Marquardt style damping added to the diagonal. It shrinks after a
    // decrease and grows after a failed attempt.
    double lambda = options_.initialDamping;
    FitStatus status = FitStatus::kNotConvergent;
    int n = 0;
    bool converged = false;
    bool accepted = true;
    std::array<double, kMaxParameters> delta{};
    std::array<double, kMaxParameters> trialX{};
    do {
        ++n;
        // In calc-modulus mode the weights follow the current model. objective refreshes mre_ and
        // mim_, the weights are rebuilt from them, and s_ is recomputed under the new weights.
        if (weighting_ == FitWeighting::kCalcModulus) {
            objective(x_.data());
            setWeights(true);
            s_ = objective(x_.data());
        }
        if (log) log->line(formatC(" Number of iterations: %d, squares sum: %e", n, s_));
        // The gradient uses the residuals left by the latest objective call, so it belongs to the
        // point last evaluated.
        jacobian(x_.data());
        normalEquations();
        // A held parameter, or one on a bound that the gradient pushes
        // outwards, takes no step: its row and column leave the system.
        for (int k = 0; k < p_; ++k) {
            // A parameter counts as held when it is fixed, or when it sits on a bound with a
            // gradient pointing outwards. A gradient that points back inside keeps it free.
            const bool held = fixed_[k] || (x_[k] >= highX_[k] && g_[k] > 0.0) ||
                              (x_[k] <= lowX_[k] && g_[k] < 0.0);
            if (!held) continue;
            for (int l = 0; l < p_; ++l)
                if (l != k) a_[k * kStride + l] = a_[l * kStride + k] = 0.0;
            g_[k] = 0.0;
        }
        accepted = false;
        // Each attempt rebuilds the diagonal from d_. The zeroed off-diagonals and gradient of
        // held parameters survive, so their step solves to 0.
        for (int attempt = 0; attempt < options_.dampingTries; ++attempt) {
            for (int k = 0; k < p_; ++k) a_[k * kStride + k] = d_[k] + lambda;
            solveLdlt(a_.data(), p_, g_.data(), delta.data());
            for (int k = 0; k < p_; ++k) {
                trialX[k] = x_[k] + delta[k];
                // A step that leaves the log bounds is cut back to the bound, and delta records
                // the shortened step used for the step-size test.
                const double kept = std::clamp(trialX[k], lowX_[k], highX_[k]);
                if (kept != trialX[k]) {
                    trialX[k] = kept;
                    delta[k] = kept - x_[k];
                }
            }
            const double sTrial = objective(trialX.data());
            if (!(sTrial <= s_)) {  // a not-a-number sum is no decrease either
                lambda *= options_.dampingFactor;
                continue;
            }
            // After a decrease, lambda is divided by the factor but not taken below minDamping.
            lambda = std::max(lambda / options_.dampingFactor, options_.minDamping);
            double step = 0.0;
            // The step is measured in parameter units, as the sum of p_k * |delta_k|. For example,
            // p = 200 with delta = 0.01 adds 2.
            for (int k = 0; k < p_; ++k) step += std::exp(trialX[k]) * std::fabs(delta[k]);
            x_ = trialX;
            converged =
                step < options_.stepTolerance || (s_ - sTrial) / s_ < options_.decreaseTolerance;
            s_ = sTrial;
            accepted = true;
            break;
        }
        if (!accepted) status = FitStatus::kNotConvergent;
    } while (n < maxIterations && !converged && accepted);
    iterations_ = n;

    // Reaching maxIterations takes precedence. An iteration that converges, or fails to find a
    // decrease, at the last allowed count still reports kMaxIterations.
    if (n == maxIterations)
        status = FitStatus::kMaxIterations;
    else if (converged)
        status = FitStatus::kConverged;
    return status;
}

FitSummary FitEngine::summary(FitStatus status) const {
    return FitSummary{status, iterations_, s_};
}

// The first call prepares the starting point. In manual mode it stops there, returning
// kStartingValues with the model set to the start. A later call continues the descent from the
// current x_.
FitSummary FitEngine::fit(const FitRequest& request, LogSink* log) {
    if (request.firstCall) {
        say(log, "");
        say(log, " Starting calculations ...");
        say(log, formatC(" Select cycle: %d", request.cycle));
        say(log, request.automatic ? " Fitting mode: auto" : " Fitting mode: manual");
        weighting_ = request.weighting;
        setWeights(false);  // the calculated modulus starts from the measured one
        say(log, " Searching initial parameters ...");
        err_.fill(0.0);
        a_.fill(0.0);
        corr_.fill(0.0);
        atBound_.fill(false);
        iterations_ = 0;
        // No points means no start can be estimated. The call returns before startingValues reads
        // point 0.
        if (n_ == 0) return summary(FitStatus::kNotConvergent);  // nothing to fit
        startingValues(request.startRule);
        // takeLimits must follow startingValues, because it reads only the first p_ entries, and
        // p_ is set there.
        takeLimits(request.limits);
        start_ = request.startRule >= 0 && request.startRule < kStartRuleCount ? "rule"
                                                                               : "stored values";
        // When clamping moved the start, s_ is recomputed.
        std::array<double, kMaxParameters> unclamped = x_;
        clampToLimits(x_.data());
        if (x_ != unclamped) s_ = objective(x_.data());
        // Manual mode leaves the start for inspection and runs no descent.
        if (!request.automatic) {
            applyParameters(x_.data());
            return summary(FitStatus::kStartingValues);
        }
    } else if (n_ == 0) {
        return summary(FitStatus::kNotConvergent);
    }

    say(log, " Starting fit function ...");
    // s_ and the residuals are evaluated at x_, as descend requires.
    s_ = objective(x_.data());
    say(log, " Starting main iteration loop:");
    FitStatus status = descend(request.maxIterations, log);
    // The wider search runs only on the first call in automatic mode, and only when requested. It
    // may replace the first fit's result.
    if (request.firstCall && request.automatic && request.searchStarts)
        status = searchStarts(request, status, log);
    // A fit that found no decrease leaves the errors at their previous values, which are 0 after a
    // first call.
    if (status != FitStatus::kNotConvergent) standardErrors(log);
    markBounds();
    applyParameters(x_.data());
    return summary(status);
}

namespace {

// Deterministic normal deviates for the spread of starts.
class SeededNormal {
  public:
    // Equal seeds give equal sequences.
    explicit SeededNormal(std::uint64_t seed) : state_(seed) {}
    double operator()() {
        const double u1 = uniform(), u2 = uniform();
        // The Box-Muller transform turns two uniforms into one standard normal deviate.
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

  private:
    double uniform() {  // splitmix64, in (0, 1)
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits plus one half, divided by 2^53, lie strictly inside (0, 1), so log(u1)
        // above stays finite.
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }
    std::uint64_t state_;
};

}  // namespace

// After the first fit: descends a little from the best few starts read off
// the spectrum, then from the best few of a seeded spread around the best
// result so far, and finishes the best of all. The first fit's result is
// kept unless another ends with a smaller sum of squares.
FitStatus FitEngine::searchStarts(const FitRequest& request, FitStatus status, LogSink* log) {
    // Snapshot of one candidate fit: log parameters, sum, status, iterations and the label of its
    // start.
    struct Result {
        std::array<double, kMaxParameters> x;
        double s;
        FitStatus status;
        int iterations;
        std::string start;
    };
    Result best{x_, s_, status, iterations_, start_};
    // Trial descents run at most candidateIterations steps and never more than the request allows.
    const int budget = std::min(options_.candidateIterations, request.maxIterations);
    say(log, " Searching further starts ...");

    using Start = std::pair<std::array<double, kMaxParameters>, std::string>;
    // Descends from the `count` starts of lowest sum of squares.
    auto tryStarts = [&](std::vector<Start>& starts, int count) {
        std::vector<std::pair<double, std::size_t>> order;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Starts are clamped in place, so the later descent from the same entry begins inside
            // the bounds.
            clampToLimits(starts[i].first.data());
            x_ = starts[i].first;
            const double s = objective(x_.data());
            // Starts whose sum is not finite are dropped before ranking.
            if (std::isfinite(s)) order.emplace_back(s, i);
        }
        // Starts are ranked by sum ascending, and equal sums by their index.
        std::sort(order.begin(), order.end());
        for (int c = 0; c < count && c < static_cast<int>(order.size()); ++c) {
            x_ = starts[order[static_cast<std::size_t>(c)].second].first;
            s_ = order[static_cast<std::size_t>(c)].first;
            const FitStatus st = descend(budget, nullptr);
            // A candidate replaces the best only if it lowers the sum by at least the fraction
            // minGain. With minGain = 0.01, a best of 100 needs a result below 99.
            if (std::isfinite(s_) && s_ < best.s * (1.0 - options_.minGain))
                best = {x_, s_, st, iterations_,
                        starts[order[static_cast<std::size_t>(c)].second].second};
        }
    };

    std::vector<std::array<double, kMaxParameters>> estimates;
    estimateStarts(estimates);
    std::vector<Start> starts;
    for (std::size_t i = 0; i < estimates.size(); ++i)
        starts.emplace_back(estimates[i], formatC("spectrum estimate %d", static_cast<int>(i + 1)));
    tryStarts(starts, options_.estimateDescents);

    // The seed depends only on the parameter count, so one model and one dataset give the same
    // spread on every run.
    SeededNormal normal(0x51E7C0DEull + static_cast<std::uint64_t>(p_));
    starts.clear();
    for (int i = 0; i < options_.spreadStarts; ++i) {
        std::array<double, kMaxParameters> x = best.x;
        for (int k = 0; k < p_; ++k) {
            if (fixed_[k]) continue;
            const bool bounded = std::isfinite(highX_[k]) || std::isfinite(lowX_[k]);
            // The spread is in log units: a standard deviation of 0.3, about a factor 1.35, when
            // any bound is finite, and 1.5, about a factor 4.5, otherwise.
            x[k] += (bounded ? 0.3 : 1.5) * normal();
        }
        starts.emplace_back(x, formatC("spread %d", i + 1));
    }
    tryStarts(starts, options_.spreadDescents);

    // The winner, possibly the first fit itself, is restored into the engine.
    x_ = best.x;
    s_ = best.s;
    start_ = best.start;
    status = best.status;
    iterations_ = best.iterations;
    // A start stopped by the search's own iteration limit is finished.
    if (best.start != "rule" && best.start != "stored values" &&
        status == FitStatus::kMaxIterations && best.iterations < request.maxIterations) {
        // A search winner cut off by the search budget continues for the iterations still left
        // under the request's limit, and its count adds to those already used.
        const int used = best.iterations;
        s_ = objective(x_.data());
        status = descend(request.maxIterations - used, nullptr);
        iterations_ += used;
    }
    // s_ is evaluated afresh at the final point, and again after reweighting in calc-modulus mode.
    s_ = objective(x_.data());
    if (weighting_ == FitWeighting::kCalcModulus) {
        setWeights(true);
        s_ = objective(x_.data());
    }
    say(log, formatC(" Best start: %s, squares sum: %e", start_.c_str(), s_));
    // The errors come from the normal matrix at the result.
    jacobian(x_.data());
    // objective refreshes the residuals used by normalEquations; the Jacobian from the line above
    // stays valid.
    objective(x_.data());
    normalEquations();
    // Held parameters are decoupled as in descend, which standardErrors relies on when inverting.
    // Parameters held only by a bound keep their coupling.
    for (int k = 0; k < p_; ++k) {
        if (!fixed_[k]) continue;
        for (int l = 0; l < p_; ++l)
            if (l != k) a_[k * kStride + l] = a_[l * kStride + k] = 0.0;
    }
    return status;
}

// Starting points read off the spectrum: the high-frequency real limit for a
// series resistance, the low-frequency real limit for the total resistance,
// the frequencies of the -Im maxima for the time constants, the slope of
// log|Im| against log f at the low end for an exponent; several ways of
// sharing the total resistance among the model's resistances.
void FitEngine::estimateStarts(std::vector<std::array<double, kMaxParameters>>& out) const {
    // Needs at least two points. Fewer leave out empty, and the search then uses only the spread.
    if (n_ < 2) return;
    std::vector<int> order(static_cast<std::size_t>(n_));
    std::iota(order.begin(), order.end(), 0);
    // Sorts point indices by frequency, highest first. hi is then the highest-frequency point and
    // lo the lowest.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return f_[a] > f_[b]; });
    const int hi = order.front(), lo = order.back();
    const double modLo = std::hypot(zre_[lo], zim_[lo]);
    // rHf is the real part at the highest frequency. If it is not positive, it falls back to one
    // thousandth of |Z| at the lowest frequency, with a floor of 1e-12 on that modulus.
    double rHf = zre_[hi];
    if (!(rHf > 0.0)) rHf = 1e-3 * std::max(modLo, 1e-12);
    double dR = zre_[lo] - rHf;
    // dR is the real span from high to low frequency. A non-positive or NaN span becomes the
    // larger of |Z_lo| and rHf.
    if (!(dR > 0.0)) dR = std::max(modLo, rHf);

    struct Peak {
        double f, height;
    };
    std::vector<Peak> peaks;  // from high to low frequency
    for (std::size_t i = 1; i + 1 < order.size(); ++i) {
        const double h = -zim_[order[i]];
        // A peak of -Im is a point that is at least as high as its higher-frequency neighbour and
        // strictly higher than its lower-frequency one, so a flat top counts once.
        if (h > 0.0 && h >= -zim_[order[i - 1]] && h > -zim_[order[i + 1]])
            peaks.push_back({f_[order[i]], h});
    }
    // Without any peak, one is placed at the geometric mean of the end frequencies, with height
    // dR/2.
    if (peaks.empty()) peaks.push_back({std::sqrt(f_[hi] * f_[lo]), 0.5 * dR});
    // The exponent from the low-frequency slope of log|Im|.
    double nLow = 0.9;
    {
        // Least-squares slope of log|Im| against log f over the lowest five frequencies, or all
        // points if fewer. Points with Im = 0 are skipped. For example, |Im| proportional to
        // f^-0.8 gives nLow = 0.8, clamped to [0.3, 1].
        const int m = std::min(n_, 5);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int used = 0;
        for (int j = n_ - m; j < n_; ++j) {
            const int i = order[static_cast<std::size_t>(j)];
            if (zim_[i] == 0.0) continue;
            const double lx = std::log(f_[i]), ly = std::log(std::fabs(zim_[i]));
            sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly, ++used;
        }
        const double den = used * sxx - sx * sx;
        if (used >= 2 && den > 0.0) nLow = std::clamp(-(used * sxy - sx * sy) / den, 0.3, 1.0);
    }

    // Roles of the elements: a resistance in series ahead of everything else
    // takes the high-frequency limit; the others share the rest.
    const std::vector<CircuitElement>& elements = model_.elements();
    const std::string& formula = model_.formula();
    int depth = 0;
    bool topComma = false;
    // Tracks bracket depth to find a comma at the top level, which would put the first element in
    // parallel.
    for (char c : formula) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        topComma = topComma || (c == ',' && depth == 0);
    }
    // The first element is treated as a series resistance when it is an R, no top-level comma
    // exists, the formula is longer than that element's first parameter name, and there are other
    // elements.
    const bool seriesFirst = !elements.empty() && elements[0].type == 'R' && !topComma &&
                             formula.size() > elements[0].name1.size() && elements.size() > 1;
    std::vector<int> resistors, arcs;  // element numbers
    for (int e = 0; e < static_cast<int>(elements.size()); ++e) {
        const char t = elements[static_cast<std::size_t>(e)].type;
        if (t == 'R' && !(e == 0 && seriesFirst)) resistors.push_back(e);
        if (t == 'P' || t == 'E' || t == 'C' || t == 'T' || t == 'H' || t == 'I' || t == 'W')
            arcs.push_back(e);
    }
    // Always at least one share, so the splits below have an entry even with no resistors left.
    const std::size_t shares = std::max<std::size_t>(resistors.size(), 1);
    // Ways of sharing dR: by the heights of the arcs, evenly, mostly to the first, mostly to the
    // last.
    std::vector<std::vector<double>> splits(
        4, std::vector<double>(shares, 1.0 / static_cast<double>(shares)));
    // Resistors beyond the number of peaks reuse the last peak's height.
    double heightSum = 0.0;
    for (std::size_t r = 0; r < shares; ++r)
        heightSum += peaks[std::min(r, peaks.size() - 1)].height;
    for (std::size_t r = 0; r < shares; ++r)
        splits[0][r] = peaks[std::min(r, peaks.size() - 1)].height / heightSum;
    // With two resistors, row 2 is [0.9, 0.1] and row 3 is [0.1, 0.9]. With three, row 3 becomes
    // [0.05, 0.45, 0.85].
    if (shares > 1) {
        for (std::size_t r = 0; r < shares; ++r) {
            splits[2][r] = r == 0 ? 0.9 : 0.1 / static_cast<double>(shares - 1);
            splits[3][r] = r == 0 ? 0.1 / static_cast<double>(shares - 1)
                                  : 0.9 / static_cast<double>(shares - 1);
        }
        if (shares > 2)
            splits[3][shares - 1] =
                0.9 - 0.1 * static_cast<double>(shares - 2) / static_cast<double>(shares - 1);
    } else {
        // With one share every row would be [1], so only one is kept.
        splits.resize(1);
    }

    const double twoPi = 6.283185307179586;
    for (const std::vector<double>& split : splits) {
        // Each split is tried with every exponent at 0.9, and again with the last arc at nLow and
        // the others at 0.8. out thus grows by 8 starts, or by 2 with one share.
        for (int exponentChoice = 0; exponentChoice < 2; ++exponentChoice) {
            std::array<double, kMaxParameters> x{};
            std::vector<double> p(static_cast<std::size_t>(p_), 1.0);
            auto setP = [&](int k, double v) {
                if (k < p_ && v > 0.0 && std::isfinite(v)) p[static_cast<std::size_t>(k)] = v;
            };
            for (int e = 0; e < static_cast<int>(elements.size()); ++e) {
                const int k = model_.firstParameter(e);
                const char t = elements[static_cast<std::size_t>(e)].type;
                const auto arcIt = std::find(arcs.begin(), arcs.end(), e);
                // Elements that are not arcs get arcs.size() here. The min() calls then use the
                // last peak and the last share.
                const std::size_t arc = static_cast<std::size_t>(arcIt - arcs.begin());
                const Peak& peak = peaks[std::min(arc, peaks.size() - 1)];
                const double r = dR * split[std::min(arc, shares - 1)];
                const double w = twoPi * peak.f;
                // n is the exponent of this element's arc.
                const double n = exponentChoice == 0 ? 0.9 : (arc + 1 == arcs.size() ? nLow : 0.8);
                switch (t) {
                    case 'R': {
                        const auto it = std::find(resistors.begin(), resistors.end(), e);
                        // The leading series resistance takes rHf, and every other R takes its
                        // share of dR.
                        setP(k, it == resistors.end()
                                    ? rHf
                                    : dR * split[static_cast<std::size_t>(it - resistors.begin())]);
                        break;
                    }
                    case 'C':
                        // Makes r*C*w = 1, so the time constant matches the peak frequency.
                        setP(k, 1.0 / (r * w));
                        break;
                    case 'L':
                        // Makes the inductive reactance at the highest frequency 1% of rHf.
                        setP(k, 0.01 * rHf / (twoPi * f_[hi]));
                        break;
                    case 'W':
                        // Scales with r and the square root of the lowest angular frequency.
                        setP(k, r * std::sqrt(twoPi * f_[lo]));
                        break;
                    case 'P':
                        // Makes r*Q*w^n = 1 at the peak.
                        setP(k, 1.0 / (r * std::pow(w, n)));
                        setP(k + 1, n);
                        break;
                    case 'E':
                        setP(k, r * std::pow(w, n));
                        setP(k + 1, n);
                        break;
                    case 'I':
                        setP(k, r / std::pow(w, n));
                        setP(k + 1, n);
                        break;
                    case 'T':
                    case 'H':
                        // The first value is the arc's resistance and the second is 1/w, the time
                        // constant of the peak.
                        setP(k, r);
                        setP(k + 1, 1.0 / w);
                        break;
                    default:
                        break;
                }
            }
            // Parameters no element set, and values setP refused as non-positive or non-finite,
            // stay at 1, which is log 0.
            for (int k = 0; k < p_; ++k) x[k] = std::log(p[static_cast<std::size_t>(k)]);
            out.push_back(x);
        }
    }
}

// kConverged, kStartingValues and any other status share the "Done" line.
const char* fitStatusLine(FitStatus status) {
    switch (status) {
        case FitStatus::kNotConvergent:
            return "Analysing file ... Data not convergent.";
        case FitStatus::kMaxIterations:
            return "Analysing file ... Max iterations break.";
        default:
            return "Analysing file ... Done";
    }
}

// Returns a warning for the first parameter whose value is not positive or not finite. NaN fails
// the first test.
std::optional<Message> nonPositiveStartingValue(const std::vector<ModelParameter>& parameters) {
    for (const ModelParameter& p : parameters)
        if (!(p.value > 0.0) || !std::isfinite(p.value))
            return Message{"Warning", "The starting value of " + p.name + " must be positive."};
    return std::nullopt;
}

}  // namespace quellon

namespace quellon {

// kModulus falls to the default, so any value not listed is named "modulus".
std::string_view weightingName(FitWeighting weighting) {
    switch (weighting) {
        case FitWeighting::kUnit:
            return "unit";
        case FitWeighting::kProportional:
            return "proportional";
        case FitWeighting::kCalcModulus:
            return "calc-modulus";
        default:
            return "modulus";
    }
}

// Exact inverse of weightingName over the four weightings. Unknown or differently cased text gives
// nullopt.
std::optional<FitWeighting> weightingFromName(std::string_view name) {
    for (FitWeighting w : {FitWeighting::kModulus, FitWeighting::kUnit, FitWeighting::kProportional,
                           FitWeighting::kCalcModulus})
        if (weightingName(w) == name) return w;
    return std::nullopt;
}

std::vector<ParameterLimit> defaultLimits(const CircuitModel& model) {
    std::vector<ParameterLimit> limits(static_cast<std::size_t>(model.parameterCount()));
    for (int e = 0; e < model.elementCount(); ++e) {
        const char t = model.elements()[static_cast<std::size_t>(e)].type;
        // An element's second value is at firstParameter + 1.
        if (t == 'P' || t == 'E' || t == 'I')
            limits[static_cast<std::size_t>(model.firstParameter(e) + 1)].upper = 1.0;
    }
    return limits;
}

// Checks limits against parameters pairwise and stops at the first problem. Entries beyond the
// shorter list are not checked.
std::optional<Message> badLimit(const std::vector<ModelParameter>& parameters,
                                const std::vector<ParameterLimit>& limits) {
    for (std::size_t k = 0; k < parameters.size() && k < limits.size(); ++k) {
        const ParameterLimit& l = limits[k];
        const std::string& name = parameters[k].name;
        if (l.fixed && !(l.value > 0.0 && std::isfinite(l.value)))
            return Message{"Warning", "The value of " + name + " must be positive."};
        // A lower bound may be zero or negative, which takeLimits reads as no bound. An infinite
        // lower bound is refused, but an infinite upper bound is accepted.
        if (std::isnan(l.lower) || std::isnan(l.upper) || !(l.upper > 0.0) || std::isinf(l.lower))
            return Message{"Warning",
                           "The bounds of " + name + " must be numbers, the upper one positive."};
        if (l.lower > l.upper)
            return Message{"Warning", "The lower bound of " + name + " is above its upper bound."};
    }
    return std::nullopt;
}

}  // namespace quellon
