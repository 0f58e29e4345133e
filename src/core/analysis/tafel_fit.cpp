/*
 * Fits the Tafel current–potential model (activation only, or activation with a diffusion-limited
 * cathodic branch) to measured points by damped Gauss–Newton on theta, where every parameter
 * except Ekor is a natural logarithm, and returns the parameters in base units. Tafel_fit builds a
 * TafelFitter, which sets the point weights, runs Tafel_start_values to get an Ekor and a current
 * grid point, then runs Tafel_iterate. Tafel_iterate alternates normalEquations (through the
 * cached exponentials in terms_) with Tafel_solve, then computes standard errors and converts to V
 * and A/cm2. With log weighting, Tafel_fit starts the fit again from Ekor values shifted by whole
 * point spacings and keeps the lowest sum.
 */
#include "core/analysis/tafel_fit.h"

#include <algorithm>
#include <cmath>

#include "core/common/number.h"
#include "core/common/vector_math.h"

namespace quellon {

namespace {

constexpr double kLn10 = 2.302585092994046;  // ln 10 rounded to double

// The loops over the points, written so that they vectorise: 10^x is taken
// as e^(x ln 10) with the arguments clamped as Tafel_model clamps them (and
// below e^-708, where the true value is too small to matter).
QUELLON_VECTOR_CLONES void exponentials(const float* Ev, std::size_t n, double Ekor, double Ba,
                                        double Bc, double* up, double* down) {
    // 10^300 written as a power of e; the model and the derivative rows use the same clamp.
    const double limit = 300.0 * kLn10;
    for (std::size_t i = 0; i < n; ++i) {
        const double E = Ev[i];
        const double u = (E - Ekor) / Ba;
        const double v = (Ekor - E) / Bc;
        // The anodic exponent is clamped on both sides, matching the std::clamp in Tafel_model.
        up[i] = expBounded(u > 300.0 ? limit : u < -300.0 ? -limit : kLn10 * u);
        // The cathodic exponent is clamped only above, as in Tafel_model; the extra floor at -708
        // only keeps the argument of expBounded in range.
        const double b = v > 300.0 ? limit : kLn10 * v;
        down[i] = expBounded(b < -708.0 ? -708.0 : b);
    }
}

QUELLON_VECTOR_CLONES void activationModel(const double* up, const double* down, std::size_t n,
                                           double Jkor, double* model) {
    // Both branches share Jkor: model = Jkor*10^((E-Ekor)/Ba) - Jkor*10^((Ekor-E)/Bc), which is
    // zero at E = Ekor.
    for (std::size_t i = 0; i < n; ++i) model[i] = Jkor * up[i] - Jkor * down[i];
}

QUELLON_VECTOR_CLONES void diffusionModel(const double* up, const double* down, std::size_t n,
                                          double Ja, double Jc, double JLc, double* model) {
    for (std::size_t i = 0; i < n; ++i) {
        const double x = Jc * down[i];
        // The cathodic current x saturates at JLc: x/(1+x/JLc) approaches JLc as x grows and
        // approaches x when x << JLc.
        model[i] = Ja * up[i] - x / (1.0 + x / JLc);
    }
}

// residuals = weight * (j - model) (weight 1 when none); returns their sum
// of squares in four interleaved partial sums.
QUELLON_VECTOR_CLONES double residualSquares(const float* j, const double* model,
                                             const double* weight, std::size_t n,
                                             double* residuals) {
    if (weight)
        for (std::size_t i = 0; i < n; ++i)
            residuals[i] = weight[i] * (static_cast<double>(j[i]) - model[i]);
    else
        for (std::size_t i = 0; i < n; ++i) residuals[i] = static_cast<double>(j[i]) - model[i];
    return dotProduct(residuals, residuals, n);
}

// The Jacobian's columns d model / d theta (theta = ln Jkor, ln Ba, ln Bc,
// Ekor, ln Jc, ln JLc) from the shared exponentials.
struct ColumnInput {
    const float* E;
    const double* up;
    const double* down;
    std::size_t n;
    // invBa, invBc and invJLc are reciprocals computed once per parameter set; Jc and invJLc are
    // read only by diffusionColumns.
    double Ekor, Jkor, Jc, invBa, invBc, invJLc;
};

// With a = Jkor*up and c = Jkor*down: d/d ln Jkor = a - c; d/d ln Ba = -(E-Ekor)*ln10*a/Ba; d/d ln
// Bc of -c = (Ekor-E)*ln10*c/Bc; d/dEkor = -(ln10*a/Ba + ln10*c/Bc).
QUELLON_VECTOR_CLONES void activationColumns(const ColumnInput& in, double* c0, double* c1,
                                             double* c2, double* c3) {
    for (std::size_t i = 0; i < in.n; ++i) {
        const double E = in.E[i];
        const double a = in.Jkor * in.up[i];
        const double aB = kLn10 * a * in.invBa;
        const double c = in.Jkor * in.down[i];
        const double cB = kLn10 * c * in.invBc;
        c0[i] = a - c;
        c1[i] = -(E - in.Ekor) * aB;
        c2[i] = (in.Ekor - E) * cB;
        c3[i] = -(aB + cB);
    }
}

// The cathodic term is s = x/(1+x/JLc) with x = Jc*down, so ds/dx = s^2/x^2 and ds/d ln Jc = s^2/x
// = qx; ds/d ln JLc = s^2/JLc. Jkor enters only the anodic term here, so c0 is a alone.
QUELLON_VECTOR_CLONES void diffusionColumns(const ColumnInput& in, double* c0, double* c1,
                                            double* c2, double* c3, double* c4, double* c5) {
    for (std::size_t i = 0; i < in.n; ++i) {
        const double E = in.E[i];
        const double a = in.Jkor * in.up[i];
        const double aB = kLn10 * a * in.invBa;
        const double x = in.Jc * in.down[i];
        const double s = x / (1.0 + x * in.invJLc);
        const double qx = s * s / x;  // q / x, q = s^2
        const double cB = kLn10 * qx * in.invBc;
        c0[i] = a;
        c1[i] = -(E - in.Ekor) * aB;
        c2[i] = (in.Ekor - E) * cB;
        c3[i] = -(aB + cB);
        c4[i] = -qx;
        c5[i] = -s * s * in.invJLc;
    }
}

// Multiplies each row of a column by its point's factor, which is a weight or the log-residual
// factor 1/(m ln 10).
QUELLON_VECTOR_CLONES void scaleColumn(double* column, const double* factor, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) column[i] *= factor[i];
}

// theta <-> parameters: ln Jkor, ln Ba, ln Bc, Ekor, ln Jc, ln JLc.
void toTheta(const TafelResult& p, double theta[6]) {
    // Every field but Ekor must be positive, because the logarithm of zero or of a negative value
    // is not finite.
    theta[0] = std::log(p.Jkor);
    theta[1] = std::log(p.Ba);
    theta[2] = std::log(p.Bc);
    theta[3] = p.Ekor;
    theta[4] = std::log(p.Jc);
    theta[5] = std::log(p.JLc);
}

// Only the first n fields are written: with n = 4, Jc and JLc keep whatever values p already
// holds.
void fromTheta(const double theta[6], int n, TafelResult& p) {
    double* fields[6] = {&p.Jkor, &p.Ba, &p.Bc, &p.Ekor, &p.Jc, &p.JLc};
    for (int k = 0; k < n; ++k) *fields[k] = k == 3 ? theta[k] : std::exp(theta[k]);
}

// Fitting units (mV, uA/cm2, mV/decade) <-> base units (V, A/cm2, V/decade).
void toBaseUnits(TafelResult& p) {
    // mV -> V and uA/cm2 -> A/cm2.
    p.Jkor *= 1e-6;
    p.Jc *= 1e-6;
    p.JLc *= 1e-6;
    p.Ba *= 0.001;
    p.Bc *= 0.001;
    p.Ekor *= 0.001;
}

void toFittingUnits(TafelResult& p) {
    p.Jkor *= 1e6, p.Jc *= 1e6, p.JLc *= 1e6;
    p.Ba *= 1e3, p.Bc *= 1e3, p.Ekor *= 1e3;
}

}  // namespace

