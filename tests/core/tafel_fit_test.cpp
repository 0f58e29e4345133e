#include "core/analysis/tafel_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace quellon;

namespace {

struct Curve {
    std::vector<float> E, j;  // fitting units: mV, uA/cm2
};

// 200 points over Ekor +- 250 mV with proportional noise (relative sigma `noise`).
Curve synthetic(const TafelResult& truth, double noise, unsigned seed = 11) {
    Curve c;
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, noise);
    for (int i = 0; i < 200; ++i) {
        const double E = truth.Ekor - 250.0 + 500.0 * i / 199.0;
        const double j = Tafel_model(truth, E);
        c.E.push_back(static_cast<float>(E));
        c.j.push_back(static_cast<float>(j * (1.0 + gauss(rng))));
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
        TafelResult fit;
        fit.analysisType = truth.analysisType;
        const TafelFitOutcome out = Tafel_fit(curve.E, curve.j, fit);
        ASSERT_TRUE(out.status == TAFEL_CONVERGED || out.status == TAFEL_ITERATION_LIMIT)
            << "status " << out.status << " seed " << seed;
        errors[0].push_back(std::fabs(fit.Jkor / (truth.Jkor * 1e-6) - 1.0));
        errors[1].push_back(std::fabs(fit.Ba / (truth.Ba * 1e-3) - 1.0));
        errors[2].push_back(std::fabs(fit.Bc / (truth.Bc * 1e-3) - 1.0));
        errors[3].push_back(std::fabs(fit.Ekor / (truth.Ekor * 1e-3) - 1.0));
        EXPECT_NEAR(fit.Rpol, std::fabs(fit.Ba * fit.Bc / ((fit.Ba + fit.Bc) * fit.Jkor * 2.303)), fit.Rpol * 1e-12);
        if (truth.analysisType == TAFEL_ACTIVATION) {
            // The exchange currents of the other model keep their starting values.
            EXPECT_DOUBLE_EQ(fit.Jc, 2.1e-6);
            EXPECT_DOUBLE_EQ(fit.JLc, 2.0e-5);
        }
    }
    const char* names[4] = {"Jkor", "Ba", "Bc", "Ekor"};
    for (int k = 0; k < 4; ++k) {
        std::sort(errors[k].begin(), errors[k].end());
        EXPECT_LE(errors[k][kSeeds / 2], tolerance) << names[k] << " Ekor " << truth.Ekor << " Ba " << truth.Ba;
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
    TafelResult fit;
    fit.analysisType = TAFEL_ACTIVATION;
    const TafelFitOutcome out = Tafel_fit(E, j, fit, &log);
    // 3 points for 4 parameters: no values, whatever the iteration did.
    EXPECT_EQ(out.status, TAFEL_NO_RESULT);
    ASSERT_GE(log.lines.size(), 6u);
    EXPECT_EQ(log.lines[0], "Searching initial parameters ... Done.");
    EXPECT_EQ(log.lines[1], "\nStarting fit function ...");
    EXPECT_EQ(log.lines[2], "Starting main iteration loop:");
    EXPECT_EQ(log.lines[3], "\nIteration No;      Squares sum");
    EXPECT_EQ(log.lines[4].substr(0, 10), "        1;");
    EXPECT_EQ(log.lines[4].size(), 30u);
    EXPECT_NEAR(log.paused, 1.0 + 0.1 + 0.1 + 0.01 * out.iterations, 1e-9);
}

TEST(TafelFit, ModelLimitsKeepValuesFinite) {
    TafelResult p;
    p.analysisType = TAFEL_ACTIVATION;
    p.Jkor = 1.0, p.Ba = 1e-9, p.Bc = 1e-9, p.Ekor = 0.0;
    EXPECT_TRUE(std::isfinite(Tafel_model(p, 5.0)));   // exponent limited to 300
    EXPECT_TRUE(std::isfinite(Tafel_model(p, -5.0)));
    p.analysisType = TAFEL_ACTIVATION_DIFFUSION;
    p.Jc = 1.0, p.JLc = 20.0;
    EXPECT_NEAR(Tafel_model(p, -5.0), -20.0, 1e-9);  // the limiting current
}
