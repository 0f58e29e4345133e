/*
 * Tests the impedance fitting engine on spectra synthesized from CircuitModel formulas. It covers
 * the LDLT solver, the start rules of the first eight default models, convergence statuses, the
 * log, manual starting values, the multi-start search, parameter limits, weightings and
 * correlation warnings. A FitEngine is bound to a model, given frequencies and both impedance
 * parts by prepare, and run by fit with a FitRequest; fitted parameters are written back into the
 * model, and the engine then reports sums, errors, correlations and bounds. setFormula returns
 * nothing on success, hence the EXPECT_FALSE around it.
 */
#include "core/fitting/fit_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/noise.h"
#include "core/common/number.h"

namespace quellon {
namespace {

struct Synthetic {
    // Frequencies with the real and imaginary impedance at each, in matching order.
    std::vector<double> f, zre, zim;
};

// A spectrum of `formula` at `truth`: `points` frequencies from 100 kHz down
// to 1 mHz, evenly spaced in log, with Gaussian noise of `noise` times |Z| on
// both parts (fixed seed).
Synthetic synthesize(const std::string& formula, const std::vector<double>& truth, int points,
                     double noise, std::uint64_t seed = 7) {
    CircuitModel m;
    EXPECT_FALSE(m.setFormula(formula));
    m.setParameters(truth);
    test::Noise rng(seed);
    Synthetic s;
    for (int i = 0; i < points; ++i) {
        // i = 0 gives 10^5 and i = points - 1 gives 10^-3, eight decades in even log steps; points
        // must be at least 2 for this division.
        const double f = std::pow(10.0, 5.0 - 8.0 * i / (points - 1));
        const Cplx z = m.impedance(f);
        const double mod = std::hypot(z.re, z.im);
        s.f.push_back(f);
        // The noise is scaled by |Z| at each frequency, so every point has the same relative
        // scatter.
        s.zre.push_back(z.re + noise * mod * rng.normal());
        s.zim.push_back(z.im + noise * mod * rng.normal());
    }
    return s;
}

// Collects each log line the engine writes, in order.
struct Lines : LogSink {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

TEST(LdltSolver, SolvesSymmetricSystemsAndLeavesTheMatrix) {
    // Row-major storage with a row stride of kMaxParameters, even for a 3 x 3 system.
    double a[kMaxParameters * kMaxParameters] = {};
    const double m[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i * kMaxParameters + j] = m[i][j];
    const double want[3] = {1.5, -2.0, 0.25};
    // b = m * want, so the exact solution is want.
    double b[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[i] += m[i][j] * want[j];
    double x[3];
    solveLdlt(a, 3, b, x);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], want[i], 1e-14);
    // The matrix must come back unchanged after the solve.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(a[i * kMaxParameters + j], m[i][j]);

