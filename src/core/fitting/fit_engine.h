// Least-squares fit of a circuit model to one impedance spectrum.
//
// Method: damped Gauss-Newton (Levenberg-Marquardt) on x_k = ln p_k, so every
// parameter stays positive. Objective S = sum_i wre_i*rre_i^2 + wim_i*rim_i^2
// with modulus weights w_i = 1/|Z_i|^2 and residuals measured minus model;
// every x_k above 300 is capped at 300 before it is used. Each iteration
// builds the Jacobian from the analytic derivatives (dZ/dx_k = p_k*dZ/dp_k),
// the normal matrix A, its diagonal D and the gradient g, and tries up to 50
// steps A'*delta = g with A' = A + lambda*I (lambda starts at 0.01, times 10
// after a step that raises S, divided by 10 after an accepted one, never
// below 2.225074e-308); a step whose sum is not a number counts as one that
// raises S. An accepted step converges when
// sum_k p_k*|delta_k| < 1e-6 or (S - S')/S < 1e-9. EngineOptions holds
// these numbers.
//
// Stops: see FitStatus; the iteration limit wins over a convergence on the
// same iteration. Standard errors (converged or at the iteration limit):
// err_k = p_k * sqrt(S/(N - P) * |(A^-1)_kk|), 0 where (A^-1)_kk <= 0, and 0
// for every parameter when N <= P (no degrees of freedom; said in the log).
//
// Additions, all off in a default FitRequest: held (fixed) parameters and
// bounds, applied on the logarithms by a projected step (a parameter on a
// bound whose gradient points outwards is held for that iteration); other
// weightings; and a search of further starts after the rule's fit (estimates
// read off the spectrum, then a seeded spread around the best result), which
// keeps the result with the smallest weighted sum of squares.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/fitting/circuit.h"

namespace quellon {

// How a fit ended. The numbers are the codes the command line and the
// series table report.
enum class FitStatus : int {
    // A step or the decrease of the sum became negligible: the parameters
    // are a minimum, with standard errors.
    kConverged = 1,
    // Every damped try of one iteration raised the sum, or there was nothing
    // to fit: the parameters are the last accepted ones, without errors.
    kNotConvergent = 2,
    // Stopped at the iteration limit: parameters and standard errors,
    // possibly short of the minimum.
    kMaxIterations = 3,
    // Manual mode: the starting values only, for the user to correct.
    kStartingValues = 5,
};

// What a fit hands back; the parameters are in the model's own units (the
// element parameters hold them, FitEngine::parameters() and errors() too).
struct FitSummary {
    FitStatus status = FitStatus::kNotConvergent;
    int iterations = 0;
    double sumOfSquares = 0.0;  // weighted, dimensionless
    // Whether the parameters are a fit result to report, with errors.
    bool usable() const {
        return status == FitStatus::kConverged || status == FitStatus::kMaxIterations;
    }
};

// The numbers of the damped Gauss-Newton iteration and of the start search.
struct EngineOptions {
    // Damped tries per iteration; when all raise the sum the fit is not convergent.
    int dampingTries = 50;
    // Logarithms of the parameters are capped here before use: exp stays finite.
    double maxLogParameter = 300.0;
    // The damping term at the start of a descent, the factor it grows by after
    // a rejected try and shrinks by after an accepted one, and its floor.
    double initialDamping = 0.01;
    double dampingFactor = 10.0;
    double minDamping = 2.225074e-308;
    // Converged when sum_k p_k*|delta_k| of a step falls below this...
    double stepTolerance = 1e-6;
    // ...or the relative decrease of the sum falls below this.
    double decreaseTolerance = 1e-9;
    // A logarithm within this distance of a bound counts as on the bound.
    double boundTolerance = 1e-9;
    // Start search: iterations allowed to each further start before the best
    // is finished; how many starts read off the spectrum and how many of the
    // seeded spread are descended from; how many spread starts are drawn.
    int candidateIterations = 25;
    int estimateDescents = 2;
    int spreadStarts = 8;
    int spreadDescents = 2;
    // A further start must lower the sum by this fraction to replace the result.
    double minGain = 1e-6;
};

// Number of models whose starting values have their own rule: the first
// eight of the default model list, in this order.
constexpr int kStartRuleCount = 8;
extern const std::array<std::string_view, kStartRuleCount> kStartRuleFormulas;

// The starting-value rule of the model at `position` of the model list: the
// position itself for the first eight positions when the model there is the
// default model of that position, else -1 (start from the stored values).
int startRuleFor(int position, std::string_view formula);

// The log line that ends a fit of this status.
const char* fitStatusLine(FitStatus status);

// Starting values taken as they are (no rule of their own) must be positive:
// the fit works on their logarithms. The refusal for the first that is not.
std::optional<Message> nonPositiveStartingValue(const std::vector<ModelParameter>& parameters);

// Weights of the real and imaginary residuals: 1/|Z|^2 of the measured
// point (modulus), 1 (unit), each component by its own squared measured
// value (proportional), or 1/|Z|^2 of the model, renewed every iteration
// (calculated modulus).
enum class FitWeighting { kModulus, kUnit, kProportional, kCalcModulus };

// "modulus", "unit", "proportional", "calc-modulus".
std::string_view weightingName(FitWeighting weighting);
std::optional<FitWeighting> weightingFromName(std::string_view name);

// What a fit may do with one parameter. Bounds are inclusive; a lower bound
// of 0 or below means none (values stay positive anyway).
struct ParameterLimit {
    bool fixed = false;
    double value = 0.0;  // the held value of a fixed parameter
    double lower = 0.0;
    double upper = std::numeric_limits<double>::infinity();
    bool operator==(const ParameterLimit&) const = default;
};

// The limits a user starts from: the exponent N of every P, E and I element
// within (0, 1]; every other parameter free. (The N of T and H is a time
// constant and stays unbounded.)
std::vector<ParameterLimit> defaultLimits(const CircuitModel& model);

// Why a set of limits cannot be used, or nothing: a bound or held value that
// is not a positive number, a lower bound above the upper one.
std::optional<Message> badLimit(const std::vector<ModelParameter>& parameters,
                                const std::vector<ParameterLimit>& limits);

struct FitRequest {
    int maxIterations = 1000;
    bool automatic = true;
    bool firstCall = true;  // false: continue a manual fit from the corrected values
    int cycle = 0;          // for the log only
    int startRule = -1;     // 0 to 7, or -1 for the stored parameter values
    FitWeighting weighting = FitWeighting::kModulus;
    std::vector<ParameterLimit> limits;  // per parameter; missing entries are free
    bool searchStarts = false;           // automatic first calls: try further starts
};

// Solves A*x = b for the symmetric matrix held in the first n rows and
// columns of `a` (row stride kMaxParameters) by an L*D*L^T decomposition
// without pivoting; a pivot of exactly 0 is replaced by 1e-300. `a` is not changed.
void solveLdlt(const double* a, int n, const double* b, double* x);

// The fit workspace of one spectrum, bound to the model it fits. The model's
// element parameters hold the result after each fit.
class FitEngine {
  public:
    explicit FitEngine(CircuitModel& model, const EngineOptions& options = {});