// Evaluates one point in fitting units. Example: Ekor=-500, Ba=60, E=-440 gives u=1, so the anodic
// term is 10*Jkor.
double Tafel_model(const TafelResult& p, double E) {
    const double u = std::clamp((E - p.Ekor) / p.Ba, -300.0, 300.0);
    const double v = std::min((p.Ekor - E) / p.Bc, 300.0);
    const double anodic = p.Jkor * std::exp(kLn10 * u);
    if (p.analysisType == TAFEL_ACTIVATION_DIFFUSION) {
        const double x = p.Jc * std::exp(kLn10 * v);
        return anodic - x / (1.0 + x / p.JLc);
    }
    return anodic - p.Jkor * std::exp(kLn10 * v);
}

// Weighted fits keep the slopes inside [slopeMin, slopeMax]; an unweighted fit leaves them free.
TafelFitOptions tafelFitOptions(int weighting) {
    TafelFitOptions o;
    o.weighting = weighting;
    o.boundSlopes = weighting != TAFEL_WEIGHT_NONE;
    return o;
}

// Any value that is not LOG or BALANCED is named "none".
const char* tafelWeightingName(int weighting) {
    switch (weighting) {
        case TAFEL_WEIGHT_LOG:
            return "log";
        case TAFEL_WEIGHT_BALANCED:
            return "balanced";
        default:
            return "none";
    }
}

// Returns -1 for a name that matches none of the three.
int tafelWeightingFromName(const std::string& name) {
    for (int w : {TAFEL_WEIGHT_NONE, TAFEL_WEIGHT_LOG, TAFEL_WEIGHT_BALANCED})
        if (name == tafelWeightingName(w)) return w;
    return -1;
}

