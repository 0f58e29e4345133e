// The Tafel fit on measured curves: the plain fit unchanged by the faster
// evaluation, the weighted fits against an independent minimiser, standard
// errors against the scatter of repeated fits, runaway slopes flagged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"
#include "core/data/family.h"
#include "core/formats/loader.h"

#include "../common/close.h"
#include "../common/noise.h"

using namespace quellon;

namespace {

// Filled by measured(), which scales the volts and A/cm2 of the loaded data by 1000 and 1e6.
struct Curve {
    std::vector<float> E, j;  // fitting units: mV, uA/cm2
};

// Loads a VantorCorr file from the test data and keeps cycle 1 between Emin and Emax (volts). A
// file that does not load records a non-fatal failure and returns an empty curve, so the caller's
// size check or fit fails instead.
Curve measured(const char* name, float Emin, float Emax) {
    ReadResult read =
        readDataFile(std::string(QUELLON_TEST_DATA "/vantorcorr/") + name, FILE_VANTORCORR);
    EXPECT_TRUE(read.data) << name;
    Curve c;
    if (!read.data) return c;
    TafelOpen opened = openTafel(*read.data);
    // Only cycle 1 is taken; tafelRange starts it at the cathodic turning point and follows the
    // anodic sweep inside the window.
    TafelRange r = tafelRange(*opened.data, 1, Emin, Emax).range;
    // Converts to fitting units, e.g. -0.4185 V becomes -418.5 mV and 7.5e-5 A/cm2 becomes 75
    // uA/cm2.
    for (float v : r.E) c.E.push_back(v * 1000.0f);
    for (float v : r.j) c.j.push_back(v * 1000000.0f);
    return c;
}

// Nelder-Mead on theta = (ln Jkor, ln Ba, ln Bc, Ekor[, ln Jc, ln JLc]) with
// the slopes held to the fit's bounds: an independent minimiser of the same
// objective.
double nelderMead(const TafelFitter& fitter, TafelResult start, const TafelFitOptions& o) {
    // n is the length of theta; when it is 4, Jc and JLc keep the values in start.
    const int n = TafelFitter::parameterCount(start.analysisType);
    // Maps theta back to parameters: index 3 (Ekor) is used as is, the others are exponentiated so
    // they stay positive. The slopes are clamped in log space, so beyond a bound the objective is
    // flat rather than out of reach.
    auto params = [&](const std::vector<double>& t) {
        TafelResult p = start;
        double* fields[6] = {&p.Jkor, &p.Ba, &p.Bc, &p.Ekor, &p.Jc, &p.JLc};
        for (int k = 0; k < n; ++k) {
            double v = t[static_cast<std::size_t>(k)];
            if (o.boundSlopes && (k == 1 || k == 2))
                v = std::clamp(v, std::log(o.slopeMin), std::log(o.slopeMax));
            *fields[k] = k == 3 ? v : std::exp(v);
        }
        return p;
    };
    // One residual buffer shared by every evaluation; only the returned sum is used.
    std::vector<double> residuals;
    auto f = [&](const std::vector<double>& t) {
        const double s = fitter.Tafel_sum_of_squares(params(t), residuals);
        // Non-finite sums become 1e300 so the sort and the comparisons below keep a strict order;
        // a NaN would break std::sort's ordering.
        return std::isfinite(s) ? s : 1e300;
    };
    // Built with all six entries and cut to n, as in the parameter mapping.
    std::vector<double> t0{std::log(start.Jkor), std::log(start.Ba), std::log(start.Bc),
                           start.Ekor,           std::log(start.Jc), std::log(start.JLc)};
    t0.resize(static_cast<std::size_t>(n));
    // Initial simplex of n + 1 vertices: Ekor moved by 10 mV, each log parameter by 0.3 (a factor
    // of about 1.35).
    std::vector<std::vector<double>> simplex{t0};
    for (int k = 0; k < n; ++k) {
        std::vector<double> t = t0;
        t[static_cast<std::size_t>(k)] += k == 3 ? 10.0 : 0.3;
        simplex.push_back(t);
    }
    std::vector<double> values;
    for (const auto& t : simplex) values.push_back(f(t));
    // Three rounds of 1500 steps, each followed by a restart. After the last round the rebuilt
    // simplex still contains the best point, so the final minimum is never worse.
    for (int restart = 0; restart < 3; ++restart) {
        for (int it = 0; it < 1500; ++it) {
            // Ranks the vertices each step: best, worst and second-worst. With n = 4 there are 5
            // vertices and second is order[3].
            std::vector<std::size_t> order(simplex.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(),
                      [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
            const std::size_t best = order.front(), worst = order.back(),
                              second = order[order.size() - 2];
            // Centroid of the n vertices other than the worst, hence the division by n.
            std::vector<double> centre(static_cast<std::size_t>(n), 0.0);
            for (std::size_t i : order)
                if (i != worst)
                    for (int k = 0; k < n; ++k)
                        centre[static_cast<std::size_t>(k)] +=
                            simplex[i][static_cast<std::size_t>(k)] / n;
            // Point on the line from the centroid through the worst vertex: s = -1 reflects, -2
            // expands, 0.5 contracts inside.
            auto along = [&](double s) {
                std::vector<double> t(static_cast<std::size_t>(n));
                for (std::size_t k = 0; k < t.size(); ++k)
                    t[k] = centre[k] + s * (simplex[worst][k] - centre[k]);
                return t;
            };
            const std::vector<double> reflected = along(-1.0);
            const double fr = f(reflected);
            // The reflection beats the best vertex: try going twice as far and keep whichever of
            // the two is lower.
            if (fr < values[best]) {
                const std::vector<double> expanded = along(-2.0);
                const double fe = f(expanded);
                simplex[worst] = fe < fr ? expanded : reflected;
                values[worst] = std::min(fe, fr);
            } else if (fr < values[second]) {
                simplex[worst] = reflected;
                values[worst] = fr;
            } else {
                // Otherwise contract halfway towards the centroid. If even that does not beat the
                // worst vertex, every vertex is pulled halfway to the best one and re-evaluated.
                const std::vector<double> contracted = along(0.5);
                const double fc = f(contracted);
                if (fc < values[worst]) {
                    simplex[worst] = contracted;
                    values[worst] = fc;
                } else {
                    for (std::size_t i = 0; i < simplex.size(); ++i) {
                        if (i == best) continue;
                        for (std::size_t k = 0; k < simplex[i].size(); ++k)
                            simplex[i][k] =
                                simplex[best][k] + 0.5 * (simplex[i][k] - simplex[best][k]);
                        values[i] = f(simplex[i]);
                    }
                }
            }
        }
        // Restart around the best point: Nelder-Mead can stall.
        const std::size_t best = static_cast<std::size_t>(
            std::min_element(values.begin(), values.end()) - values.begin());
        const std::vector<double> b = simplex[best];
        simplex.assign(1, b);
        for (int k = 0; k < n; ++k) {
            std::vector<double> t = b;
            // Smaller steps than the initial simplex (1 mV, factor e^0.05), so the restart
            // searches close to the point reached.
            t[static_cast<std::size_t>(k)] += k == 3 ? 1.0 : 0.05;
            simplex.push_back(t);
        }
        values.clear();
        for (const auto& t : simplex) values.push_back(f(t));
    }
    const std::size_t best =
        static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    // Only the minimal sum of squares is returned; the test compares objectives, not parameters.
    return values[best];
}

}  // namespace

// The plain fit of the measured curve polcurvefit_example_txt (873 points)
// gives what it gave before the exponentials were shared and folded.
TEST(TafelWeighting, PlainFitOfTheMeasuredCurveIsUnchanged) {
    const Curve c = measured("real_polcurvefit_txt.txt", -0.63f, -0.23f);
    // The point count is checked first so that a changed file or window stops the test before the
    // numeric checks.
    ASSERT_EQ(c.E.size(), 873u);
    const TafelFitSummary oa = Tafel_fit(c.E, c.j, TAFEL_ACTIVATION);
    const TafelResult a = oa.result.value_or(TafelResult{});
    EXPECT_EQ(oa.status, TafelStatus::kConverged);
    // The results are in base units (V, A/cm2, V/decade) and checked to a tolerance of 1e-9.
    EXPECT_PRED_FORMAT3(test::IsClose, a.Ekor, -0.4184864995087566, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, a.Jkor, 7.509878086205838e-05, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, a.Ba, 0.14036024935989602, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, a.Bc, 0.21317642008308807, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, oa.sumOfSquares, 1508725.050643467, 1e-9);
    EXPECT_TRUE(oa.warnings.empty());

    // Activation + diffusion: Ekor, Ja and Jc trade along a flat valley of
    // the sum of squares (a shift of Ekor is taken up by both exchange
    // currents), so rounding moves them there by some 1e-5; the sum and the
    // slopes stay.
    const TafelFitSummary od = Tafel_fit(c.E, c.j, TAFEL_ACTIVATION_DIFFUSION);
    const TafelResult d = od.result.value_or(TafelResult{});
    EXPECT_EQ(od.status, TafelStatus::kConverged);
    EXPECT_PRED_FORMAT3(test::IsClose, od.sumOfSquares, 904041.2630948524, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, d.Ba, 0.13119790209178947, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, d.Bc, 0.1109904322334389, 1e-9);
    EXPECT_PRED_FORMAT3(test::IsClose, d.JLc, 0.000795471417762972, 1e-9);
    // Ekor, Jkor and Jc get looser tolerances than the sum and the slopes.
    EXPECT_PRED_FORMAT3(test::IsClose, d.Ekor, -0.43265443424402644, 1e-4);
    EXPECT_PRED_FORMAT3(test::IsClose, d.Jkor, 4.790418096387838e-05, 1e-3);
    EXPECT_PRED_FORMAT3(test::IsClose, d.Jc, 5.3676456078944494e-05, 1e-3);
}

// The weighted fits of the three measured curves reach a sum of squares no
// larger than an independent minimiser of the same objective from the same
// starting values.
TEST(TafelWeighting, WeightedFitsReachTheMinimum) {
    const struct {
        const char* file;
        float Emin, Emax;
    } curves[] = {
        {"real_polcurvefit_txt.txt", -0.63f, -0.23f},
        {"real_nova_polarisation.txt", -0.6f, -0.1f},
        {"real_gamry_cyclic.txt", -0.6f, 0.0f},
    };
    for (const auto& cv : curves) {
        // The window is in volts; measured() converts the curve to mV and uA/cm2.
        const Curve c = measured(cv.file, cv.Emin, cv.Emax);
        for (int weighting : {TAFEL_WEIGHT_LOG, TAFEL_WEIGHT_BALANCED}) {
            const TafelFitOptions o = tafelFitOptions(weighting);
            TafelResult start;
            start.analysisType = TAFEL_ACTIVATION;
            // A separate fitter with the same options supplies the starting values, and the
            // fitter's own sum of squares serves as the objective for the independent minimiser.
            const TafelFitter fitter(c.E, c.j, nullptr, o);
            fitter.Tafel_start_values(start);
            const TafelFitSummary out = Tafel_fit(c.E, c.j, TAFEL_ACTIVATION, nullptr, o);
            const TafelResult fit = out.result.value_or(TafelResult{});
            ASSERT_TRUE(out.usable()) << cv.file << " " << tafelWeightingName(weighting);
            const double independent = nelderMead(fitter, start, o);
            // The fit may exceed the Nelder-Mead minimum only by a relative 1e-9 of rounding.
            EXPECT_LE(out.sumOfSquares, independent * (1.0 + 1e-9))
                << cv.file << " " << tafelWeightingName(weighting) << " Nelder-Mead "
                << independent;
            // The bounds hold.
            EXPECT_GE(fit.Ba, 0.010 * (1 - 1e-12));
            EXPECT_LE(fit.Ba, 1.000 * (1 + 1e-12));
            EXPECT_GE(fit.Bc, 0.010 * (1 - 1e-12));
            EXPECT_LE(fit.Bc, 1.000 * (1 + 1e-12));
        }
    }
}

// Noise-free curves with a short anodic and a long cathodic branch: every
// weighting finds the curve.
TEST(TafelWeighting, ExactCurvesAreRecoveredWithEveryWeighting) {
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION;
    truth.Ekor = -500.0, truth.Jkor = 3.0, truth.Ba = 70.0, truth.Bc = 140.0;
    Curve c;
    for (int i = 0; i < 240; ++i) {
        // With Ekor at -500 mV, points 0 to 179 lie below it: (-500 + 800) / 400 * 239 = 179.25.
        const double E = -800.0 + 400.0 * i / 239.0;  // 180 cathodic, 60 anodic points
        c.E.push_back(static_cast<float>(E));
        // The current is computed from the float-rounded E, so each point lies on the model up to
        // the float rounding of j.
        c.j.push_back(static_cast<float>(Tafel_model(truth, c.E.back())));
    }
    for (int weighting : {TAFEL_WEIGHT_NONE, TAFEL_WEIGHT_LOG, TAFEL_WEIGHT_BALANCED}) {
        const TafelFitSummary out =
            Tafel_fit(c.E, c.j, TAFEL_ACTIVATION, nullptr, tafelFitOptions(weighting));
        const TafelResult fit = out.result.value_or(TafelResult{});
        // Any status except a failure is accepted; the values themselves are checked below.
        ASSERT_NE(out.status, TafelStatus::kFailed) << tafelWeightingName(weighting);
        // Fitting-unit truths in base units: 3 uA/cm2 is 3e-6 A/cm2, 70 mV/decade is 0.070
        // V/decade, and the relative tolerance is 1e-4.
        EXPECT_NEAR(fit.Jkor, 3.0e-6, 3.0e-6 * 1e-4) << tafelWeightingName(weighting);
        EXPECT_NEAR(fit.Ba, 0.070, 0.070 * 1e-4) << tafelWeightingName(weighting);
        EXPECT_NEAR(fit.Bc, 0.140, 0.140 * 1e-4) << tafelWeightingName(weighting);
        EXPECT_NEAR(fit.Ekor, -0.500, 1e-7) << tafelWeightingName(weighting);
        EXPECT_TRUE(out.warnings.empty());
    }
}

// With 1 % proportional noise the log residuals are homoscedastic: the
// standard errors must match the scatter of the fits over many noise draws.
TEST(TafelWeighting, StandardErrorsMatchTheScatter) {
    TafelResult truth;
    truth.analysisType = TAFEL_ACTIVATION;
    truth.Ekor = -450.0, truth.Jkor = 2.0, truth.Ba = 60.0, truth.Bc = 120.0;
    constexpr int kDraws = 40;
    std::vector<double> values[4], errors[4];
    for (unsigned seed = 1; seed <= kDraws; ++seed) {
        test::Noise rng(seed);
        Curve c;
        for (int i = 0; i < 150; ++i) {
            // Midpoints of 150 equal steps over Ekor ± 250 mV.
            const double E = truth.Ekor - 250.0 + 500.0 * (i + 0.5) / 150.0;
            c.E.push_back(static_cast<float>(E));
            c.j.push_back(
                static_cast<float>(Tafel_model(truth, c.E.back()) * (1.0 + rng.normal(0.01))));
        }
        const TafelFitSummary out =
            Tafel_fit(c.E, c.j, TAFEL_ACTIVATION, nullptr, tafelFitOptions(TAFEL_WEIGHT_LOG));
        const TafelResult fit = out.result.value_or(TafelResult{});
        ASSERT_EQ(out.status, TafelStatus::kConverged);
        const double v[4] = {fit.Jkor, fit.Ba, fit.Bc, fit.Ekor};
        for (int k = 0; k < 4; ++k) {
            ASSERT_GT(out.stdErrors[static_cast<std::size_t>(k)], 0.0);
            values[k].push_back(v[k]);
            errors[k].push_back(out.stdErrors[static_cast<std::size_t>(k)]);
        }
        // A negative standard error marks a parameter that the model does not have.
        EXPECT_LT(out.stdErrors[4], 0.0);  // no Jc in this model
    }
    for (int k = 0; k < 4; ++k) {
        // Sample variance with kDraws - 1, compared with the mean reported error. The 0.6 to 1.6
        // band allows for the scatter of 40 draws.
        double mean = 0.0, meanError = 0.0, var = 0.0;
        for (int i = 0; i < kDraws; ++i) mean += values[k][static_cast<std::size_t>(i)] / kDraws;
        for (int i = 0; i < kDraws; ++i) {
            const double d = values[k][static_cast<std::size_t>(i)] - mean;
            var += d * d / (kDraws - 1);
            meanError += errors[k][static_cast<std::size_t>(i)] / kDraws;
        }
        const double ratio = std::sqrt(var) / meanError;
        EXPECT_GT(ratio, 0.6) << "parameter " << k;
        EXPECT_LT(ratio, 1.6) << "parameter " << k;
    }
}

// A passive or diffusion-limited branch makes its slope run away: the plain
// fit's anodic slope above 1 V/decade, the bounded fit's at its bound.
TEST(TafelWeighting, RunawaySlopesAreFlagged) {
    const Curve nova = measured("real_nova_polarisation.txt", -0.6f, -0.1f);
    // Default options; the anodic slope is free to pass 1 V/decade.
    const TafelFitSummary o1 = Tafel_fit(nova.E, nova.j, TAFEL_ACTIVATION);
    const TafelResult plain = o1.result.value_or(TafelResult{});
    ASSERT_EQ(o1.status, TafelStatus::kConverged);
    EXPECT_GT(plain.Ba, 1.0);
    ASSERT_FALSE(o1.warnings.empty());
    EXPECT_EQ(o1.warnings[0],
              "the anodic branch looks passive or diffusion-limited: the anodic slope is not a "
              "Tafel slope");

    TafelResult r;
    r.analysisType = TAFEL_ACTIVATION;
    r.Ba = 1.0, r.Bc = 0.1;  // exactly at the upper bound
    // With the log weighting a slope at the bound is flagged. With no weighting the slope is
    // unbounded and exactly 1 V/decade is not flagged; the plain fit above was flagged with Ba
    // above 1.
    EXPECT_EQ(tafelSlopeWarnings(r, tafelFitOptions(TAFEL_WEIGHT_LOG)).size(), 1u);
    EXPECT_TRUE(tafelSlopeWarnings(r, tafelFitOptions(TAFEL_WEIGHT_NONE)).empty());
    r.Ba = 0.1, r.Bc = 0.010;  // at the lower bound
    EXPECT_EQ(tafelSlopeWarnings(r, tafelFitOptions(TAFEL_WEIGHT_BALANCED)),
              std::vector<std::string>{"the cathodic branch looks diffusion-limited: the cathodic "
                                       "slope is not a Tafel slope"});
    // Manually drawn lines are never flagged, even with a slope of 5 V/decade.
    r.analysisType = TAFEL_MANUAL;
    r.Ba = 5.0;
    EXPECT_TRUE(tafelSlopeWarnings(r, tafelFitOptions(TAFEL_WEIGHT_NONE)).empty());
}

TEST(TafelWeighting, Names) {
    for (int w : {TAFEL_WEIGHT_NONE, TAFEL_WEIGHT_LOG, TAFEL_WEIGHT_BALANCED})
        EXPECT_EQ(tafelWeightingFromName(tafelWeightingName(w)), w);
    // An unknown name gives -1.
    EXPECT_EQ(tafelWeightingFromName("relative"), -1);
    // Only the unweighted options leave the slopes unbounded.
    EXPECT_FALSE(tafelFitOptions(TAFEL_WEIGHT_NONE).boundSlopes);
    EXPECT_TRUE(tafelFitOptions(TAFEL_WEIGHT_LOG).boundSlopes);
}