    // A singular matrix: the zero pivot becomes 1e-300 instead of a division by zero.
    double s[kMaxParameters * kMaxParameters] = {};
    // The 2 x 2 matrix of ones has a zero second pivot; replaced by 1e-300 it gives x1 = 0 /
    // 1e-300 = 0 and x0 = 1, finite with x0 + x1 = 1.
    s[0] = s[1] = s[kMaxParameters] = s[kMaxParameters + 1] = 1.0;
    const double rhs[2] = {1.0, 1.0};
    solveLdlt(s, 2, rhs, x);
    EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
    EXPECT_NEAR(x[0] + x[1], 1.0, 1e-12);
    // So does a first pivot of 0.
    double z[kMaxParameters * kMaxParameters] = {};
    // Only the second diagonal entry is set, so the first pivot 0 becomes 1e-300, giving x0 = 0 /
    // 1e-300 = 0 and x1 = 4 / 2 = 2.
    z[kMaxParameters + 1] = 2.0;
    const double rhs2[2] = {0.0, 4.0};
    solveLdlt(z, 2, rhs2, x);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
}

TEST(StartRules, BelongToTheFirstEightDefaultModelsInOrder) {
    struct Case {
        int position;
        const char* formula;
        int rule;
    };
    // startRuleFor returns the position when the formula is the default model at that position and
    // -1 otherwise: P1,R1 at position 0, a ninth position and a negative one all give -1.
    const Case cases[] = {
        {0, "P1R1", 0},          {1, "P1,R1", 1},  {3, "Rs(P1,R1(P2,R2))", 3},
        {7, "Rs(P1,R1I,R2)", 7}, {0, "P1,R1", -1}, {8, "Rs(P1,P2R2W)", -1},
        {2, "Rs(P1,R2)", -1},    {-1, "P1R1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(startRuleFor(c.position, c.formula), c.rule) << c.formula;
}

// Known parameters of each default model. The first eight are fitted from
// their own starting rules. Those rules estimate the first arc's admittance
// low for small admittances and only grid some components, so each works for
// spectra of the shape it was made for; the parameters below are of such
// shapes, with every time constant inside the band. The other eight start
// from stored values 30 % off; some of them cannot tell all their
// parameters apart (Rs(R1,P2R2) has only four independent features), so
// for them the fit must reach a sum of squares no worse than the truth's.
struct ModelCase {
    const char* formula;
    std::vector<double> truth;
    int points;
};
// Each truth lists the parameters in the formula's order, a P element taking a value and an
// exponent; the point count sets how densely the eight decades are sampled.
const ModelCase kModels[] = {
    {"P1R1", {1e-5, 0.9, 100}, 30},
    {"P1,R1", {1e-5, 0.9, 1e3}, 32},
    {"Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, 34},
    {"Rs(P1,R1(P2,R2))", {20, 1e-5, 0.9, 1e3, 1e-4, 0.85, 1e4}, 40},
    {"Rs(P1,R1T)", {20, 2e-5, 0.9, 2e3, 2e3, 20}, 50},
    {"Rs(P1,R1T,R2)", {20, 2.5e-4, 0.9, 600, 1e4, 500, 6e3}, 50},
    {"Rs(P1R1,P2,R2)", {0.5, 0.05, 0.85, 25, 0.014, 0.9, 50}, 40},
    {"Rs(P1,R1I,R2)", {0.5, 0.009, 0.9, 1.1, 4.5, 0.93, 28}, 40},
    {"Rs(P1,P2R2W)", {20, 1e-5, 0.9, 1e-4, 0.8, 500, 30}, 46},
    {"Rs(P1,R1(P2,R2T))", {20, 1e-5, 0.9, 1e3, 1e-4, 0.85, 5e3, 5e3, 20}, 48},
    {"Rs(P1,R1(P2,R2W))", {20, 1e-5, 0.9, 1e3, 1e-4, 0.85, 5e3, 50}, 50},
    {"Rs(P1,R1W)", {20, 2e-5, 0.9, 500, 30}, 52},
    {"Rs(P1,R1W,R2)", {20, 2e-5, 0.9, 500, 30, 2e3}, 54},
    {"Rs(P1R1)(P2,R2)", {20, 1e-5, 0.8, 300, 1e-6, 0.9, 2e3}, 56},
    {"Rs(P1R1,R3(P2,R2))", {20, 1e-4, 0.85, 300, 1e3, 1e-6, 0.9, 5e3}, 58},
    {"Rs(R1,P2R2)", {20, 5e3, 1e-5, 0.9, 300}, 60},
};

double sumOfSquaresAt(const std::string& formula, const std::vector<double>& p,
                      const Synthetic& s) {
    // The weight 1 / |Z measured|^2 makes each residual relative to the data; StartSearch checks
    // that the engine's default sum equals this one.
    CircuitModel m;
    EXPECT_FALSE(m.setFormula(formula));
    m.setParameters(p);
    double sum = 0.0;
    for (std::size_t i = 0; i < s.f.size(); ++i) {
        const Cplx z = m.impedance(s.f[i]);
        const double w = 1.0 / (s.zre[i] * s.zre[i] + s.zim[i] * s.zim[i]);
        sum += w * ((s.zre[i] - z.re) * (s.zre[i] - z.re) + (s.zim[i] - z.im) * (s.zim[i] - z.im));
    }
    return sum;
}

TEST(FitEngine, SyntheticSpectraOfTheDefaultModelsFitBack) {
    for (std::size_t position = 0; position < std::size(kModels); ++position) {
        const ModelCase& c = kModels[position];
        SCOPED_TRACE(c.formula);
        // 0.5 % noise with seed 100.
        const Synthetic s = synthesize(c.formula, c.truth, c.points, 0.005, 100);
        CircuitModel m;
        ASSERT_FALSE(m.setFormula(c.formula));
        FitRequest request;
        request.startRule = startRuleFor(static_cast<int>(position), c.formula);
        if (position >= kStartRuleCount) {
            std::vector<double> start = c.truth;
            // Even-indexed parameters start 30 % high and odd ones 30 % low, so Rs 20 becomes 26
            // and a P1 value of 1e-5 becomes 7e-6.
            for (std::size_t k = 0; k < start.size(); ++k) start[k] *= k % 2 ? 0.7 : 1.3;
            m.setParameters(start);
        }
        FitEngine engine(m);
        engine.prepare(s.f, s.zre, s.zim);
        EXPECT_EQ(engine.fit(request).status, FitStatus::kConverged);
        ASSERT_EQ(engine.parameterCount(), static_cast<int>(c.truth.size()));
        const auto p = engine.parameters();
        const auto err = engine.errors();
        for (std::size_t k = 0; k < c.truth.size(); ++k)
            EXPECT_DOUBLE_EQ(m.parameterValues()[k], p[k]) << "the model holds the result";
        // These models may not separate all their parameters, so only the sum of squares is held
        // against the truth's, with a relative slack of 1e-4.
        if (position >= kStartRuleCount) {
            EXPECT_LE(engine.sumOfSquares(), sumOfSquaresAt(c.formula, c.truth, s) * (1 + 1e-4));
            continue;
        }
        ASSERT_EQ(request.startRule, static_cast<int>(position));
        for (std::size_t k = 0; k < c.truth.size(); ++k) {
            // Within 2 % of the truth, and within five of its own standard errors.
            EXPECT_LE(std::fabs(p[k] - c.truth[k]), 0.02 * c.truth[k]) << "parameter " << k;
            // The fitted value lies within a few standard errors of the truth.
            EXPECT_GT(err[k], 0.0);
            EXPECT_LE(std::fabs(p[k] - c.truth[k]), 5.0 * err[k]) << "parameter " << k;
        }
    }
}

// Fits a spectrum made exactly by the model at `truth`, starting there.
struct ExactFit {
    CircuitModel model;
    Synthetic spectrum;
    // Noise 0, so the spectrum is exactly the model at truth, and the model starts there.
    explicit ExactFit(const char* formula, std::vector<double> truth, int points = 30) {
        spectrum = synthesize(formula, truth, points, 0.0);
        EXPECT_FALSE(model.setFormula(formula));
        model.setParameters(truth);
    }
};

TEST(FitEngine, LogLinesOfAFirstCall) {
    ExactFit e("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3});
    FitEngine engine(e.model);
    engine.prepare(e.spectrum.f, e.spectrum.zre, e.spectrum.zim);
    FitRequest request;
    request.cycle = 3;
    request.startRule = 2;
    Lines log;
    ASSERT_EQ(engine.fit(request, &log).status, FitStatus::kConverged);
    // A first call writes these seven lines, then one line per iteration numbered from 1.
    const std::vector<std::string> head{"",
                                        " Starting calculations ...",
                                        " Select cycle: 3",
                                        " Fitting mode: auto",
                                        " Searching initial parameters ...",
                                        " Starting fit function ...",
                                        " Starting main iteration loop:"};
    ASSERT_GT(log.lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + head.size()), head);
    for (std::size_t i = head.size(); i < log.lines.size(); ++i) {
        const std::string prefix = formatC(" Number of iterations: %d, squares sum: ",
                                           static_cast<int>(i - head.size() + 1));
        EXPECT_EQ(log.lines[i].substr(0, prefix.size()), prefix);
    }
    // So the iteration count equals the number of iteration lines.
    EXPECT_EQ(static_cast<int>(log.lines.size() - head.size()), engine.iterations());
}

TEST(FitEngine, EqualSumIsAcceptedAndConverges) {
    // Started at the truth of an exact spectrum: the first step leaves S where
    // it is (at 0), and an equal sum counts as converged.
    ExactFit e("R1", {150.0});
    FitEngine engine(e.model);
    engine.prepare(e.spectrum.f, e.spectrum.zre, e.spectrum.zim);
    // From the truth S is already 0, so one step that leaves it equal ends the fit.
    EXPECT_EQ(engine.fit({}).status, FitStatus::kConverged);
    EXPECT_EQ(engine.iterations(), 1);
    EXPECT_NEAR(e.model.parameterValues()[0], 150.0, 150.0 * 1e-9);
}

TEST(FitEngine, IterationLimitWinsOverConvergence) {
    ExactFit e("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3});
    FitEngine engine(e.model);
    engine.prepare(e.spectrum.f, e.spectrum.zre, e.spectrum.zim);
    FitRequest request;
    request.maxIterations = 2;
    const FitSummary first = engine.fit(request);
    EXPECT_EQ(first.status, FitStatus::kConverged);  // the first step from the truth converges
    EXPECT_EQ(first.iterations, 1);
    EXPECT_EQ(first.sumOfSquares, engine.sumOfSquares());
    EXPECT_EQ(engine.iterations(), 1);
    // The first fit moved the parameters slightly, so they are reset to the truth for the second.
    e.model.setParameters(std::vector<double>{20, 2e-5, 0.88, 1e3});
    request.maxIterations = 1;  // ... and so reaches the limit at the same time
    // Converging on iteration 1 with a limit of 1 reports kMaxIterations: the limit takes
    // precedence.
    EXPECT_EQ(engine.fit(request).status, FitStatus::kMaxIterations);
    EXPECT_EQ(engine.iterations(), 1);

    // Stopped early on a noisy spectrum, the errors are still computed.
    const Synthetic noisy = synthesize("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, 30, 0.005);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    FitEngine early(m);
    early.prepare(noisy.f, noisy.zre, noisy.zim);
    request.maxIterations = 2;
    request.startRule = 2;
    EXPECT_EQ(early.fit(request).status, FitStatus::kMaxIterations);
    EXPECT_EQ(early.iterations(), 2);
    // Every standard error is positive after a stop at the limit.
    for (double err : early.errors()) EXPECT_GT(err, 0.0);
}

TEST(FitEngine, FiftyRejectedStepsEndWithStatusTwo) {
    // "R1," is R1 parallel to an empty branch: Z = 0 and its derivative is
    // 0/0, so no step can lower S.
    ExactFit e("R1,", {100.0});
    // The data come from another model, so the empty-branch model cannot approach them.
    Synthetic data = synthesize("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, 30, 0.0);
    FitEngine engine(e.model);
    engine.prepare(data.f, data.zre, data.zim);
    EXPECT_EQ(engine.fit({}).status, FitStatus::kNotConvergent);
    EXPECT_EQ(engine.iterations(), 1);
    // After failing, the engine keeps the last accepted parameters and sets every standard error
    // to 0.
    EXPECT_NEAR(engine.parameters()[0], 100.0, 1e-9);  // the last accepted point
    EXPECT_EQ(engine.errors()[0], 0.0);                // no standard errors
}

TEST(FitEngine, OptionsReachTheIteration) {
    // From the rule's start on a noisy spectrum: the default stops after
    // several iterations; a huge step tolerance stops at the first accepted
    // step; no damped try at all leaves the first iteration without a step.
    const Synthetic noisy = synthesize("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, 30, 0.005);
    EngineOptions loose;
    // A step tolerance of 1e300 treats the first accepted step as converged.
    loose.stepTolerance = 1e300;
    EngineOptions noTries;
    // With no damped tries the first iteration takes no step, and the fit ends as not convergent.
    noTries.dampingTries = 0;
    const struct {
        const char* name;
        EngineOptions options;
        FitStatus status;
        bool oneIteration;
    } cases[] = {
        {"defaults", {}, FitStatus::kConverged, false},
        {"loose step", loose, FitStatus::kConverged, true},
        {"no tries", noTries, FitStatus::kNotConvergent, true},
    };
    for (const auto& c : cases) {
        CircuitModel m;
        ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
        FitEngine engine(m, c.options);
        engine.prepare(noisy.f, noisy.zre, noisy.zim);
        FitRequest request;
        request.startRule = 2;
        const FitSummary summary = engine.fit(request);
        EXPECT_EQ(summary.status, c.status) << c.name;
        EXPECT_EQ(summary.iterations == 1, c.oneIteration) << c.name << " " << summary.iterations;
        // In these three cases usable() holds exactly when the status is kConverged.
        EXPECT_EQ(summary.usable(), c.status == FitStatus::kConverged) << c.name;
    }
}

TEST(FitEngine, NoDegreesOfFreedomGiveZeroErrorsAndSaySo) {
    for (int points : {3, 4}) {  // N < P and N = P for four parameters
        SCOPED_TRACE(points);
        const Synthetic s = synthesize("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, points, 0.005);
        CircuitModel m;
        ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
        // Starting values away from the truth, so the fit has to move.
        m.setParameters(std::vector<double>{25, 1e-5, 0.8, 800});
        FitEngine engine(m);
        engine.prepare(s.f, s.zre, s.zim);
        Lines log;
        const FitStatus status = engine.fit({}, &log).status;
        // With at most as many points as parameters either status may result; what matters is the
        // zero errors and the closing log line.
        EXPECT_TRUE(status == FitStatus::kConverged || status == FitStatus::kMaxIterations)
            << static_cast<int>(status);
        for (double err : engine.errors()) EXPECT_EQ(err, 0.0);
        EXPECT_EQ(
            log.lines.back(),
            formatC(" No degrees of freedom (%d points, 4 parameters): standard errors set to 0.",
                    points));
    }
}

TEST(FitEngine, ManualModeShowsStartingValuesThenContinues) {
    const std::vector<double> truth{20, 2e-5, 0.88, 1e3};
    const Synthetic s = synthesize("Rs(P1,R1)", truth, 34, 0.005, 100);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    FitEngine engine(m);
    engine.prepare(s.f, s.zre, s.zim);
    FitRequest request;
    // Manual mode stops once the initial parameters are found and written to the model, reporting
    // kStartingValues with no iteration.
    request.automatic = false;
    request.startRule = 2;
    Lines first;
    EXPECT_EQ(engine.fit(request, &first).status, FitStatus::kStartingValues);
    EXPECT_EQ(first.lines[3], " Fitting mode: manual");
    EXPECT_EQ(first.lines.back(), " Searching initial parameters ...");
    EXPECT_EQ(engine.iterations(), 0);
    ASSERT_EQ(engine.parameterCount(), 4);
    const std::vector<double> shown = m.parameterValues();
    for (int k = 0; k < 4; ++k) {
        EXPECT_GT(shown[k], 0.0);
        EXPECT_DOUBLE_EQ(shown[k], engine.parameters()[k]);
    }

    // The user corrects the values; the continuation starts from them.
    engine.setStartingValues(std::vector<double>{22, 3e-5, 0.8, 1.2e3});
    EXPECT_DOUBLE_EQ(m.parameterValues()[3], 1.2e3);
    request.firstCall = false;
    Lines second;
    EXPECT_EQ(engine.fit(request, &second).status, FitStatus::kConverged);
    EXPECT_EQ(second.lines.front(), " Starting fit function ...");
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::fabs(engine.parameters()[k] - truth[k]), 0.02 * truth[k]);
}

TEST(FitEngine, RuleOfAnotherModelFallsBackToStoredValues) {
    // Rule 0 belongs to a three-parameter model; this one has four.
    const std::vector<double> truth{20, 2e-5, 0.88, 1e3};
    const Synthetic s = synthesize("Rs(P1,R1)", truth, 34, 0.0);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    m.setParameters(std::vector<double>{25, 1.5e-5, 0.8, 800});
    FitEngine engine(m);
    engine.prepare(s.f, s.zre, s.zim);
    FitRequest request;
    // Rule 0 is for P1R1's three parameters, so the engine uses the model's four stored values and
    // still recovers the exact spectrum to 1e-6.
    request.startRule = 0;
    EXPECT_EQ(engine.fit(request).status, FitStatus::kConverged);
    ASSERT_EQ(engine.parameterCount(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(engine.parameters()[k], truth[k], 1e-6 * truth[k]);
}

// Realistic spectra of the first eight default models: 45 frequencies from
// 100 kHz to 1 mHz, 0.5 % noise, several parameter sets each.
struct RealisticCase {
    int position;
    const char* formula;
    std::vector<double> truth;
};
const RealisticCase kRealistic[] = {
    {0, "P1R1", {1e-5, 0.9, 100}},
    {0, "P1R1", {1e-6, 0.8, 15}},
    {1, "P1,R1", {1e-5, 0.9, 1e3}},
    {1, "P1,R1", {5e-5, 0.8, 5e3}},
    {2, "Rs(P1,R1)", {15, 2e-5, 0.88, 1e3}},
    {2, "Rs(P1,R1)", {50, 5e-5, 0.8, 5e3}},
    {3, "Rs(P1,R1(P2,R2))", {15, 1e-6, 0.9, 200, 5e-5, 0.8, 5e3}},
    {3, "Rs(P1,R1(P2,R2))", {20, 1e-5, 0.9, 1e3, 1e-4, 0.85, 1e4}},
    {3, "Rs(P1,R1(P2,R2))", {10, 2e-6, 0.95, 500, 1e-3, 0.7, 2e3}},
    {4, "Rs(P1,R1T)", {20, 2e-5, 0.9, 2e3, 2e3, 20}},
    {4, "Rs(P1,R1T)", {15, 1e-6, 0.9, 200, 1e3, 5}},
    {5, "Rs(P1,R1T,R2)", {20, 2e-5, 0.9, 600, 2e3, 10, 6e3}},
    {5, "Rs(P1,R1T,R2)", {15, 1e-6, 0.85, 200, 500, 2, 1e4}},
    {6, "Rs(P1R1,P2,R2)", {0.5, 0.05, 0.85, 25, 0.014, 0.9, 50}},
    {6, "Rs(P1R1,P2,R2)", {15, 1e-4, 0.8, 300, 1e-5, 0.9, 2e3}},
    {7, "Rs(P1,R1I,R2)", {0.5, 0.009, 0.9, 1.1, 4.5, 0.93, 28}},
    {7, "Rs(P1,R1I,R2)", {15, 1e-6, 0.9, 200, 100, 0.8, 5e3}},
};

// Status, sum of squares, fitted parameters and the name of the winning start of one fit.
struct FitOutcome {
    FitStatus status;
    double s;
    std::vector<double> p;
    std::string start;
};

FitOutcome fitOnce(const std::string& formula, const Synthetic& s, FitRequest request,
                   const std::vector<double>* from = nullptr) {
    // A fresh model: it starts from `from` when given, otherwise the request decides the start.
    CircuitModel m;
    EXPECT_FALSE(m.setFormula(formula));
    if (from) m.setParameters(*from);
    FitEngine engine(m);
    engine.prepare(s.f, s.zre, s.zim);
    const FitStatus status = engine.fit(request).status;
    return {status, engine.sumOfSquares(), m.parameterValues(), engine.startName()};
}

TEST(StartSearch, ReachesTheBestMinimumOfEveryDefaultModel) {
    for (const RealisticCase& c : kRealistic) {
        // Each case is checked on two differently seeded spectra.
        for (std::uint64_t seed : {11u, 12u}) {
            SCOPED_TRACE(std::string(c.formula) + " seed " + std::to_string(seed));
            const Synthetic s = synthesize(c.formula, c.truth, 45, 0.005, seed);
            CircuitModel model;
            ASSERT_FALSE(model.setFormula(c.formula));
            FitRequest fromTruth;
            fromTruth.limits = defaultLimits(model);
            // The fit started at the truth under the default limits gives the minimum to reach.
            const FitOutcome best = fitOnce(c.formula, s, fromTruth, &c.truth);

            FitRequest automatic = fromTruth;
            automatic.startRule = startRuleFor(c.position, c.formula);
            automatic.searchStarts = true;
            const FitOutcome found = fitOnce(c.formula, s, automatic);
            EXPECT_NE(found.status, FitStatus::kNotConvergent);
            // The search must come within 1 % of that sum.
            EXPECT_LE(found.s, best.s * 1.01) << "start " << found.start;
            // The reported sum is that of the reported parameters.
            EXPECT_NEAR(found.s, sumOfSquaresAt(c.formula, found.p, s), 1e-9 * found.s);
            const std::vector<ParameterLimit> limits = defaultLimits(model);
            for (std::size_t k = 0; k < limits.size(); ++k) {
                EXPECT_GT(found.p[k], 0.0);
                // In the default limits a finite upper bound marks an exponent, bounded to 1;
                // every parameter must stay positive.
                if (std::isfinite(limits[k].upper)) {
                    EXPECT_LE(found.p[k], 1.0) << "exponent " << k;
                }
            }

            // Never worse than the rule's road alone under the same limits.
            FitRequest plain = automatic;
            plain.searchStarts = false;
            // A relative slack of 1e-12 allows only rounding.
            EXPECT_LE(found.s, fitOnce(c.formula, s, plain).s * (1 + 1e-12));
        }
    }
}

TEST(StartSearch, StoredValuesGetTheSameSearchAndTheLogNamesTheWinner) {
    // A model outside the first eight from poor stored values.
    const std::vector<double> truth{15, 1e-6, 0.9, 200, 5e-5, 0.8, 5e3};
    const Synthetic s = synthesize("Rs(P1,R1(P2,R2))", truth, 45, 0.005);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1(P2,R2))"));
    // Every stored value is far off the truth, for example Rs 100 against 15 and R2 10 against
    // 5000.
    m.setParameters(std::vector<double>{100, 1e-3, 0.5, 10, 1e-8, 0.5, 10});
    FitEngine engine(m);
    engine.prepare(s.f, s.zre, s.zim);
    FitRequest request;
    request.searchStarts = true;
    request.limits = defaultLimits(m);
    Lines log;
    engine.fit(request, &log);
    EXPECT_LE(engine.sumOfSquares(), fitOnce("Rs(P1,R1(P2,R2))", s, {}, &truth).s * 1.01);
    EXPECT_NE(engine.startName(), "stored values");
    // rfind at position 0 checks that the last line starts with this prefix.
    EXPECT_EQ(log.lines.back().rfind(" Best start: " + engine.startName() + ", squares sum: ", 0),
              0u)
        << log.lines.back();
}

TEST(ParameterLimits, FixedValuesAreKeptExactlyAndBoundsHold) {
    const std::vector<double> truth{20, 2e-5, 0.88, 1e3};
    const Synthetic s = synthesize("Rs(P1,R1)", truth, 40, 0.005);
    for (bool search : {false, true}) {
        SCOPED_TRACE(search);
        CircuitModel m;
        ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
        FitEngine engine(m);
        engine.prepare(s.f, s.zre, s.zim);
        FitRequest request;
        request.startRule = 2;
        request.searchStarts = search;
        request.limits = defaultLimits(m);
        // {true, 17.3} fixes Rs at 17.3.
        request.limits[0] = {true, 17.3};  // Rs held away from the truth
        request.limits[3].lower = 1.2e3;   // R1 kept above the truth
        request.limits[3].upper = 5e3;
        ASSERT_NE(engine.fit(request).status, FitStatus::kNotConvergent);
        EXPECT_EQ(m.parameterValues()[0], 17.3);
        EXPECT_EQ(engine.parameters()[0], 17.3);
        EXPECT_TRUE(engine.fixed(0));
        EXPECT_EQ(engine.errors()[0], 0.0);
        EXPECT_GE(engine.parameters()[3], 1.2e3);
        EXPECT_GE(m.parameterValues()[3], 1.2e3);
        EXPECT_LE(engine.parameters()[2], 1.0);
        EXPECT_TRUE(engine.atBound(3));
        EXPECT_FALSE(engine.atBound(0));
        EXPECT_EQ(engine.freeParameterCount(), 3);
        // 2 * 40 observations, a real and an imaginary part per point, less the three free
        // parameters.
        EXPECT_NEAR(engine.reducedChiSquare(), engine.chiSquare() / (2 * 40 - 3),
                    1e-12 * engine.chiSquare());
        // A fixed parameter correlates with nothing, and a free one with itself exactly.
        EXPECT_EQ(engine.correlation(0, 1), 0.0);
        EXPECT_NEAR(engine.correlation(1, 1), 1.0, 1e-15);
    }

    // A fit that wants an exponent above 1 stops on the default bound.
    const Synthetic steep = synthesize("Rs(C1,R1)", {20, 2e-5, 1e3}, 40, 0.0);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    m.setParameters(std::vector<double>{20, 2e-5, 0.9, 1e3});
    FitEngine engine(m);
    engine.prepare(steep.f, steep.zre, steep.zim);
    FitRequest request;
    request.limits = defaultLimits(m);
    // The data come from C1, which behaves as a P1 with exponent 1, so the fit presses the
    // exponent against this lowered bound.
    request.limits[2].upper = 0.95;
    ASSERT_NE(engine.fit(request).status, FitStatus::kNotConvergent);
    EXPECT_LE(engine.parameters()[2], 0.95);
    EXPECT_TRUE(engine.atBound(2));
}

TEST(ParameterLimits, DefaultsAndRefusals) {
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1T)E2I3H4"));
    const std::vector<ParameterLimit> limits = defaultLimits(m);
    // Rs, R1 and two parameters each for P1, T, E2, I3 and H4 make twelve; the exponents sit at 2,
    // 7 and 9.
    ASSERT_EQ(limits.size(), 12u);
    // Exponents of P, E and I bounded to 1; T and H time constants free.
    for (std::size_t k : {2u, 7u, 9u}) EXPECT_EQ(limits[k].upper, 1.0) << k;
    for (std::size_t k : {0u, 1u, 3u, 4u, 5u, 6u, 8u, 10u, 11u})
        EXPECT_TRUE(std::isinf(limits[k].upper)) << k;
    EXPECT_FALSE(badLimit(m.parameters(), limits));

    const auto params = m.parameters();
    struct Case {
        ParameterLimit limit;
        const char* text;
    };
    // A fixed value must be positive; bounds must be ordered numbers with a positive upper one,
    // and a NaN lower bound fails the same way.
    const Case cases[] = {
        {{true, 0.0}, "The value of Rs must be positive."},
        {{false, 0.0, 5.0, 2.0}, "The lower bound of Rs is above its upper bound."},
        {{false, 0.0, 0.0, -1.0}, "The bounds of Rs must be numbers, the upper one positive."},
        {{false, 0.0, std::nan(""), 2.0},
         "The bounds of Rs must be numbers, the upper one positive."},
    };
    for (const Case& c : cases) {
        std::vector<ParameterLimit> bad = limits;
        bad[0] = c.limit;
        const auto message = badLimit(params, bad);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, c.text);
    }
}

TEST(Weighting, EveryChoiceRecoversAnExactSpectrumAndNamesRoundTrip) {
    const std::vector<double> truth{20, 2e-5, 0.88, 1e3};
    const Synthetic s = synthesize("Rs(P1,R1)", truth, 40, 0.0);
    // Each weighting must recover an exact spectrum to 1e-4 and survive a round trip through its
    // name.
    for (FitWeighting w : {FitWeighting::kModulus, FitWeighting::kUnit, FitWeighting::kProportional,
                           FitWeighting::kCalcModulus}) {
        SCOPED_TRACE(std::string(weightingName(w)));
        EXPECT_EQ(weightingFromName(weightingName(w)), w);
        FitRequest request;
        request.weighting = w;
        request.startRule = 2;
        request.searchStarts = true;
        const FitOutcome out = fitOnce("Rs(P1,R1)", s, request);
        for (std::size_t k = 0; k < truth.size(); ++k)
            EXPECT_NEAR(out.p[k], truth[k], 1e-4 * truth[k]) << k;
    }
    // Modulus is not a name weightingFromName accepts.
    EXPECT_FALSE(weightingFromName("Modulus"));

    // Unit weights: the sum of squares is the plain sum of squared residuals.
    const Synthetic noisy = synthesize("Rs(P1,R1)", truth, 40, 0.01);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    FitEngine engine(m);
    engine.prepare(noisy.f, noisy.zre, noisy.zim);
    FitRequest request;
    request.weighting = FitWeighting::kUnit;
    request.startRule = 2;
    ASSERT_EQ(engine.fit(request).status, FitStatus::kConverged);
    double plain = 0.0;
    for (std::size_t i = 0; i < noisy.f.size(); ++i) {
        const Cplx z = m.impedance(noisy.f[i]);
        plain += (noisy.zre[i] - z.re) * (noisy.zre[i] - z.re) +
                 (noisy.zim[i] - z.im) * (noisy.zim[i] - z.im);
    }
    // Under unit weighting chiSquare equals this unweighted sum to 1e-9.
    EXPECT_NEAR(engine.chiSquare(), plain, 1e-9 * plain);
}

TEST(ResultWarnings, SayWhenParametersCannotBeToldApart) {
    // Two resistances in series: only their sum is known.
    ExactFit e("R1R2", {100.0, 50.0});
    FitEngine engine(e.model);
    const Synthetic noisy = synthesize("R1R2", {100.0, 50.0}, 20, 0.01);
    engine.prepare(noisy.f, noisy.zre, noisy.zim);
    ASSERT_NE(engine.fit({}).status, FitStatus::kNotConvergent);
    // Only R1 + R2 is fixed by the data, so the two are strongly anticorrelated (below -0.99), and
    // the last warning names them.
    EXPECT_LT(engine.correlation(0, 1), -0.99);
    const std::vector<std::string> warnings = engine.resultWarnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().rfind("R1 and R2 are correlated", 0), 0u) << warnings.back();

    // A well-determined fit has nothing to say.
    const Synthetic s = synthesize("Rs(P1,R1)", {20, 2e-5, 0.88, 1e3}, 40, 0.005);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    FitEngine good(m);
    good.prepare(s.f, s.zre, s.zim);
    FitRequest request;
    request.startRule = 2;
    ASSERT_EQ(good.fit(request).status, FitStatus::kConverged);
    EXPECT_TRUE(good.resultWarnings().empty());
    // The correlation matrix must be symmetric.
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l)
            EXPECT_NEAR(good.correlation(k, l), good.correlation(l, k), 1e-12);
}

}  // namespace
}  // namespace quellon