// Sets up everything that depends only on the points: the E extremes and, for weighted fits, the
// per-point weights (plus log10|j| for log weighting).
TafelFitter::TafelFitter(const std::vector<float>& E, const std::vector<float>& j, TafelLog* log,
                         const TafelFitOptions& options)
    : E_(E), j_(j), log_(log), options_(options) {
    const std::size_t n = E_.size();
    if (n > 0) {
        // Emin_ and Emax_ give jacobianColumns the extreme exponents over all points, because the
        // exponents are monotonic in E.
        const auto [low, high] = std::minmax_element(E_.begin(), E_.end());
        Emin_ = *low;
        Emax_ = *high;
    }
    // With no weighting, weight_ stays empty; the residual and Jacobian code checks for empty to
    // mean weight 1.
    if (options_.weighting == TAFEL_WEIGHT_NONE) return;
    weight_.assign(n, 1.0);
    if (options_.weighting == TAFEL_WEIGHT_LOG) {
        // A point without current has no logarithm: it does not count.
        logJ_.assign(n, 0.0);
        // A log-weighted point's weight is only 0 or 1; it switches the point off rather than
        // scaling it.
        for (std::size_t i = 0; i < n; ++i) {
            if (j_[i] == 0.0f)
                weight_[i] = 0.0;
            else
                logJ_[i] = std::log10(std::fabs(static_cast<double>(j_[i])));
        }
        return;
    }
    // Balanced: each branch carries half of the total weight.
    const auto anodic = static_cast<std::size_t>(
        std::count_if(j_.begin(), j_.end(), [](float v) { return v > 0.0f; }));
    const auto cathodic = static_cast<std::size_t>(
        std::count_if(j_.begin(), j_.end(), [](float v) { return v < 0.0f; }));
    // With only one branch present the weights all stay 1.
    if (anodic == 0 || cathodic == 0) return;
    // Each branch's squared weights sum to n/2. Example: n=100, 80 anodic, 20 cathodic gives
    // wa^2=0.625 (×80=50) and wc^2=2.5 (×20=50).
    const double wa = std::sqrt(static_cast<double>(n) / (2.0 * static_cast<double>(anodic)));
    const double wc = std::sqrt(static_cast<double>(n) / (2.0 * static_cast<double>(cathodic)));
    // A point with zero current belongs to neither branch and keeps weight 1.
    for (std::size_t i = 0; i < n; ++i) weight_[i] = j_[i] > 0.0f ? wa : j_[i] < 0.0f ? wc : 1.0;
}

// Writes a log line only when a log was given.
void TafelFitter::line(const std::string& text) const {
    if (log_) log_->append(text);
}

// Caches the exponentials, which depend only on Ekor, Ba and Bc, so that trials that change only
// Jkor, Jc or JLc skip the exp calls.
void TafelFitter::computeTerms(const TafelResult& p, Terms& t) const {
    const std::size_t n = E_.size();
    t.up.resize(n);
    t.down.resize(n);
    t.model.resize(n);
    exponentials(E_.data(), n, p.Ekor, p.Ba, p.Bc, t.up.data(), t.down.data());
    t.Ekor = p.Ekor;
    t.Ba = p.Ba;
    t.Bc = p.Bc;
    t.invBa = 1.0 / p.Ba;
    t.invBc = 1.0 / p.Bc;
    t.valid = false;  // the model values follow in objective()
}

// Exact comparison: any change to any parameter forces objective to recompute the model in terms_.
bool TafelFitter::sameParameters(const TafelResult& p, const Terms& t) const {
    return t.valid && t.Ekor == p.Ekor && t.Ba == p.Ba && t.Bc == p.Bc && t.Jkor == p.Jkor &&
           t.Jc == p.Jc && t.JLc == p.JLc;
}

double TafelFitter::objective(const TafelResult& p, Terms& t,
                              std::vector<double>& residuals) const {
    // The exponentials are recomputed only when the point count or Ekor, Ba or Bc differ from the
    // cache.
    if (t.up.size() != E_.size() || t.Ekor != p.Ekor || t.Ba != p.Ba || t.Bc != p.Bc)
        computeTerms(p, t);
    const std::size_t n = E_.size();
    residuals.resize(n);
    if (p.analysisType == TAFEL_ACTIVATION_DIFFUSION)
        diffusionModel(t.up.data(), t.down.data(), n, p.Jkor, p.Jc, p.JLc, t.model.data());
    else
        activationModel(t.up.data(), t.down.data(), n, p.Jkor, t.model.data());
    double sum = 0.0;
    if (options_.weighting == TAFEL_WEIGHT_LOG) {
        for (std::size_t i = 0; i < n; ++i) {
            const double m = t.model[i];
            // Residual in decades: log10|j| - log10|model|, with |model| floored at 1e-300 so that
            // a zero model gives a finite log. Switched-off points contribute 0.
            const double r =
                weight_[i] == 0.0 ? 0.0 : logJ_[i] - std::log10(std::max(std::fabs(m), 1e-300));
            residuals[i] = r;
            sum += r * r;
        }
    } else {
        // For the none and balanced weightings, the residual is weight*(j - model).
        sum = residualSquares(j_.data(), t.model.data(), weight_.empty() ? nullptr : weight_.data(),
                              n, residuals.data());
    }
    // Recording the current parameters and setting valid lets sameParameters recognise this cache
    // later.
    t.Jkor = p.Jkor;
    t.Jc = p.Jc;
    t.JLc = p.JLc;
    t.invJLc = 1.0 / p.JLc;
    t.valid = true;
    return sum;
}

