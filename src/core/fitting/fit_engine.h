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
// sum_k p_k*|delta_k| < 1e-6 or (S - S')/S < 1e-9.
//
// Stops: 1 converged; 2 fifty rejected steps in one iteration; 3 the
// iteration limit (wins over a convergence on the same iteration); 5 manual
// mode, starting values only. Standard errors (statuses 1 and 3):
// err_k = p_k * sqrt(S/(N - P) * |(A^-1)_kk|), 0 where (A^-1)_kk <= 0, and 0
// for every parameter when N <= P (no degrees of freedom; said in the log).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/common/status.h"
#include "core/fitting/circuit.h"

namespace quellon {

enum FitStatus : int {
    kFitConverged = 1,
    kFitNotConvergent = 2,
    kFitMaxIterations = 3,
    kFitStartingValues = 5,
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
const char* fitStatusLine(int status);

// Starting values taken as they are (no rule of their own) must be positive:
// the fit works on their logarithms. The refusal for the first that is not.
std::optional<Message> nonPositiveStartingValue(const std::vector<ModelParameter>& parameters);

struct FitRequest {
    int maxIterations = 1000;
    bool automatic = true;
    bool firstCall = true;  // false: continue a manual fit from the corrected values
    int cycle = 0;          // for the log only
    int startRule = -1;     // 0 to 7, or -1 for the stored parameter values
};

// Solves A*x = b for the symmetric matrix held in the first n rows and
// columns of `a` (row stride kMaxParameters) by an L*D*L^T decomposition
// without pivoting; a pivot of exactly 0 is replaced by 1e-300. `a` is not changed.
void solveLdlt(const double* a, int n, const double* b, double* x);

// The fit workspace of one spectrum, bound to the model it fits. The model's
// element parameters hold the result after each fit.
class FitEngine {
  public:
    explicit FitEngine(CircuitModel& model) : model_(model) {}

    // Takes the spectrum: frequencies (Hz, none of them 0) and the real and
    // imaginary parts with the sign of the element formulas (negative for a
    // capacitive arc). Allocates the work arrays.
    void prepare(std::span<const double> frequency, std::span<const double> zre,
                 std::span<const double> zim);

    // Runs a fit; progress lines go to `log` when given.
    int fit(const FitRequest& request, LogSink* log = nullptr);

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

  private:
    double objective(double* x);
    void jacobian(const double* x);
    void normalEquations();
    void startingValues(int rule);
    void standardErrors(LogSink* log);
    void applyParameters(const double* x);

    CircuitModel& model_;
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
};

}  // namespace quellon
