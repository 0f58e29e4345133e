#include "core/analysis/tafel_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../common/noise.h"
#include "jacobian_check.h"

using namespace quellon;

namespace {

struct Curve {
    std::vector<float> E, j;  // fitting units: mV, uA/cm2
};

// 200 points over Ekor +- 250 mV with proportional noise (relative sigma `noise`).
Curve synthetic(const TafelResult& truth, double noise, unsigned seed = 11) {
    Curve c;
    test::Noise rng(seed);
    for (int i = 0; i < 200; ++i) {
        const double E = truth.Ekor - 250.0 + 500.0 * i / 199.0;
        const double j = Tafel_model(truth, E);
        c.E.push_back(static_cast<float>(E));
        c.j.push_back(static_cast<float>(j * (1.0 + rng.normal(noise))));
    }
    return c;
}

struct RecordingLog : TafelLog {
    std::vector<std::string> lines;
    double paused = 0.0;
    void append(const std::string& t) override { lines.push_back(t); }
    void replaceLast(const std::string& t) override { lines.back() = t; }
    void pause(double s) override { paused += s; }
};

}  // namespace

// Relative errors of the fitted parameters (base units) over several noise
// realisations; the median must be within the tolerance. One realisation can
// be unlucky at 1 % noise, a biased or broken fit is off in all of them.
void expectRecovered(const TafelResult& truth, double tolerance) {
    constexpr int kSeeds = 7;
    std::vector<double> errors[4];
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const Curve curve = synthetic(truth, 0.01, seed);
        const TafelFitSummary out = Tafel_fit(curve.E, curve.j, truth.analysisType);
        const TafelResult fit = out.result.value_or(TafelResult{});
        ASSERT_TRUE(out.usable()) << "status " << static_cast<int>(out.status) << " seed " << seed;
        errors[0].push_back(std::fabs(fit.Jkor / (truth.Jkor * 1e-6) - 1.0));
        errors[1].push_back(std::fabs(fit.Ba / (truth.Ba * 1e-3) - 1.0));
        errors[2].push_back(std::fabs(fit.Bc / (truth.Bc * 1e-3) - 1.0));
        errors[3].push_back(std::fabs(fit.Ekor / (truth.Ekor * 1e-3) - 1.0));
        EXPECT_NEAR(fit.Rpol, std::fabs(fit.Ba * fit.Bc / ((fit.Ba + fit.Bc) * fit.Jkor * 2.303)),
                    fit.Rpol * 1e-12);
        if (truth.analysisType == TAFEL_ACTIVATION) {
            // The exchange currents of the other model keep their starting values.
            EXPECT_DOUBLE_EQ(fit.Jc, 2.1e-6);
            EXPECT_DOUBLE_EQ(fit.JLc, 2.0e-5);
        }
    }
    const char* names[4] = {"Jkor", "Ba", "Bc", "Ekor"};
    for (int k = 0; k < 4; ++k) {
        std::sort(errors[k].begin(), errors[k].end());
        EXPECT_LE(errors[k][kSeeds / 2], tolerance)
            << names[k] << " Ekor " << truth.Ekor << " Ba " << truth.Ba;
    }
}

TEST(TafelFit, ActivationCurvesAreRecovered) {
    // Ekor in mV, currents in uA/cm2, slopes in mV/decade.
    const struct {
        double Ekor, Jkor, Ba, Bc;
    } cases[] = {
        {-500.0, 1.0, 60.0, 120.0},
        {-500.0, 1.0, 120.0, 120.0},
        {-650.0, 20.0, 80.0, 100.0},
        {-200.0, 0.3, 100.0, 200.0},
    };
    for (const auto& c : cases) {
        TafelResult truth;
        truth.analysisType = TAFEL_ACTIVATION;
        truth.Ekor = c.Ekor, truth.Jkor = c.Jkor, truth.Ba = c.Ba, truth.Bc = c.Bc;
        expectRecovered(truth, 0.03);
    }
}

TEST(TafelFit, ActivationDiffusionCurvesAreRecovered) {
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION_DIFFUSION;
    truth.Ekor = -450.0, truth.Ba = 80.0, truth.Bc = 100.0, truth.Jc = 1.2, truth.JLc = 100.0;
    truth.Jkor = truth.Jc / (1.0 + truth.Jc / truth.JLc);  // j(Ekor) = 0
    expectRecovered(truth, 0.05);
}