double TafelFitter::Tafel_sum_of_squares(const TafelResult& p,
                                         std::vector<double>& residuals) const {
    return objective(p, terms_, residuals);
}

// Works in fitting units (mV, uA/cm2, mV/decade). The fixed slopes 60 and 120 and the JLc are
// kept; only the currents are searched.
void TafelFitter::Tafel_start_values(TafelResult& p) const {
    p.Jkor = 2.0;
    p.Ba = 60.0;
    p.Bc = 120.0;
    p.Jc = 2.1;
    p.JLc = 20.0;
    p.Rpol = 0.0;

    // Ekor: the first sign change of the current, interpolated.
    const std::size_t n = E_.size();
    // With no sign change in j, Ekor stays at the first potential.
    p.Ekor = n > 0 ? static_cast<double>(E_[0]) : 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double j0 = j_[i], j1 = j_[i + 1];
        if (j0 * j1 > 0.0) continue;
        if (j0 == 0.0)
            p.Ekor = E_[i];
        else if (j1 == 0.0)
            p.Ekor = E_[i + 1];
        else
            p.Ekor = static_cast<double>(E_[i]) -
                     (static_cast<double>(E_[i + 1]) - static_cast<double>(E_[i])) * j0 / (j1 - j0);
        break;
    }

    // Ekor and the slopes stay fixed in the search: the exponential terms
    // are computed once.
    std::vector<double> residuals;
    // A local cache, so that terms_ is left unchanged by the search.
    Terms t;
    double best = objective(p, t, residuals);
    if (p.analysisType == TAFEL_ACTIVATION_DIFFUSION) {
        for (int k = 0; k <= 9; ++k) {
            // Jc runs from 0.001 to 19.683 in factors of 3, and JLc is 1, 4, 16 or 64 times Jc.
            const double Jc = 0.001 * std::pow(3.0, k);
            for (int m = 0; m <= 3; ++m) {
                TafelResult trial = p;
                trial.Jc = Jc;
                trial.JLc = Jc * std::pow(4.0, m);
                // Jkor equals the cathodic term at E = Ekor, which keeps the model's zero at the
                // chosen Ekor.
                trial.Jkor = Jc / (1.0 + Jc / trial.JLc);
                const double s = objective(trial, t, residuals);
                if (s < best) {
                    best = s;
                    p = trial;
                }
            }
        }
    } else {
        for (int k = 0; k <= 9; ++k) {
            TafelResult trial = p;
            // Ten Jkor values from 0.001 to 19.683 in factors of 3. A trial is kept only when it
            // lowers the sum below the default start.
            trial.Jkor = 0.001 * std::pow(3.0, k);
            const double s = objective(trial, t, residuals);
            if (s < best) {
                best = s;
                p = trial;
            }
        }
    }
}

// jacobianRow and jacobianColumns read terms_.model and terms_.invJLc, so terms_ must hold the
// model at exactly p; the residuals computed here are discarded.
void TafelFitter::ensureTerms(const TafelResult& p) {
    if (!sameParameters(p, terms_)) {
        std::vector<double> scratch;
        objective(p, terms_, scratch);
    }
}

inline void TafelFitter::jacobianRow(const TafelResult& p, std::size_t i, double row[6]) const {
    const double E = E_[i];
    // Reciprocals once per parameter set: divisions cost more than the rest.
    const double invBa = terms_.invBa, invBc = terms_.invBc;
    // The shared terms; the derivative's own clamps (none on the anodic
    // term, +-200 decades on the cathodic one) where they differ.
    const double u = (E - p.Ekor) * invBa;
    // Outside ±300 decades the derivative uses the unclamped exponential rather than the model's
    // clamped one.
    const double up = (u > 300.0 || u < -300.0) ? std::exp(kLn10 * u) : terms_.up[i];
    const double vRaw = (p.Ekor - E) * invBc;
    // The cathodic derivative uses its own ±200-decade clamp; inside it the cached value is the
    // same.
    const double down = (vRaw > 200.0 || vRaw < -200.0)
                            ? std::exp(kLn10 * std::clamp(vRaw, -200.0, 200.0))
                            : terms_.down[i];
    const double a = p.Jkor * up;
    const double aB = kLn10 * a * invBa;
    row[1] = -(E - p.Ekor) * aB;
    if (p.analysisType != TAFEL_ACTIVATION_DIFFUSION) {
        const double c = p.Jkor * down;
        const double cB = kLn10 * c * invBc;
        row[0] = a - c;
        row[2] = (p.Ekor - E) * cB;
        row[3] = -(aB + cB);
        row[4] = row[5] = 0.0;
    } else {
        const double x = p.Jc * down;
        const double s = x / (1.0 + x * terms_.invJLc);
        const double qx = s * s / x;  // q / x, q = s^2
        const double cB = kLn10 * qx * invBc;
        row[0] = a;
        row[2] = (p.Ekor - E) * cB;
        row[3] = -(aB + cB);
        row[4] = -qx;
        row[5] = -s * s * terms_.invJLc;
    }
    if (options_.weighting == TAFEL_WEIGHT_LOG) {
        // d log10|m| = dm / (m ln 10).
        const double m = terms_.model[i];
        // A switched-off point gets a zero row; a model smaller than 1e-300 in size keeps its sign
        // so that the factor stays finite.
        const double f =
            weight_[i] == 0.0
                ? 0.0
                : 1.0 / (kLn10 * (std::fabs(m) < 1e-300 ? std::copysign(1e-300, m) : m));
        for (int k = 0; k < 6; ++k) row[k] *= f;
    } else if (!weight_.empty()) {
        for (int k = 0; k < 6; ++k) row[k] *= weight_[i];
    }
}

