// Fitting polarisation models to a Tafel range: the activation model
//   j = Jkor * 10^((E - Ekor)/Ba) - Jkor * 10^((Ekor - E)/Bc)
// and the activation + diffusion model
//   j = Ja * 10^((E - Ekor)/Ba) - x / (1 + x/JLc),  x = Jc * 10^((Ekor - E)/Bc).
//
// Method: damped Gauss-Newton (Levenberg-Marquardt with an additive damping
// term on the diagonal of J^T J), analytic derivatives, logarithmic
// parameters (ln Jkor, ln Ba, ln Bc, Ekor, ln Jc, ln JLc), an L*D*L^T solve
// without pivoting. Stops when the step size sum |d_k| * exp(theta_k) (|d|
// for Ekor) becomes small, when the relative decrease of the sum of squares
// becomes small, at the iteration limit, or when every damped try of one
// iteration fails to decrease the sum of squares (TafelOptions holds the
// numbers).
//
// Fitting units: E and Ekor in mV, currents in uA/cm2, slopes in mV/decade.
// A fit's result is in base units (V, A/cm2, V/decade); fitTafelRange takes
// the range in base units too and is the one place that converts.
//
// Weighting (an option; none is the default and the plain fit above):
// log fits log10|j| (both branches count over all their decades), balanced
// weights each branch's points so that the anodic and the cathodic branch
// carry equal total weight. Slopes may be bounded. Standard errors come from
// the Jacobian at the end with count - p degrees of freedom.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quellon {

constexpr int TAFEL_ACTIVATION = 1;
constexpr int TAFEL_ACTIVATION_DIFFUSION = 2;
constexpr int TAFEL_MANUAL = 3;

constexpr int TAFEL_WEIGHT_NONE = 0;
constexpr int TAFEL_WEIGHT_LOG = 1;
constexpr int TAFEL_WEIGHT_BALANCED = 2;

// The numbers of the damped Gauss-Newton iteration (fitting units).
struct TafelOptions {
    // Iterations before the fit stops with TafelStatus::kIterationLimit.
    int maxIterations = 100;
    // Damped tries per iteration; when all of them raise the sum, the fit fails.
    int dampingTries = 15;
    // Converged when sum |d_k| * exp(theta_k) (|d| for Ekor) of a step falls below this.
    double stepTolerance = 1e-7;
    // Converged when the relative decrease of the sum falls below this, and a
    // rise smaller than this relative amount is rounding at the minimum.
    double decreaseTolerance = 1e-10;
    // Upper limit of a logarithmic parameter after a step: exp stays finite.
    double maxLogParameter = 700.0;
    // The damping term at the start of a fit and of every restart, and the
    // factor it grows by after a rejected try and shrinks by after an accepted one.
    double initialDamping = 0.01;
    double dampingFactor = 10.0;
    // Weighted fits: restarts with light damping after a stop, at most this
    // many, while a restart lowers the sum by more than restartGain relatively.
    int maxRestarts = 10;
    double restartGain = 1e-12;
};

struct TafelFitOptions {
    int weighting = TAFEL_WEIGHT_NONE;
    bool boundSlopes = false;
    double slopeMin = 10.0, slopeMax = 1000.0;  // mV/decade
    TafelOptions solver;
};
// The options of a weighting: slopes bounded (10 to 1000 mV/decade) unless none.
TafelFitOptions tafelFitOptions(int weighting);
// "none", "log", "balanced" (and back; -1 for an unknown name).
const char* tafelWeightingName(int weighting);
int tafelWeightingFromName(const std::string& name);

struct TafelResult {
    double Jkor = 0.0;  // Ja in the activation + diffusion model
    double Ba = 0.0;
    double Jc = 0.0;
    double Bc = 0.0;
    double JLc = 0.0;
    double Ekor = 0.0;
    double Rpol = 0.0;
    int analysisType = 0;
    int graphType = 0;
};

// The fit's progress listing. The window appends lines, replaces the last
// one, and waits so that the user can follow; elsewhere the waits are skipped.
class TafelLog {
  public:
    virtual ~TafelLog() = default;
    virtual void append(const std::string& text) = 0;
    virtual void replaceLast(const std::string& text) = 0;
    virtual void pause(double /*seconds*/) {}
};

// How a Tafel fit ended. The numbers are the codes the command line reports.
enum class TafelStatus : int {
    // A step or the decrease of the sum became negligible: the result is a minimum.
    kConverged = 1,
    // Stopped at the iteration limit: a result, possibly short of the minimum.
    kIterationLimit = 3,
    // No damped try lowered the sum: no result.
    kFailed = 0,
    // Fewer points than parameters and no exact fit: no result.
    kNoResult = -1,
};

// Whether a fit that ended so has a result to show, draw and report.
constexpr bool tafelUsable(TafelStatus status) {
    return status == TafelStatus::kConverged || status == TafelStatus::kIterationLimit;
}

double Tafel_model(const TafelResult& p, double E);