    // Takes the spectrum: frequencies (Hz, none of them 0) and the real and
    // imaginary parts with the sign of the element formulas (negative for a
    // capacitive arc). Allocates the work arrays.
    void prepare(std::span<const double> frequency, std::span<const double> zre,
                 std::span<const double> zim);

    // Runs a fit; progress lines go to `log` when given.
    FitSummary fit(const FitRequest& request, LogSink* log = nullptr);

    // Manual correction: the first parameterCount() values become the element
    // parameters and, as logarithms, the fit variables the continuation starts from.
    void setStartingValues(std::span<const double> values);

    int pointCount() const { return n_; }
    int parameterCount() const { return p_; }
    std::span<const double> parameters() const {
        return {par_.data(), static_cast<std::size_t>(p_)};
    }
    std::span<const double> errors() const { return {err_.data(), static_cast<std::size_t>(p_)}; }
    double sumOfSquares() const { return s_; }
    int iterations() const { return iterations_; }
    // Model values at the last evaluated parameters.
    std::span<const double> modelRe() const { return mre_; }
    std::span<const double> modelIm() const { return mim_; }

    // The weighted sum of squares and that sum over its degrees of freedom
    // 2N - P (free parameters only; 0 when there are none).
    double chiSquare() const { return s_; }
    double reducedChiSquare() const;
    int freeParameterCount() const;
    bool fixed(int k) const { return fixed_[static_cast<std::size_t>(k)]; }
    // The result lies on one of the parameter's bounds.
    bool atBound(int k) const { return atBound_[static_cast<std::size_t>(k)]; }
    // Correlation of parameters k and l from the covariance of the last fit
    // (0 when either is held or has no standard error; 1 on the diagonal).
    double correlation(int k, int l) const {
        return corr_[static_cast<std::size_t>(k * kMaxParameters + l)];
    }
    // Which start gave the result: "rule", "stored values", "spectrum
    // estimate N" or "spread N".
    const std::string& startName() const { return start_; }
    // Plain warnings about the result: a standard error larger than its
    // value, two parameters correlated beyond 0.99.
    std::vector<std::string> resultWarnings() const;

  private:
    double objective(double* x);
    void jacobian(const double* x);
    void normalEquations();
    void startingValues(int rule);
    void standardErrors(LogSink* log);
    void applyParameters(const double* x);
    void setWeights(bool fromModel);
    void takeLimits(const std::vector<ParameterLimit>& limits);
    void clampToLimits(double* x) const;
    FitStatus descend(int maxIterations, LogSink* log);
    FitStatus searchStarts(const FitRequest& request, FitStatus status, LogSink* log);
    FitSummary summary(FitStatus status) const;
    void estimateStarts(std::vector<std::array<double, kMaxParameters>>& out) const;
    void markBounds();

    CircuitModel& model_;
    EngineOptions options_;
    int n_ = 0;
    int p_ = 0;
    std::vector<double> f_, zre_, zim_, wre_, wim_, rre_, rim_, mre_, mim_;
    std::vector<double> jac_;  // 2N rows of kMaxParameters: real parts, then imaginary parts
    std::array<double, kMaxParameters> x_{};
    std::array<double, kMaxParameters> par_{};
    std::array<double, kMaxParameters> err_{};
    std::array<double, kMaxParameters * kMaxParameters> a_{};
    std::array<double, kMaxParameters> d_{};
    std::array<double, kMaxParameters> g_{};
    double s_ = 0.0;
    int iterations_ = 0;
    FitWeighting weighting_ = FitWeighting::kModulus;
    std::array<double, kMaxParameters> lowX_{};  // bounds of the logarithms
    std::array<double, kMaxParameters> highX_{};
    std::array<double, kMaxParameters> lowP_{};  // the same bounds on the values, exactly
    std::array<double, kMaxParameters> highP_{};
    std::array<bool, kMaxParameters> fixed_{};
    std::array<double, kMaxParameters> fixedValue_{};  // held exactly, not through exp(log v)
    std::array<bool, kMaxParameters> atBound_{};
    std::array<double, kMaxParameters * kMaxParameters> corr_{};
    std::string start_;
};

}  // namespace quellon