// Stores all rows, row i at offset 6*i, six entries each even for the four-parameter model, whose
// last two are 0.
void TafelFitter::Tafel_jacobian(const TafelResult& p) {
    ensureTerms(p);
    const std::size_t n = E_.size();
    jacobian_.resize(n * 6);
    for (std::size_t i = 0; i < n; ++i) jacobianRow(p, i, &jacobian_[i * 6]);
}

bool TafelFitter::jacobianColumns(const TafelResult& p) {
    // The columns share the exponentials of the residuals unless a point
    // lies where the derivative's own clamps differ from the model's (none
    // on the anodic term, +-200 decades on the cathodic one): then the rows
    // are taken one by one.
    const std::size_t n = E_.size();
    const double invBa = terms_.invBa, invBc = terms_.invBc;
    // The extreme exponents over all points come from Emin_ and Emax_; the margins of 1 decade
    // below the 300 and 200 clamps make sure no point falls where the row path would differ.
    const double uLow = (Emin_ - p.Ekor) * invBa, uHigh = (Emax_ - p.Ekor) * invBa;
    const double vLow = (p.Ekor - Emax_) * invBc, vHigh = (p.Ekor - Emin_) * invBc;
    if (!(std::fabs(uLow) < 299.0 && std::fabs(uHigh) < 299.0 && std::fabs(vLow) < 199.0 &&
          std::fabs(vHigh) < 199.0))
        return false;
    const bool diffusion = p.analysisType == TAFEL_ACTIVATION_DIFFUSION;
    const int count = diffusion ? 6 : 4;
    // Column k starts at k*n. In the activation case columns 4 and 5 are left unwritten and only
    // the first four are scaled.
    columns_.resize(6 * n);
    double* c[6];
    for (int k = 0; k < 6; ++k) c[k] = columns_.data() + static_cast<std::size_t>(k) * n;
    const ColumnInput in{
        E_.data(), terms_.up.data(), terms_.down.data(), n, p.Ekor, p.Jkor, p.Jc, invBa,
        invBc,     terms_.invJLc};
    if (diffusion)
        diffusionColumns(in, c[0], c[1], c[2], c[3], c[4], c[5]);
    else
        activationColumns(in, c[0], c[1], c[2], c[3]);
    const double* factor = nullptr;
    if (options_.weighting == TAFEL_WEIGHT_LOG) {
        // d log10|m| = dm / (m ln 10).
        factor_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double m = terms_.model[i];
            factor_[i] =
                weight_[i] == 0.0
                    ? 0.0
                    : 1.0 / (kLn10 * (std::fabs(m) < 1e-300 ? std::copysign(1e-300, m) : m));
        }
        factor = factor_.data();
    } else if (!weight_.empty()) {
        factor = weight_.data();
    }
    if (factor)
        for (int k = 0; k < count; ++k) scaleColumn(c[k], factor, n);
    return true;
}

// Fills A_ (N×N, symmetric) with J^T J and g_ with J^T r at p. With null residuals g_ is 0, as
// when only J^T J is wanted for the covariance.
template <int N>
void TafelFitter::normalEquations(const TafelResult& p, const std::vector<double>* residuals) {
    ensureTerms(p);
    const std::size_t points = E_.size();
    if (jacobianColumns(p)) {
        // J^T J and J^T r as dot products of the columns.
        for (int a = 0; a < N; ++a) {
            const double* ca = columns_.data() + static_cast<std::size_t>(a) * points;
            g_[a] = residuals ? dotProduct(ca, residuals->data(), points) : 0.0;
            for (int b = 0; b <= a; ++b)
                A_[a][b] = A_[b][a] =
                    dotProduct(ca, columns_.data() + static_cast<std::size_t>(b) * points, points);
        }
        return;
    }
    // J^T J and J^T r in one pass over the points, the rows never stored.
    double A[N][N] = {}, g[N] = {};
    // Fallback when some exponent lies beyond the derivative's clamps: the rows are summed into
    // local arrays, then copied into the members.
    for (std::size_t i = 0; i < points; ++i) {
        double row[6];
        jacobianRow(p, i, row);
        for (int a = 0; a < N; ++a) {
            if (residuals) g[a] += row[a] * (*residuals)[i];
            for (int b = 0; b <= a; ++b) A[a][b] += row[a] * row[b];
        }
    }
    for (int a = 0; a < N; ++a) {
        g_[a] = g[a];
        for (int b = 0; b <= a; ++b) A_[a][b] = A_[b][a] = A[a][b];
    }
}

