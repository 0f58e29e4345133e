#include "core/fitting/fit_engine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/common/number.h"

namespace quellon {

const std::array<std::string_view, kStartRuleCount> kStartRuleFormulas = {
    "P1R1",       "P1,R1",         "Rs(P1,R1)",      "Rs(P1,R1(P2,R2))",
    "Rs(P1,R1T)", "Rs(P1,R1T,R2)", "Rs(P1R1,P2,R2)", "Rs(P1,R1I,R2)",
};

namespace {

constexpr int kStride = kMaxParameters;
constexpr int kDampingTries = 50;
constexpr double kMaxLogParameter = 300.0;
constexpr double kMinLambda = 2.225074e-308;
constexpr double kStepTolerance = 1e-6;
constexpr double kDecreaseTolerance = 1e-9;

void say(LogSink* log, const std::string& text) {
    if (log) log->line(text);
}

}  // namespace

int startRuleFor(int position, std::string_view formula) {
    if (position < 0 || position >= kStartRuleCount) return -1;
    return kStartRuleFormulas[static_cast<std::size_t>(position)] == formula ? position : -1;
}

void solveLdlt(const double* a, int n, const double* b, double* x) {
    if (n <= 0) return;
    // L (unit lower triangle) and the pivots, from a copy of A.
    double l[kMaxParameters][kMaxParameters];
    double d[kMaxParameters];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            double sum = a[i * kStride + j];
            for (int m = 0; m < j; ++m) sum -= l[i][m] * (l[j][m] * d[m]);
            l[i][j] = sum / d[j];
        }
        double pivot = a[i * kStride + i];
        for (int j = 0; j < i; ++j) pivot -= l[i][j] * (l[i][j] * d[j]);
        d[i] = pivot == 0.0 ? 1e-300 : pivot;
    }
    // L*z = b, then y = z/d, then L^T*x = y.
    for (int i = 0; i < n; ++i) {
        double sum = b[i];
        for (int j = 0; j < i; ++j) sum -= l[i][j] * x[j];
        x[i] = sum;
    }
    for (int i = 0; i < n; ++i) x[i] /= d[i];
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < n; ++j) sum -= l[j][i] * x[j];
        x[i] = sum;
    }
}

void FitEngine::prepare(std::span<const double> frequency, std::span<const double> zre,
                        std::span<const double> zim) {
    n_ = static_cast<int>(std::min({frequency.size(), zre.size(), zim.size()}));
    const auto n = static_cast<std::size_t>(n_);
    f_.assign(frequency.begin(), frequency.begin() + n_);
    zre_.assign(zre.begin(), zre.begin() + n_);
    zim_.assign(zim.begin(), zim.begin() + n_);
    for (auto* v : {&wre_, &wim_, &rre_, &rim_, &mre_, &mim_}) v->assign(n, 0.0);
    jac_.assign(2 * n * kStride, 0.0);
    p_ = 0;
    s_ = 0.0;
    iterations_ = 0;
}

void FitEngine::applyParameters(const double* x) {
    for (int k = 0; k < p_; ++k) par_[k] = std::exp(x[k]);
    model_.setParameters({par_.data(), static_cast<std::size_t>(p_)});
}

double FitEngine::objective(double* x) {
    for (int k = 0; k < p_; ++k) x[k] = std::min(x[k], kMaxLogParameter);
    applyParameters(x);
    double s = 0.0;
    for (int i = 0; i < n_; ++i) {
        const Cplx z = model_.impedance(f_[i]);
        mre_[i] = z.re;
        mim_[i] = z.im;
        rre_[i] = zre_[i] - z.re;
        rim_[i] = zim_[i] - z.im;
        s += wre_[i] * rre_[i] * rre_[i] + wim_[i] * rim_[i] * rim_[i];
    }
    return s;
}

void FitEngine::jacobian(const double* x) {
    applyParameters(x);
    Cplx dz[kMaxParameters];
    for (int i = 0; i < n_; ++i) {
        model_.impedance(f_[i], dz);
        double* re = &jac_[static_cast<std::size_t>(i) * kStride];
        double* im = &jac_[static_cast<std::size_t>(n_ + i) * kStride];
        for (int k = 0; k < p_; ++k) {
            re[k] = par_[k] * dz[k].re;
            im[k] = par_[k] * dz[k].im;
        }
    }
}

void FitEngine::normalEquations() {
    for (int k = 0; k < p_; ++k) {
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
    for (int k = 0; k < p_; ++k) {
        d_[k] = a_[k * kStride + k];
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
    if (rule >= kStartRuleCount || (rule >= 0 && kRuleParameters[rule] != model_.parameterCount()))
        rule = -1;
    const int n = n_;
    const double* f = f_.data();
    const double* zre = zre_.data();
    const double* zim = zim_.data();
    const double ln10 = std::log(10.0);

    const double r0 = zre[0];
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
    int k = m;
    for (int i = m; i >= 1; --i) {
        if (zim[i] / (r0 - zre[i]) > 0.3) {
            k = i;
            break;
        }
    }
    const double fk = f[k];
    const double d2 = (zre[k] - r0) * (zre[k] - r0) + (zim[k] - zim[0]) * (zim[k] - zim[0]);
    const double lnR = std::log(std::sqrt(d2) * 1.11 / (1.0 - zim[k] * zim[k] / d2));
    const double t = ((r0 - zre[k]) / zim[k]) * 0.951056516;
    const double lnY = t > 0.309016994
                           ? -1.3 * (std::log(t - 0.309016994) + lnR + 0.9 * std::log(6.28 * fk))
                           : -4.0 * ln10;
    const double lnTau = std::log(9.5 / f[n - 1]);

    double* x = x_.data();
    std::fill(x_.begin(), x_.end(), 0.0);
    x[0] = std::log(r0);
    x[1] = lnY;
    x[2] = std::log(0.9);
    x[3] = std::log(0.95) + lnR;

    std::array<double, kMaxParameters> stored{};
    switch (rule) {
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
            x[4] = -9.0 * ln10;
            x[5] = x[2];
            x[6] = std::log(0.05) + lnR;
            break;
        case 4:
            p_ = 6;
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
                x[c] = lnY + std::log(27.0) - i * std::log(3.0);
                trial({c});
            }
            break;
        }
        case 3:
            for (int i = 1; i <= 9; ++i) {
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
                    x[4] = ln10 + lnY + std::log(10.0 - 2.0 * j);
                    trial({3, 4, 6});
                }
            }
            break;
        case 7:
            for (int i = 0; i <= 9; ++i) {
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
                    x[c] = std::log(stored[c]) + (i - 1.1) * std::log(0.5);
                    trial({c});
                }
            }
            break;
    }
    x_ = best;
}

