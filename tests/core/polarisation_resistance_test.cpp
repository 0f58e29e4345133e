#include "core/analysis/polarisation_resistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/formats/loader.h"

using namespace quellon;

namespace {

// An activation curve in base units (V, A/cm2), a point every `step` volts.
void curve(double Ekor, double Jkor, double Ba, double Bc, double step, std::vector<float>& E,
           std::vector<float>& j) {
    for (double e = Ekor - 0.2; e <= Ekor + 0.2 + 1e-12; e += step) {
        E.push_back(static_cast<float>(e));
        j.push_back(static_cast<float>(
            Jkor * (std::pow(10.0, (e - Ekor) / Ba) - std::pow(10.0, (Ekor - e) / Bc))));
    }
}

std::optional<TafelData> measured(const char* name) {
    ReadResult read =
        readDataFile(std::string(QUELLON_TEST_DATA "/vantorcorr/") + name, FILE_VANTORCORR);
    if (!read.data) return std::nullopt;
    return openTafel(*read.data).data;
}

}  // namespace

// Stern-Geary near Ecorr: Jcorr from a +-5 mV line is the model's Jkor to
// the linearisation error (under 1 % for these slopes).
TEST(PolarisationResistance, SyntheticCurveGivesItsCorrosionCurrent) {
    const struct {
        double Ekor, Jkor, Ba, Bc;
    } cases[] = {{-0.45, 1e-6, 0.06, 0.12}, {-0.60, 2e-5, 0.12, 0.12}, {0.10, 3e-7, 0.20, 0.08}};
    for (const auto& c : cases) {
        std::vector<float> E, j;
        curve(c.Ekor, c.Jkor, c.Ba, c.Bc, 0.00025, E, j);
        const LprOutcome out = polarisationResistance(E, j, 0.005, c.Ba, c.Bc);
        ASSERT_TRUE(out.result) << out.refusal->text;
        const LprResult& r = *out.result;
        EXPECT_NEAR(r.Ecorr, c.Ekor, 1e-5);
        EXPECT_GE(r.E.size(), 40u);  // 41 up to the rounding of E to float
        EXPECT_LE(r.E.size(), 41u);
        const double B = c.Ba * c.Bc / (2.303 * (c.Ba + c.Bc));
        EXPECT_NEAR(r.B, B, B * 1e-12);
        EXPECT_NEAR(r.Rp, B / c.Jkor, 0.01 * B / c.Jkor);
        EXPECT_NEAR(r.Jcorr, c.Jkor, 0.01 * c.Jkor);
        EXPECT_GT(r.RpStdError, 0.0);
        EXPECT_LT(r.RpStdError, 0.01 * r.Rp);
        EXPECT_NEAR(r.JcorrStdError / r.Jcorr, r.RpStdError / r.Rp, 1e-12);
    }
}

// Rp is 1/b of the ordinary least-squares line through the window points;
// here from the textbook sums, independent of the centred computation.
TEST(PolarisationResistance, RpIsTheLeastSquaresLineOfTheMeasuredWindow) {
    for (const char* name :
         {"real_polcurvefit_txt.txt", "real_nova_polarisation.txt", "real_gamry_cyclic.txt"}) {
        const std::optional<TafelData> d = measured(name);
        ASSERT_TRUE(d) << name;
        const LprOutcome out = polarisationResistance(*d, 1, 0.015);
        ASSERT_TRUE(out.result) << name;
        const LprResult& r = *out.result;
        ASSERT_GE(r.E.size(), 3u);
        long double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < r.E.size(); ++i) {
            EXPECT_LE(std::fabs(static_cast<double>(r.E[i]) - r.Ecorr), 0.015) << name;
            n += 1;
            sx += r.E[i];
            sy += r.j[i];
            sxx += static_cast<long double>(r.E[i]) * r.E[i];
            sxy += static_cast<long double>(r.E[i]) * r.j[i];
        }
        const double b = static_cast<double>((n * sxy - sx * sy) / (n * sxx - sx * sx));
        EXPECT_NEAR(r.Rp, 1.0 / b, 1e-9 * std::fabs(1.0 / b)) << name;
        EXPECT_FALSE(r.hasSlopes);
        EXPECT_GT(r.RpStdError, 0.0);
        EXPECT_LT(r.RpStdError, 0.1 * r.Rp) << name;
    }
    // The zero crossings of the measured runs.
    const struct {
        const char* name;
        double Ecorr;
    } crossings[] = {{"real_polcurvefit_txt.txt", -0.433},
                     {"real_nova_polarisation.txt", -0.318},
                     {"real_gamry_cyclic.txt", -0.333}};
    for (const auto& c : crossings) {
        const LprOutcome out = polarisationResistance(*measured(c.name), 1, kLprDefaultWindow);
        ASSERT_TRUE(out.result) << c.name;
        EXPECT_NEAR(out.result->Ecorr, c.Ecorr, 0.002) << c.name;
    }
}