// Solves A_ delta_ = g_ for the leading n×n block; a non-positive pivot is not detected.
void TafelFitter::Tafel_solve(int n) {
    // L*D*L^T of the damped normal matrix, without pivoting; L is kept below
    // the diagonal of work_, the reciprocal pivots in inversePivot_.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) work_[i][k] = A_[i][k];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            double sum = work_[i][j];
            // The subtracted term is L_ik*L_jk*D_k, because inversePivot_ holds 1/D.
            for (int k = 0; k < j; ++k) sum -= work_[i][k] * work_[j][k] / inversePivot_[k];
            work_[i][j] = sum * inversePivot_[j];  // L_ij
        }
        double d = work_[i][i];
        for (int k = 0; k < i; ++k) d -= work_[i][k] * work_[i][k] / inversePivot_[k];
        // D_i = A_ii minus the sum over k of L_ik^2 * D_k.
        inversePivot_[i] = 1.0 / d;
    }
    // L y = g, then y / D, then L^T delta = y.
    double y[6];
    for (int i = 0; i < n; ++i) {
        double sum = g_[i];
        for (int k = 0; k < i; ++k) sum -= work_[i][k] * y[k];
        y[i] = sum;
    }
    for (int i = 0; i < n; ++i) y[i] *= inversePivot_[i];
    // work_[k][i] is L_ki, so this loop runs over the columns of L^T.
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < n; ++k) sum -= work_[k][i] * delta_[k];
        delta_[i] = sum;
    }
}

// Levenberg–Marquardt on theta starting from p in fitting units; on success p is returned in base
// units with Rpol set.
TafelStatus TafelFitter::Tafel_iterate(TafelResult& p) {
    line("Starting main iteration loop:");
    if (log_) log_->pause(1.0);
    const int n = parameterCount(p.analysisType);
    const std::size_t points = E_.size();

    double theta[6];
    toTheta(p, theta);
    const TafelOptions& solver = options_.solver;
    double lambda = solver.initialDamping;
    std::vector<double> residuals, trialResiduals;
    // The first objective fills terms_ at the start point, so the first normalEquations call finds
    // its cache already valid.
    double S = objective(p, terms_, residuals);
    // -1 marks a parameter with no standard error; it stays when computeStdErrors returns early.
    stdErrors_.fill(-1.0);
    // The slope bounds are compared in log space because theta[1] and theta[2] are ln Ba and ln
    // Bc.
    const double lowSlope = std::log(options_.slopeMin), highSlope = std::log(options_.slopeMax);

    line(formatC("\n%-15.15s%15s", "Iteration No;", "Squares sum"));
    if (log_) log_->pause(0.1);

    bool converged = false;
    bool accepted = true;
    int k = 0;
    int restarts = 0;
    double restartSum = S;
    while (true) {
        ++k;
        line(formatC("%9d;%20e", k, S));
        if (log_) log_->pause(0.01);

        TafelResult current = p;
        // current must reproduce trialParams bit for bit, so that the terms_ swapped in after a
        // step match in sameParameters.
        fromTheta(theta, n, current);
        if (n == 6)
            normalEquations<6>(current, &residuals);
        else
            normalEquations<4>(current, &residuals);
        if (options_.boundSlopes) {
            // A slope at its bound that the gradient pushes outwards stays
            // there: it leaves the step so that the others can move freely.
            for (int a : {1, 2}) {
                const bool atLow = theta[a] <= lowSlope + 1e-12,
                           atHigh = theta[a] >= highSlope - 1e-12;
                if (!((atLow && g_[a] < 0.0) || (atHigh && g_[a] > 0.0))) continue;
                // The frozen slope's row and column become an identity row with a zero gradient,
                // so Tafel_solve gives it a zero step.
                for (int b = 0; b < n; ++b) A_[a][b] = A_[b][a] = 0.0;
                A_[a][a] = 1.0;
                g_[a] = 0.0;
            }
        }
        // The undamped diagonal is kept so that each retry adds its own lambda to it, not to an
        // earlier damped value.
        for (int a = 0; a < n; ++a) diagonal_[a] = A_[a][a];

        accepted = false;
        for (int tries = 0; tries < solver.dampingTries; ++tries) {
            // Damping is added to the diagonal as a constant, not in proportion to it.
            for (int a = 0; a < n; ++a) A_[a][a] = diagonal_[a] + lambda;
            Tafel_solve(n);
            double trial[6];
            std::copy(theta, theta + 6, trial);
            for (int a = 0; a < n; ++a) {
                trial[a] = theta[a] + delta_[a];
                // Logarithms are capped so that exp in fromTheta stays finite; Ekor at index 3 has
                // no cap.
                if (a != 3) trial[a] = std::min(trial[a], solver.maxLogParameter);
                if (options_.boundSlopes && (a == 1 || a == 2))
                    trial[a] = std::clamp(trial[a], lowSlope, highSlope);
            }
            TafelResult trialParams = p;
            fromTheta(trial, n, trialParams);
            // The trial uses its own cache, so a rejected step leaves terms_ at the accepted
            // parameters.
            const double S2 = objective(trialParams, trialTerms_, trialResiduals);
            // A step is taken only when it does not increase the sum; a sum
            // that is not a number never counts as a decrease.
            if (!(S2 <= S)) {
                // At the minimum every step changes the sum by rounding only:
                // that is convergence at the current parameters, not a failure.
                if (std::isfinite(S2) && (S2 - S) <= solver.decreaseTolerance * S) {
                    converged = true;
                    accepted = true;
                    break;
                }
                // Each rejection raises damping; after dampingTries rejections accepted stays
                // false and the loop ends.
                lambda *= solver.dampingFactor;
                continue;
            }
            lambda /= solver.dampingFactor;
            double step = 0.0;
            for (int a = 0; a < n; ++a) {
                // A bounded slope moves by less than its step.
                const double d = options_.boundSlopes ? trial[a] - theta[a] : delta_[a];
                // For the logarithmic parameters, |d theta| * value approximates the change of the
                // parameter itself; Ekor's change is taken directly.
                step += std::fabs(d) * (a == 3 ? 1.0 : std::exp(trial[a]));
            }
            // Converged when the step is small or the relative decrease is below tolerance, for
            // example S 100 -> 99.9999 with tolerance 1e-6.
            converged = step < solver.stepTolerance || (S - S2) / S < solver.decreaseTolerance;
            std::copy(trial, trial + 6, theta);
            S = S2;
            residuals.swap(trialResiduals);
            // The accepted trial's cache becomes terms_, so the next iteration's ensureTerms need
            // not recompute it.
            std::swap(terms_, trialTerms_);
            accepted = true;
            break;
        }
        // The weighted fits do not trust a stop after heavy damping: a small
        // step then says little. They start again with light damping until
        // a restart no longer lowers the sum.
        if (converged && options_.weighting != TAFEL_WEIGHT_NONE && k < solver.maxIterations &&
            restarts < solver.maxRestarts && S < restartSum * (1.0 - solver.restartGain)) {
            // Example with restartGain 0.01: restartSum 100 and S 98 restart; a later S of 97.5
            // against 98 does not, and the loop stops.
            ++restarts;
            restartSum = S;
            lambda = solver.initialDamping;
            converged = false;
            continue;
        }
        if (!accepted || converged || k >= solver.maxIterations) break;
    }
    iterations_ = k;
    sumOfSquares_ = S;

    // Reaching maxIterations reports kIterationLimit even if that last step also converged; only
    // kFailed returns without results.
    const TafelStatus status = k >= solver.maxIterations ? TafelStatus::kIterationLimit
                               : converged               ? TafelStatus::kConverged
                                                         : TafelStatus::kFailed;
    if (status == TafelStatus::kFailed) return status;
    // Fewer points than parameters is accepted only for an exact fit with S = 0.
    if (points < static_cast<std::size_t>(n) && S > 0.0) return TafelStatus::kNoResult;

    fromTheta(theta, n, p);
    // Standard errors are computed while p is still in fitting units, because computeStdErrors
    // scales them itself.
    computeStdErrors(p, n);
    toBaseUnits(p);
    // Stern–Geary in base units: Ba=0.06, Bc=0.12, Jkor=1e-6 gives 0.0072/(0.18*1e-6*2.303), about
    // 1.74e4 (ohm·cm2).
    p.Rpol = std::fabs(p.Ba * p.Bc / ((p.Ba + p.Bc) * p.Jkor * 2.303));
    return status;
}