// The fit of one range. Holds the work arrays for the length of one fit.
class TafelFitter {
  public:
    TafelFitter(const std::vector<float>& E, const std::vector<float>& j, TafelLog* log = nullptr,
                const TafelFitOptions& options = {});

    // (Weighted) sum of squared residuals; the residuals go to `residuals`.
    double Tafel_sum_of_squares(const TafelResult& p, std::vector<double>& residuals) const;
    void Tafel_start_values(TafelResult& p) const;
    // Rows of d model / d theta for the first `parameterCount(type)` parameters
    // (theta = ln Jkor, ln Ba, ln Bc, Ekor, ln Jc, ln JLc), weighted as the fit
    // weights; jacobian() holds them, 6 per point.
    void Tafel_jacobian(const TafelResult& p);
    const std::vector<double>& jacobian() const { return jacobian_; }
    // Solves (A) delta = g of size n in place of the work arrays.
    void Tafel_solve(int n);
    // Iterates from `p` (fitting units). When usable, `p` holds the result in
    // base units; otherwise it is left in fitting units.
    TafelStatus Tafel_iterate(TafelResult& p);

    int iterations() const { return iterations_; }
    double sumOfSquares() const { return sumOfSquares_; }
    // Standard errors of the last successful Tafel_iterate in base units, in
    // the order Jkor, Ba, Bc, Ekor, Jc, JLc; negative where there is none.
    const std::array<double, 6>& stdErrors() const { return stdErrors_; }

    static int parameterCount(int analysisType) {
        return analysisType == TAFEL_ACTIVATION_DIFFUSION ? 6 : 4;
    }

    // The exponential terms 10^((E - Ekor)/Ba) and 10^((Ekor - E)/Bc) of every
    // point, computed once per parameter set and shared by the residuals and
    // the Jacobian.
    struct Terms {
        std::vector<double> up, down, model;
        double Ekor = 0.0, Ba = 0.0, Bc = 0.0, Jkor = 0.0, Jc = 0.0, JLc = 0.0;
        double invBa = 0.0, invBc = 0.0, invJLc = 0.0;
        bool valid = false;
    };

  private:
    void line(const std::string& text) const;
    void computeTerms(const TafelResult& p, Terms& t) const;
    double objective(const TafelResult& p, Terms& t, std::vector<double>& residuals) const;
    bool sameParameters(const TafelResult& p, const Terms& t) const;
    void ensureTerms(const TafelResult& p);
    void jacobianRow(const TafelResult& p, std::size_t i, double row[6]) const;
    bool jacobianColumns(const TafelResult& p);
    template <int N>
    void normalEquations(const TafelResult& p, const std::vector<double>* residuals);
    void computeStdErrors(const TafelResult& p, int n);
    const std::vector<float>& E_;
    const std::vector<float>& j_;
    TafelLog* log_;
    TafelFitOptions options_;
    std::vector<double> weight_;  // sqrt of each point's weight (none, balanced)
    std::vector<double> logJ_;    // log10|j| (log weighting)
    mutable Terms terms_, trialTerms_;
    std::array<double, 6> stdErrors_{-1, -1, -1, -1, -1, -1};
    std::vector<double> jacobian_;  // row-major, 6 per point (Tafel_jacobian)
    std::vector<double> columns_;   // column-major, 6 columns (normal equations)
    std::vector<double> factor_;    // per-point factor of the log weighting
    double Emin_ = 0.0, Emax_ = 0.0;
    double A_[6][6] = {}, work_[6][6] = {}, inversePivot_[6] = {}, g_[6] = {}, diagonal_[6] = {},
           delta_[6] = {};
    int iterations_ = 0;
    double sumOfSquares_ = 0.0;
};

// The outcome of one fit. The result, in base units, is there only when the
// status is usable: a failed fit hands back no starting values.
struct TafelFitSummary {
    TafelStatus status = TafelStatus::kFailed;
    int iterations = 0;
    double sumOfSquares = 0.0;  // of the (weighted) residuals in fitting units
    std::optional<TafelResult> result;
    // Base units, order Jkor, Ba, Bc, Ekor, Jc, JLc; negative: none.
    std::array<double, 6> stdErrors{-1, -1, -1, -1, -1, -1};
    std::vector<std::string> warnings;  // slopes that are not Tafel slopes
    bool usable() const { return result.has_value(); }
};

// Warnings on fitted slopes (base units): above 1 V/decade or at a bound.
std::vector<std::string> tafelSlopeWarnings(const TafelResult& r, const TafelFitOptions& options);

// The whole fit of a range given in fitting units: starting values,
// iteration, and the result in base units (analysisType selects the model).
TafelFitSummary Tafel_fit(const std::vector<float>& E, const std::vector<float>& j,
                          int analysisType, TafelLog* log = nullptr,
                          const TafelFitOptions& options = {});

// The same for a range in base units (E in V, j in A/cm2).
TafelFitSummary fitTafelRange(const std::vector<float>& E, const std::vector<float>& j,
                              int analysisType, TafelLog* log = nullptr,
                              const TafelFitOptions& options = {});

}  // namespace quellon
