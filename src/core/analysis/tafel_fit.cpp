#include "core/analysis/tafel_fit.h"

#include <algorithm>
#include <cmath>

#include "core/common/number.h"

namespace quellon {

namespace {

const double kLn10 = std::log(10.0);

// theta <-> parameters: ln Jkor, ln Ba, ln Bc, Ekor, ln Jc, ln JLc.
void toTheta(const TafelResult& p, double theta[6]) {
    theta[0] = std::log(p.Jkor);
    theta[1] = std::log(p.Ba);
    theta[2] = std::log(p.Bc);
    theta[3] = p.Ekor;
    theta[4] = std::log(p.Jc);
    theta[5] = std::log(p.JLc);
}

void fromTheta(const double theta[6], int n, TafelResult& p) {
    double* fields[6] = {&p.Jkor, &p.Ba, &p.Bc, &p.Ekor, &p.Jc, &p.JLc};
    for (int k = 0; k < n; ++k) *fields[k] = k == 3 ? theta[k] : std::exp(theta[k]);
}

}  // namespace

double Tafel_model(const TafelResult& p, double E) {
    const double u = std::clamp((E - p.Ekor) / p.Ba, -300.0, 300.0);
    const double v = std::min((p.Ekor - E) / p.Bc, 300.0);
    const double anodic = p.Jkor * std::pow(10.0, u);
    if (p.analysisType == TAFEL_ACTIVATION_DIFFUSION) {
        const double x = p.Jc * std::pow(10.0, v);
        return anodic - x / (1.0 + x / p.JLc);
    }
    return anodic - p.Jkor * std::pow(10.0, v);
}

TafelFitter::TafelFitter(const std::vector<float>& E, const std::vector<float>& j, TafelLog* log)
    : E_(E), j_(j), log_(log) {}

void TafelFitter::line(const std::string& text) const {
    if (log_) log_->append(text);
}

double TafelFitter::Tafel_sum_of_squares(const TafelResult& p, std::vector<double>& residuals) const {
    residuals.resize(E_.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < E_.size(); ++i) {
        const double r = static_cast<double>(j_[i]) - Tafel_model(p, E_[i]);
        residuals[i] = r;
        sum += r * r;
    }
    return sum;
}

void TafelFitter::Tafel_start_values(TafelResult& p) const {
    p.Jkor = 2.0;
    p.Ba = 60.0;
    p.Bc = 120.0;
    p.Jc = 2.1;
    p.JLc = 20.0;
    p.Rpol = 0.0;

    // Ekor: the first sign change of the current, interpolated.
    const std::size_t n = E_.size();
    p.Ekor = n > 0 ? E_[0] : 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double j0 = j_[i], j1 = j_[i + 1];
        if (j0 * j1 > 0.0) continue;
        if (j0 == 0.0) p.Ekor = E_[i];
        else if (j1 == 0.0) p.Ekor = E_[i + 1];
        else p.Ekor = E_[i] - (static_cast<double>(E_[i + 1]) - E_[i]) * j0 / (j1 - j0);
        break;
    }

    std::vector<double> residuals;
    double best = Tafel_sum_of_squares(p, residuals);
    if (p.analysisType == TAFEL_ACTIVATION_DIFFUSION) {
        for (int k = 0; k <= 9; ++k) {
            const double Jc = 0.001 * std::pow(3.0, k);
            for (int m = 0; m <= 3; ++m) {
                TafelResult trial = p;
                trial.Jc = Jc;
                trial.JLc = Jc * std::pow(4.0, m);
                trial.Jkor = Jc / (1.0 + Jc / trial.JLc);
                const double s = Tafel_sum_of_squares(trial, residuals);
                if (s < best) {
                    best = s;
                    p = trial;
                }
            }
        }
    } else {
        for (int k = 0; k <= 9; ++k) {
            TafelResult trial = p;
            trial.Jkor = 0.001 * std::pow(3.0, k);
            const double s = Tafel_sum_of_squares(trial, residuals);
            if (s < best) {
                best = s;
                p = trial;
            }
        }
    }
}

void TafelFitter::Tafel_jacobian(const TafelResult& p) {
    const std::size_t n = E_.size();
    jacobian_.assign(n * 6, 0.0);
    const bool diffusion = p.analysisType == TAFEL_ACTIVATION_DIFFUSION;
    for (std::size_t i = 0; i < n; ++i) {
        const double E = E_[i];
        double* row = &jacobian_[i * 6];
        const double a = p.Jkor * std::pow(10.0, (E - p.Ekor) / p.Ba);
        const double w = std::clamp((p.Ekor - E) / p.Bc, -200.0, 200.0);
        row[1] = -kLn10 * (E - p.Ekor) * a / p.Ba;
        if (!diffusion) {
            const double c = p.Jkor * std::pow(10.0, w);
            row[0] = a - c;
            row[2] = kLn10 * (p.Ekor - E) * c / p.Bc;
            row[3] = -kLn10 * (a / p.Ba + c / p.Bc);
        } else {
            const double x = p.Jc * std::pow(10.0, w);
            const double s = x / (1.0 + x / p.JLc);
            const double q = s * s;
            row[0] = a;
            row[2] = kLn10 * (p.Ekor - E) * q / (x * p.Bc);
            row[3] = -kLn10 * (a / p.Ba + q / (x * p.Bc));
            row[4] = -q / x;
            row[5] = -q / p.JLc;
        }
    }
}