// Needs more points than parameters; reuses A_, g_ and Tafel_solve, so it must run after the
// iteration has finished with them.
void TafelFitter::computeStdErrors(const TafelResult& p, int n) {
    // Covariance of theta: s^2 (J^T J)^-1 at the end, s^2 = S / (count - p).
    const std::size_t points = E_.size();
    if (points <= static_cast<std::size_t>(n)) return;
    if (n == 6)
        normalEquations<6>(p, nullptr);
    else
        normalEquations<4>(p, nullptr);
    const double s2 = sumOfSquares_ / static_cast<double>(points - static_cast<std::size_t>(n));
    const double value[6] = {p.Jkor, p.Ba, p.Bc, 1.0, p.Jc, p.JLc};
    const double scale[6] = {1e-6, 1e-3, 1e-3, 1e-3, 1e-6, 1e-6};
    // J^T J scaled to a unit diagonal before it is inverted: the parameters
    // differ by orders of magnitude in their sensitivities, and an unscaled
    // nearly singular matrix gives variances that are rounding noise.
    double unit[6];
    for (int a = 0; a < n; ++a) {
        // A non-positive or NaN diagonal leaves every error at -1.
        if (!(A_[a][a] > 0.0)) return;
        unit[a] = 1.0 / std::sqrt(A_[a][a]);
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) A_[a][b] *= unit[a] * unit[b];
    for (int k = 0; k < n; ++k) {
        // Solving against unit vector k gives column k of the inverse; only its diagonal entry
        // delta_[k] is used.
        for (int a = 0; a < n; ++a) g_[a] = a == k ? 1.0 : 0.0;
        Tafel_solve(n);
        // The unit scaling is undone: (J^T J)^-1_kk = inverse of scaled matrix_kk * unit_k^2.
        const double variance = s2 * delta_[k] * unit[k] * unit[k];
        // theta holds logarithms but for Ekor: d param = param * d theta.
        const double se = std::sqrt(variance) * std::fabs(value[k]) * scale[k];
        // A negative or non-finite result is reported as -1.
        stdErrors_[static_cast<std::size_t>(k)] = std::isfinite(se) && variance >= 0.0 ? se : -1.0;
    }
}