TEST(PolarisationResistance, CorrosionPotentialRules) {
    const struct {
        std::vector<float> E, j;
        std::optional<double> Ecorr;
    } cases[] = {
        {{-0.1f, 0.0f, 0.1f}, {-3.0f, 1.0f, 2.0f}, -0.1 + 0.1 * 3.0 / 4.0},  // interpolated
        {{-0.1f, 0.0f, 0.1f}, {-3.0f, 0.0f, 2.0f}, 0.0},                     // a zero point
        {{-0.1f, 0.0f, 0.1f, 0.2f},
         {-3.0f, 1.0f, -1.0f, 2.0f},
         -0.1 + 0.1 * 0.75},                                      // the first change
        {{-0.1f, 0.0f, 0.1f}, {1.0f, 2.0f, 3.0f}, std::nullopt},  // none
        {{}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> e = lprCorrosionPotential(c.E, c.j);
        ASSERT_EQ(e.has_value(), c.Ecorr.has_value());
        if (e) {
            EXPECT_NEAR(*e, *c.Ecorr, 1e-7);
        }
    }
}

TEST(PolarisationResistance, Refusals) {
    std::vector<float> E, j;
    curve(-0.45, 1e-6, 0.06, 0.12, 0.005, E, j);
    // One point in +-1 mV: no line.
    LprOutcome out = polarisationResistance(E, j, 0.001);
    ASSERT_TRUE(out.refusal);
    EXPECT_NE(out.refusal->text.find("Widen the window"), std::string::npos);
    out = polarisationResistance(E, j, 0.0);
    ASSERT_TRUE(out.refusal);
    out = polarisationResistance(std::vector<float>{0.0f, 0.1f}, std::vector<float>{1.0f, 2.0f},
                                 0.01);
    ASSERT_TRUE(out.refusal);
    EXPECT_NE(out.refusal->text.find("no corrosion potential"), std::string::npos);
    // Falling current at the crossing.
    out = polarisationResistance(std::vector<float>{0.0f, 0.001f, 0.002f},
                                 std::vector<float>{1.0f, 0.0f, -1.0f}, 0.01);
    ASSERT_TRUE(out.refusal);
    EXPECT_NE(out.refusal->text.find("does not rise"), std::string::npos);
    // Two points: Rp without a standard error; only one slope: no B.
    out = polarisationResistance(std::vector<float>{0.0f, 0.001f}, std::vector<float>{-1.0f, 1.0f},
                                 0.01, 0.1);
    ASSERT_TRUE(out.result);
    EXPECT_NEAR(out.result->Rp, 0.0005, 0.0005 * 1e-6);
    EXPECT_LT(out.result->RpStdError, 0.0);
    EXPECT_FALSE(out.result->hasSlopes);
}

TEST(PolarisationResistance, PenetrationRateAndDensities) {
    // Iron, Fe -> Fe2+: EW 27.92; 1 uA/cm2 is 11.6 um/year.
    const double k = equivalentFromMolarMass(55.845, 2);
    EXPECT_NEAR(penetrationRate(k, 1e-6, 7.87), 3.27e-3 * 27.9225 / 7.87, 1e-6);
    // The mass rate over the density gives the same thickness to the rounding of 3.27.
    EXPECT_NEAR(penetrationRate(k, 1e-6, 7.87), corrosionRate(k, 1e-6) / 7.87 / 1000.0,
                0.01 * 0.0116);
    ASSERT_EQ(metalDensities().size(), 5u);
    EXPECT_DOUBLE_EQ(metalDensities()[0].density, 7.87);
}

// The text report: every number of the analysis, the source of the slopes,
// the window's rate lines after Jcorr; without slopes it says so and stops.
TEST(PolarisationResistance, ReportLines) {
    std::vector<float> E, j;
    curve(-0.45, 1e-6, 0.06, 0.12, 0.001, E, j);
    LprReport report;
    report.fileName = "/data/steel.txt";
    report.cycle = 2;
    report.window = 0.010;
    report.result = *polarisationResistance(E, j, 0.010).result;
    const auto bare = lprReportLines(report);
    const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(bare, "Cycle: 2"));
    EXPECT_TRUE(has(bare, "Window: +- 10 mV"));
    EXPECT_TRUE(has(bare, "Points in the window: " + std::to_string(report.result.E.size())));
    char rp[64];
    std::snprintf(rp, sizeof rp, "Rp = 1/b = %.6g Ohm*cm2", report.result.Rp);
    EXPECT_TRUE(has(bare, rp)) << rp;
    EXPECT_EQ(bare.back(), "No Tafel slopes: no Jcorr and no corrosion rate.");

    report.result = *polarisationResistance(E, j, 0.010, 0.06, 0.12).result;
    report.slopesSource = "typed";
    report.rateLines = {"Corrosion rate = k * Jcorr = 1 g/(m^2*year)"};
    const auto full = lprReportLines(report);
    EXPECT_TRUE(has(full, "Ba = 0.06 V/decade, Bc = 0.12 V/decade (typed)"));
    char jcorr[64];
    std::snprintf(jcorr, sizeof jcorr, "Jcorr = B/Rp = %.6g A/cm2", report.result.Jcorr);
    EXPECT_TRUE(has(full, jcorr)) << jcorr;
    EXPECT_EQ(full.back(), report.rateLines.back());
}