TEST(TafelFit, StartingValues) {
    TafelResult p;
    p.analysisType = TAFEL_ACTIVATION;
    // No sign change: Ekor is the first E.
    const std::vector<float> E1{-100, -50, 0}, j1{1, 2, 3};
    TafelFitter(E1, j1).Tafel_start_values(p);
    EXPECT_DOUBLE_EQ(p.Ekor, -100.0);
    EXPECT_DOUBLE_EQ(p.Ba, 60.0);
    EXPECT_DOUBLE_EQ(p.Bc, 120.0);
    // A zero current at the change takes that point's E, without interpolation.
    const std::vector<float> E2{-100, -50, 0, 50}, j2{-3, -1, 0, 2};
    TafelFitter(E2, j2).Tafel_start_values(p);
    EXPECT_DOUBLE_EQ(p.Ekor, 0.0);
    const std::vector<float> E3{-100, -50, 0}, j3{-3, 1, 2};
    TafelFitter(E3, j3).Tafel_start_values(p);
    EXPECT_DOUBLE_EQ(p.Ekor, -100.0 + 50.0 * 3.0 / 4.0);
    // The search keeps Jkor only where it lowers the sum of squares.
    EXPECT_GE(p.Jkor, 0.001);
    EXPECT_LE(p.Jkor, 19.7);
}

TEST(TafelFit, ListingAndFewPoints) {
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION;
    truth.Ekor = -500.0, truth.Jkor = 1.0, truth.Ba = 60.0, truth.Bc = 120.0;
    const std::vector<float> E{-600.0f, -500.0f, -400.0f};
    std::vector<float> j;
    for (float e : E) j.push_back(static_cast<float>(Tafel_model(truth, e) * 1.05));
    RecordingLog log;
    const TafelFitSummary out = Tafel_fit(E, j, TAFEL_ACTIVATION, &log);
    // 3 points for 4 parameters: no values, whatever the iteration did.
    EXPECT_EQ(out.status, TafelStatus::kNoResult);
    EXPECT_FALSE(out.usable());
    ASSERT_GE(log.lines.size(), 6u);
    EXPECT_EQ(log.lines[0], "Searching initial parameters ... Done.");
    EXPECT_EQ(log.lines[1], "\nStarting fit function ...");
    EXPECT_EQ(log.lines[2], "Starting main iteration loop:");
    EXPECT_EQ(log.lines[3], "\nIteration No;      Squares sum");
    EXPECT_EQ(log.lines[4].substr(0, 10), "        1;");
    EXPECT_EQ(log.lines[4].size(), 30u);
    EXPECT_NEAR(log.paused, 1.0 + 0.1 + 0.1 + 0.01 * out.iterations, 1e-9);
}

TEST(TafelFit, SolverOptionsReachTheIteration) {
    // The iteration limit and the damped tries come from the options; a
    // failed fit hands back no values at all.
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION;
    truth.Ekor = -500.0, truth.Jkor = 1.0, truth.Ba = 60.0, truth.Bc = 120.0;
    const Curve curve = synthetic(truth, 0.01);
    TafelFitOptions twoIterations;
    twoIterations.solver.maxIterations = 2;
    TafelFitOptions noTries;
    noTries.solver.dampingTries = 0;
    const struct {
        const char* name;
        TafelFitOptions options;
        TafelStatus status;
        int iterations;  // 0: more than 2
    } cases[] = {
        {"defaults", {}, TafelStatus::kConverged, 0},
        {"two iterations", twoIterations, TafelStatus::kIterationLimit, 2},
        {"no tries", noTries, TafelStatus::kFailed, 1},
    };
    for (const auto& c : cases) {
        const TafelFitSummary out =
            Tafel_fit(curve.E, curve.j, TAFEL_ACTIVATION, nullptr, c.options);
        EXPECT_EQ(out.status, c.status) << c.name;
        if (c.iterations > 0) {
            EXPECT_EQ(out.iterations, c.iterations) << c.name;
        } else {
            EXPECT_GT(out.iterations, 2) << c.name;
        }
        EXPECT_EQ(out.usable(), tafelUsable(c.status)) << c.name;
        if (out.usable()) {
            EXPECT_NEAR(out.result->Ekor, -0.5, 0.01) << c.name;  // base units
        }
    }
}

// The range in base units gives the same fit as the range scaled by hand.
TEST(TafelFit, RangeInBaseUnitsIsScaledOnce) {
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION_DIFFUSION;
    truth.Ekor = -450.0, truth.Ba = 80.0, truth.Bc = 100.0, truth.Jc = 1.2, truth.JLc = 100.0;
    truth.Jkor = truth.Jc / (1.0 + truth.Jc / truth.JLc);
    const Curve curve = synthetic(truth, 0.01);
    std::vector<float> volts, amperes;
    for (float e : curve.E) volts.push_back(e / 1000.0f);
    for (float v : curve.j) amperes.push_back(v / 1.0e6f);
    std::vector<float> mV(volts), uA(amperes);
    for (float& e : mV) e *= 1000.0f;
    for (float& v : uA) v *= 1.0e6f;
    const TafelFitSummary direct = Tafel_fit(mV, uA, TAFEL_ACTIVATION_DIFFUSION);
    const TafelFitSummary ranged = fitTafelRange(volts, amperes, TAFEL_ACTIVATION_DIFFUSION);
    ASSERT_TRUE(direct.usable());
    ASSERT_TRUE(ranged.usable());
    EXPECT_EQ(ranged.result->Ekor, direct.result->Ekor);
    EXPECT_EQ(ranged.result->JLc, direct.result->JLc);
    EXPECT_EQ(ranged.sumOfSquares, direct.sumOfSquares);
    EXPECT_LT(ranged.result->JLc, 1e-3);  // 100 uA/cm2 in A/cm2
}