// r is in base units (V/decade) while options' slope bounds are in mV/decade, hence the factor
// 1000.
std::vector<std::string> tafelSlopeWarnings(const TafelResult& r, const TafelFitOptions& options) {
    std::vector<std::string> out;
    if (r.analysisType != TAFEL_ACTIVATION && r.analysisType != TAFEL_ACTIVATION_DIFFUSION)
        return out;
    auto runaway = [&](double slope) {
        const double mV = slope * 1000.0;
        // A slope over 1000 mV/decade, or a NaN slope, counts as runaway.
        if (!(mV <= 1000.0)) return true;
        // A bounded slope that ends within a relative 1e-6 of either bound also counts.
        return options.boundSlopes &&
               (std::fabs(mV - options.slopeMax) <= 1e-6 * options.slopeMax ||
                std::fabs(mV - options.slopeMin) <= 1e-6 * options.slopeMin);
    };
    if (runaway(r.Ba))
        out.push_back(
            "the anodic branch looks passive or diffusion-limited: the anodic slope is not a Tafel "
            "slope");
    if (runaway(r.Bc))
        out.push_back(
            "the cathodic branch looks diffusion-limited: the cathodic slope is not a Tafel slope");
    return out;
}

// E and j are in fitting units (mV, uA/cm2); the result is in base units.
TafelFitSummary Tafel_fit(const std::vector<float>& E, const std::vector<float>& j,
                          int analysisType, TafelLog* log, const TafelFitOptions& options) {
    TafelFitter fitter(E, j, log, options);
    TafelResult result;
    result.analysisType = analysisType;
    if (log) log->append("\nSearching initial parameters ...");
    fitter.Tafel_start_values(result);
    if (log) {
        log->pause(0.1);
        log->replaceLast("Searching initial parameters ... Done.");
        log->append("\nStarting fit function ...");
    }
    TafelFitSummary out;
    out.status = fitter.Tafel_iterate(result);
    out.iterations = fitter.iterations();
    out.sumOfSquares = fitter.sumOfSquares();
    if (tafelUsable(out.status)) {
        out.stdErrors = fitter.stdErrors();
        // Extra starts are made only for log weighting and only after a usable first fit.
        if (options.weighting == TAFEL_WEIGHT_LOG && E.size() > 1) {
            // log|model| has a cusp wherever the model's zero passes a point,
            // so the sum has a local minimum between each pair of points
            // near Ekor: the fit starts again from the neighbouring ones.
            std::vector<double> gaps;
            for (std::size_t i = 0; i + 1 < E.size(); ++i)
                gaps.push_back(
                    std::fabs(static_cast<double>(E[i + 1]) - static_cast<double>(E[i])));
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2),
                             gaps.end());
            // The upper median of the gaps between neighbouring points; with 2 mV spacing and Ekor
            // -450 the starts run from -456 to -444 mV.
            const double spacing = gaps[gaps.size() / 2];
            const TafelResult found = result;
            for (int shift : {-3, -2, -1, 1, 2, 3}) {
                TafelResult start = found;
                // found is in base units after Tafel_iterate, and the new fit expects fitting
                // units.
                toFittingUnits(start);
                start.Ekor += shift * spacing;
                TafelFitter again(E, j, nullptr, options);
                const TafelStatus status = again.Tafel_iterate(start);
                out.iterations += again.iterations();
                // A restart must beat the best sum so far by a relative 1e-12; every restart's
                // iterations count toward the total.
                if (tafelUsable(status) &&
                    again.sumOfSquares() < out.sumOfSquares * (1.0 - 1e-12)) {
                    result = start;
                    out.status = status;
                    out.sumOfSquares = again.sumOfSquares();
                    out.stdErrors = again.stdErrors();
                }
            }
        }
        // Warnings and the result are set only for a usable status.
        out.warnings = tafelSlopeWarnings(result, options);
        out.result = result;
    }
    // The end line is written only for a failed fit.
    if (out.status == TafelStatus::kFailed && log) log->append("End iteration loop.");
    return out;
}

// Converts V to mV and A/cm2 to uA/cm2 in copies of the inputs, then fits; the result returns in V
// and A/cm2.
TafelFitSummary fitTafelRange(const std::vector<float>& E, const std::vector<float>& j,
                              int analysisType, TafelLog* log, const TafelFitOptions& options) {
    std::vector<float> mV(E), uA(j);
    for (float& v : mV) v *= 1000.0f;
    for (float& v : uA) v *= 1.0e6f;
    return Tafel_fit(mV, uA, analysisType, log, options);
}

}  // namespace quellon