void TafelFitter::Tafel_solve(int n) {
    // L*D*L^T of the damped normal matrix, without pivoting; L is kept below
    // the diagonal of work_, the reciprocal pivots in inversePivot_.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) work_[i][k] = A_[i][k];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            double sum = work_[i][j];
            for (int k = 0; k < j; ++k) sum -= work_[i][k] * work_[j][k] / inversePivot_[k];
            work_[i][j] = sum * inversePivot_[j];  // L_ij
        }
        double d = work_[i][i];
        for (int k = 0; k < i; ++k) d -= work_[i][k] * work_[i][k] / inversePivot_[k];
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
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < n; ++k) sum -= work_[k][i] * delta_[k];
        delta_[i] = sum;
    }
}

int TafelFitter::Tafel_iterate(TafelResult& p) {
    line("Starting main iteration loop:");
    if (log_) log_->pause(1.0);
    const int n = parameterCount(p.analysisType);
    const std::size_t points = E_.size();

    double theta[6];
    toTheta(p, theta);
    double lambda = 0.01;
    std::vector<double> residuals, trialResiduals;
    double S = Tafel_sum_of_squares(p, residuals);

    line(formatC("\n%-15.15s%15s", "Iteration No;", "Squares sum"));
    if (log_) log_->pause(0.1);

    bool converged = false;
    bool accepted = true;
    int k = 0;
    while (true) {
        ++k;
        line(formatC("%9d;%20e", k, S));
        if (log_) log_->pause(0.01);

        TafelResult current = p;
        fromTheta(theta, n, current);
        Tafel_jacobian(current);
        for (int a = 0; a < n; ++a) {
            g_[a] = 0.0;
            diagonal_[a] = 0.0;
            for (int b = 0; b < n; ++b) A_[a][b] = 0.0;
        }
        for (std::size_t i = 0; i < points; ++i) {
            const double* row = &jacobian_[i * 6];
            for (int a = 0; a < n; ++a) {
                g_[a] += row[a] * residuals[i];
                for (int b = 0; b <= a; ++b) A_[a][b] += row[a] * row[b];
            }
        }
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < a; ++b) A_[b][a] = A_[a][b];
            diagonal_[a] = A_[a][a];
        }

        accepted = false;
        for (int tries = 0; tries < 15; ++tries) {
            for (int a = 0; a < n; ++a) A_[a][a] = diagonal_[a] + lambda;
            Tafel_solve(n);
            double trial[6];
            std::copy(theta, theta + 6, trial);
            for (int a = 0; a < n; ++a) {
                trial[a] = theta[a] + delta_[a];
                if (a != 3) trial[a] = std::min(trial[a], 700.0);
            }
            TafelResult trialParams = p;
            fromTheta(trial, n, trialParams);
            const double S2 = Tafel_sum_of_squares(trialParams, trialResiduals);
            // A step is taken only when it does not increase the sum; a sum
            // that is not a number never counts as a decrease.
            if (!(S2 <= S)) {
                // At the minimum every step changes the sum by rounding only:
                // that is convergence at the current parameters, not a failure.
                if (std::isfinite(S2) && (S2 - S) <= 1e-10 * S) {
                    converged = true;
                    accepted = true;
                    break;
                }
                lambda *= 10.0;
                continue;
            }
            lambda /= 10.0;
            double step = 0.0;
            for (int a = 0; a < n; ++a) step += std::fabs(delta_[a]) * (a == 3 ? 1.0 : std::exp(trial[a]));
            converged = step < 1e-7 || (S - S2) / S < 1e-10;
            std::copy(trial, trial + 6, theta);
            S = S2;
            residuals.swap(trialResiduals);
            accepted = true;
            break;
        }
        if (!accepted || converged || k >= 100) break;
    }
    iterations_ = k;
    sumOfSquares_ = S;

    const int status = k >= 100 ? TAFEL_ITERATION_LIMIT : converged ? TAFEL_CONVERGED : TAFEL_FAILED;
    if (status == TAFEL_FAILED) return status;
    if (points < static_cast<std::size_t>(n) && S > 0.0) return TAFEL_NO_RESULT;

    fromTheta(theta, n, p);
    p.Jkor *= 1e-6;
    p.Jc *= 1e-6;
    p.JLc *= 1e-6;
    p.Ba *= 0.001;
    p.Bc *= 0.001;
    p.Ekor *= 0.001;
    p.Rpol = std::fabs(p.Ba * p.Bc / ((p.Ba + p.Bc) * p.Jkor * 2.303));
    return status;
}

TafelFitOutcome Tafel_fit(const std::vector<float>& E, const std::vector<float>& j, TafelResult& result,
                          TafelLog* log) {
    TafelFitter fitter(E, j, log);
    if (log) log->append("\nSearching initial parameters ...");
    fitter.Tafel_start_values(result);
    if (log) {
        log->pause(0.1);
        log->replaceLast("Searching initial parameters ... Done.");
        log->append("\nStarting fit function ...");
    }
    TafelFitOutcome out;
    out.status = fitter.Tafel_iterate(result);
    out.iterations = fitter.iterations();
    out.sumOfSquares = fitter.sumOfSquares();
    if (out.status == TAFEL_FAILED && log) log->append("End iteration loop.");
    return out;
}

}  // namespace quellon