TEST(TafelFit, ModelLimitsKeepValuesFinite) {
    TafelResult p;
    p.analysisType = TAFEL_ACTIVATION;
    p.Jkor = 1.0, p.Ba = 1e-9, p.Bc = 1e-9, p.Ekor = 0.0;
    EXPECT_TRUE(std::isfinite(Tafel_model(p, 5.0)));  // exponent limited to 300
    EXPECT_TRUE(std::isfinite(Tafel_model(p, -5.0)));
    p.analysisType = TAFEL_ACTIVATION_DIFFUSION;
    p.Jc = 1.0, p.JLc = 20.0;
    EXPECT_NEAR(Tafel_model(p, -5.0), -20.0, 1e-9);  // the limiting current
}

// The Jacobian of both models in theta = (ln Jkor, ln Ba, ln Bc, Ekor[, ln Jc,
// ln JLc]), inside the ranges where neither the model nor the derivative
// clamps its exponents; the fitter's model values against Tafel_model.
TEST(TafelFit, JacobianMatchesCentralDifferences) {
    struct Case {
        int type;
        double Ekor, Jkor, Ba, Bc, Jc, JLc;
    };
    const Case cases[] = {
        {TAFEL_ACTIVATION, -500.0, 1.0, 60.0, 120.0, 2.1, 20.0},
        {TAFEL_ACTIVATION, -200.0, 0.3, 100.0, 200.0, 2.1, 20.0},
        {TAFEL_ACTIVATION_DIFFUSION, -450.0, 1.19, 80.0, 100.0, 1.2, 100.0},
        {TAFEL_ACTIVATION_DIFFUSION, -450.0, 5.0, 50.0, 70.0, 8.0, 3.0},
    };
    for (const Case& c : cases) {
        const int n = TafelFitter::parameterCount(c.type);
        std::vector<float> E;
        for (int i = 0; i < 60; ++i)
            E.push_back(static_cast<float>(c.Ekor - 250.0 + 500.0 * i / 59.0));
        // With no current measured the residuals are minus the model.
        const std::vector<float> zero(E.size(), 0.0f);
        TafelFitter fitter(E, zero);
        auto params = [&](const std::vector<double>& theta) {
            TafelResult p;
            p.analysisType = c.type;
            p.Jkor = c.Jkor, p.Ba = c.Ba, p.Bc = c.Bc, p.Ekor = c.Ekor, p.Jc = c.Jc, p.JLc = c.JLc;
            double* fields[6] = {&p.Jkor, &p.Ba, &p.Bc, &p.Ekor, &p.Jc, &p.JLc};
            for (int k = 0; k < n; ++k) {
                const double t = theta[static_cast<std::size_t>(k)];
                *fields[k] = k == 3 ? t : std::exp(t);
            }
            return p;
        };
        test::JacobianCheck check;
        check.groupSize = E.size();
        check.minimumStep = 1e-6;
        // The fitter's exponentials are vectorised: a few ulps from std::exp.
        check.valueTolerance = 1e-13;
        check.value = [&](const std::vector<double>& theta) {
            const TafelResult p = params(theta);
            std::vector<double> out;
            for (float e : E) out.push_back(Tafel_model(p, e));
            return out;
        };
        check.valueWithDerivatives = [&](const std::vector<double>& theta,
                                         std::vector<double>& jac) {
            const TafelResult p = params(theta);
            std::vector<double> residuals;
            fitter.Tafel_sum_of_squares(p, residuals);
            fitter.Tafel_jacobian(p);
            std::vector<double> out;
            for (double r : residuals) out.push_back(-r);
            jac.clear();
            for (std::size_t i = 0; i < E.size(); ++i)
                for (int k = 0; k < n; ++k)
                    jac.push_back(fitter.jacobian()[i * 6 + static_cast<std::size_t>(k)]);
            return out;
        };
        std::vector<double> theta{std::log(c.Jkor), std::log(c.Ba), std::log(c.Bc),
                                  c.Ekor,           std::log(c.Jc), std::log(c.JLc)};
        theta.resize(static_cast<std::size_t>(n));
        EXPECT_TRUE(test::derivativesMatch(check, theta))
            << "type " << c.type << " Ekor " << c.Ekor;
    }
}