void FitEngine::standardErrors(LogSink* log) {
    for (int k = 0; k < p_; ++k) a_[k * kStride + k] = d_[k];
    if (n_ <= p_) {
        std::fill(err_.begin(), err_.end(), 0.0);
        say(log,
            formatC(" No degrees of freedom (%d points, %d parameters): standard errors set to 0.",
                    n_, p_));
        return;
    }
    double unit[kMaxParameters] = {};
    double e[kMaxParameters];
    for (int k = 0; k < p_; ++k) {
        unit[k] = 1.0;
        solveLdlt(a_.data(), p_, unit, e);
        unit[k] = 0.0;
        const double q = e[k];
        err_[k] = q <= 0.0 ? 0.0 : std::sqrt(s_ / (n_ - p_) * std::fabs(q));
        err_[k] *= std::exp(x_[k]);
    }
}

void FitEngine::setStartingValues(std::span<const double> values) {
    if (p_ == 0) p_ = model_.parameterCount();
    for (int k = 0; k < p_ && k < static_cast<int>(values.size()); ++k) x_[k] = std::log(values[k]);
    applyParameters(x_.data());
}

int FitEngine::fit(const FitRequest& request, LogSink* log) {
    if (request.firstCall) {
        say(log, "");
        say(log, " Starting calculations ...");
        say(log, formatC(" Select cycle: %d", request.cycle));
        say(log, request.automatic ? " Fitting mode: auto" : " Fitting mode: manual");
        for (int i = 0; i < n_; ++i)
            wre_[i] = wim_[i] = 1.0 / (zre_[i] * zre_[i] + zim_[i] * zim_[i]);
        say(log, " Searching initial parameters ...");
        err_.fill(0.0);
        a_.fill(0.0);
        iterations_ = 0;
        if (n_ == 0) return kFitNotConvergent;  // nothing to fit
        startingValues(request.startRule);
        if (!request.automatic) {
            applyParameters(x_.data());
            return kFitStartingValues;
        }
    } else if (n_ == 0) {
        return kFitNotConvergent;
    }

    double lambda = 0.01;
    say(log, " Starting fit function ...");
    s_ = objective(x_.data());
    say(log, " Starting main iteration loop:");
    int status = 0;
    int n = 0;
    bool converged = false;
    bool accepted = true;
    std::array<double, kMaxParameters> delta{};
    std::array<double, kMaxParameters> trialX{};
    do {
        ++n;
        if (log) log->line(formatC(" Number of iterations: %d, squares sum: %e", n, s_));
        jacobian(x_.data());
        normalEquations();
        accepted = false;
        for (int attempt = 0; attempt < kDampingTries; ++attempt) {
            for (int k = 0; k < p_; ++k) a_[k * kStride + k] = d_[k] + lambda;
            solveLdlt(a_.data(), p_, g_.data(), delta.data());
            for (int k = 0; k < p_; ++k) trialX[k] = x_[k] + delta[k];
            const double sTrial = objective(trialX.data());
            if (!(sTrial <= s_)) {  // a not-a-number sum is no decrease either
                lambda *= 10.0;
                continue;
            }
            lambda = std::max(lambda / 10.0, kMinLambda);
            double step = 0.0;
            for (int k = 0; k < p_; ++k) step += std::exp(trialX[k]) * std::fabs(delta[k]);
            x_ = trialX;
            converged = step < kStepTolerance || (s_ - sTrial) / s_ < kDecreaseTolerance;
            s_ = sTrial;
            accepted = true;
            break;
        }
        if (!accepted) status = kFitNotConvergent;
    } while (n < request.maxIterations && !converged && accepted);
    iterations_ = n;

    if (n == request.maxIterations)
        status = kFitMaxIterations;
    else if (converged)
        status = kFitConverged;
    if (status != kFitNotConvergent) standardErrors(log);
    applyParameters(x_.data());
    return status;
}

const char* fitStatusLine(int status) {
    switch (status) {
        case kFitNotConvergent: return "Analysing file ... Data not convergent.";
        case kFitMaxIterations: return "Analysing file ... Max iterations break.";
        default: return "Analysing file ... Done";
    }
}

std::optional<Message> nonPositiveStartingValue(const std::vector<ModelParameter>& parameters) {
    for (const ModelParameter& p : parameters)
        if (!(p.value > 0.0) || !std::isfinite(p.value))
            return Message{"Warning", "The starting value of " + p.name + " must be positive."};
    return std::nullopt;
}

}  // namespace quellon
