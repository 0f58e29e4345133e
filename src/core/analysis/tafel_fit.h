// Fitting polarisation models to a Tafel range: the activation model
//   j = Jkor * 10^((E - Ekor)/Ba) - Jkor * 10^((Ekor - E)/Bc)
// and the activation + diffusion model
//   j = Ja * 10^((E - Ekor)/Ba) - x / (1 + x/JLc),  x = Jc * 10^((Ekor - E)/Bc).
//
// Method: damped Gauss-Newton (Levenberg-Marquardt with an additive damping
// term on the diagonal of J^T J), analytic derivatives, logarithmic
// parameters (ln Jkor, ln Ba, ln Bc, Ekor, ln Jc, ln JLc), an L*D*L^T solve
// without pivoting. Stops when the step size sum |d_k| * exp(theta_k) (|d|
// for Ekor) falls below 1e-7, when the relative decrease of the sum of
// squares falls below 1e-10, after 100 iterations, or when 15 damped tries
// in one iteration all fail to decrease the sum of squares.
//
// Fitting units: E and Ekor in mV, currents in uA/cm2, slopes in mV/decade.
// After a successful fit the result is in base units (V, A/cm2, V/decade).
#pragma once

#include <string>
#include <vector>

namespace quellon {

constexpr int TAFEL_ACTIVATION = 1;
constexpr int TAFEL_ACTIVATION_DIFFUSION = 2;
constexpr int TAFEL_MANUAL = 3;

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

// Statuses of Tafel_iterate and Tafel_fit.
constexpr int TAFEL_CONVERGED = 1;
constexpr int TAFEL_ITERATION_LIMIT = 3;
constexpr int TAFEL_FAILED = 0;
constexpr int TAFEL_NO_RESULT = -1;

double Tafel_model(const TafelResult& p, double E);

// The fit of one range. Holds the work arrays for the length of one fit.
class TafelFitter {
public:
    TafelFitter(const std::vector<float>& E, const std::vector<float>& j, TafelLog* log = nullptr);

    // Sum of squared residuals; the residuals go to `residuals`.
    double Tafel_sum_of_squares(const TafelResult& p, std::vector<double>& residuals) const;
    void Tafel_start_values(TafelResult& p) const;
    // Rows of d model / d theta for the first `parameterCount(type)` parameters.
    void Tafel_jacobian(const TafelResult& p);
    // Solves (A) delta = g of size n in place of the work arrays.
    void Tafel_solve(int n);
    int Tafel_iterate(TafelResult& p);

    int iterations() const { return iterations_; }
    double sumOfSquares() const { return sumOfSquares_; }

    static int parameterCount(int analysisType) { return analysisType == TAFEL_ACTIVATION_DIFFUSION ? 6 : 4; }

private:
    void line(const std::string& text) const;
    const std::vector<float>& E_;
    const std::vector<float>& j_;
    TafelLog* log_;
    std::vector<double> jacobian_;  // row-major, 6 per point
    double A_[6][6] = {}, work_[6][6] = {}, inversePivot_[6] = {}, g_[6] = {}, diagonal_[6] = {}, delta_[6] = {};
    int iterations_ = 0;
    double sumOfSquares_ = 0.0;
};

struct TafelFitOutcome {
    int status = TAFEL_FAILED;
    int iterations = 0;
    double sumOfSquares = 0.0;
};

// The whole fit of a range in fitting units: starting values, iteration,
// results stored in base units in `result` when the status is 1 or 3
// (result.analysisType selects the model).
TafelFitOutcome Tafel_fit(const std::vector<float>& E, const std::vector<float>& j, TafelResult& result,
                          TafelLog* log = nullptr);

}  // namespace quellon
