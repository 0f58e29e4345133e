#include "core/analysis/tafel_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/common/rounding.h"
#include "core/data/family.h"

using namespace quellon;

namespace {

// A VantorCorr-shaped data set: E in column 4, j in column 3, cycle in column 12.
DataSet polarisation(const std::vector<float>& E, const std::vector<float>& j,
                     const std::vector<int>& cycle) {
    DataSet d;
    d.family = FILE_VANTORCORR;
    d.path = "/lab/run-7.txt";
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn(c == 4 ? "Uwe[V]" : "c",
                          (c == 1 || c == 12) ? CellType::Integer : CellType::Value);
    d.table.appendRows(static_cast<int>(E.size()));
    for (std::size_t i = 0; i < E.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        d.table.setValue(r, 4, E[i]);
        d.table.setValue(r, 3, j[i]);
        d.table.setInt(r, 12, cycle[i]);
    }
    return d;
}

}  // namespace

TEST(TafelAnalysis, OpeningChecksAndInitialWindow) {
    DataSet d = polarisation({-0.734f, -0.5f, 0.21f}, {-1e-6f, 0.0f, 1e-6f}, {3, 3, 1});
    TafelOpen ok = openTafel(d);
    ASSERT_TRUE(ok.data);
    EXPECT_FLOAT_EQ(ok.data->initialEmin, -0.8f);
    EXPECT_FLOAT_EQ(ok.data->initialEmax, 0.3f);
    EXPECT_EQ(ok.data->cycles, (std::vector<int>{3, 1}));
    EXPECT_EQ(ok.data->fileName, "run-7.txt");
    EXPECT_EQ(ok.data->eLabel, "Uwe[V]");

    DataSet empty = polarisation({}, {}, {});
    EXPECT_EQ(openTafel(empty).refusal, (Message{"Error.", "No data in file."}));
    d.family = FILE_KELMOD;
    EXPECT_EQ(openTafel(d).refusal, (Message{"Error.", "Bad file type"}));

    DataSet dun;
    dun.family = FILE_DUNMAR;
    for (int c = 1; c <= 25; ++c) dun.table.addColumn("c", CellType::Integer);
    dun.table.appendRows(2);
    dun.table.setInt(2, 5, 2);  // two experiments (steps)
    EXPECT_EQ(openTafel(dun).refusal,
              (Message{"Error.", "The results don`t come from a single experiment."}));
}

TEST(TafelAnalysis, RangeOfACycle) {
    // Cycle 1 sweeps down (cathodic) then up (anodic); cycle 2 follows; a later
    // repetition of cycle 1 is not used.
    const std::vector<float> E{-0.40f, -0.50f, -0.60f, -0.55f, -0.45f,
                               -0.35f, -0.30f, -0.9f,  -0.2f,  -0.1f};
    const std::vector<float> j{-1.0f, -2.0f, -3.0f, -1.0f, 0.5f, 2.0f, 3.0f, -5.0f, 9.0f, 9.0f};
    const std::vector<int> c{1, 1, 1, 1, 1, 1, 1, 2, 1, 1};
    TafelData d = *openTafel(polarisation(E, j, c)).data;

    TafelRangeResult all = tafelRange(d, 1, -1.0f, 1.0f);
    ASSERT_FALSE(all.refusal);
    EXPECT_EQ(all.range.E, (std::vector<float>{-0.60f, -0.55f, -0.45f, -0.35f, -0.30f}));
    EXPECT_FLOAT_EQ(all.range.absJ[0], 3.0f);

    TafelRangeResult window = tafelRange(d, 1, -0.56f, -0.34f);
    EXPECT_EQ(window.range.E, (std::vector<float>{-0.55f, -0.45f, -0.35f}));

    EXPECT_TRUE(tafelRange(d, 1, 0.5f, 1.0f).range.empty());   // no point reaches Emin
    EXPECT_TRUE(tafelRange(d, 2, -1.0f, 1.0f).range.empty());  // never turns anodic
    EXPECT_TRUE(tafelRange(d, 7, -1.0f, 1.0f).range.empty());
    EXPECT_EQ(
        tafelRange(d, 1, 0.5f, 0.5f).refusal,
        (Message{"Error.", "The \"Maximum E value\" must be greater than \"Minimal E value\""}));
    EXPECT_FLOAT_EQ(logAbs(0.0f), -15.0f);
}

TEST(TafelAnalysis, ManualLinesIntersectAtTheCorrosionPoint) {
    // Two exact Tafel lines (Ekor -0.5 V, Jkor 1e-6 A/cm2, Ba 0.06, Bc 0.12 V/decade)
    // picked with cursors on every graph type give back the parameters.
    const double Ekor = -0.5, Jkor = 1e-6, Ba = 0.06, Bc = 0.12;
    auto anodicE = [&](double j) { return Ekor + Ba * (std::log10(j) - std::log10(Jkor)); };
    auto cathodicE = [&](double j) { return Ekor - Bc * (std::log10(j) - std::log10(Jkor)); };
    for (int type = 1; type <= 4; ++type) {
        // Cursor positions (graph coordinates) of points on each line.
        auto at = [&](double j, double E, double& x, double& y) {
            const double current = (type == 1 || type == 3) ? j : std::log10(j);
            x = type <= 2 ? current : E;
            y = type <= 2 ? E : current;
        };
        double x1, y1, x2, y2, x3, y3, x4, y4;
        at(1e-5, anodicE(1e-5), x1, y1);
        at(1e-4, anodicE(1e-4), x2, y2);
        at(1e-5, cathodicE(1e-5), x3, y3);
        at(3e-4, cathodicE(3e-4), x4, y4);
        const AxisRanges axes =
            type <= 2 ? AxisRanges{type == 1 ? 1e-8 : -8, type == 1 ? 1e-2 : -2, -1.0, 0.0}
                      : AxisRanges{-1.0, 0.0, type == 3 ? 1e-8 : -8, type == 3 ? 1e-2 : -2};
        const ManualLine anodic = manualLine(type, x1, y1, x2, y2, axes);
        const ManualLine cathodic = manualLine(type, x3, y3, x4, y4, axes);
        ASSERT_TRUE(anodic.valid && cathodic.valid) << type;
        const std::optional<TafelResult> r =
            manualIntersection(type, anodic, x1, y1, cathodic, x3, y3);
        ASSERT_TRUE(r) << type;
        EXPECT_NEAR(r->Ekor, Ekor, 1e-9) << type;
        EXPECT_NEAR(r->Jkor, Jkor, Jkor * 1e-9) << type;
        EXPECT_NEAR(r->Ba, Ba, 1e-9) << type;
        EXPECT_NEAR(r->Bc, Bc, 1e-9) << type;
        EXPECT_NEAR(r->Rpol, Ba * Bc / ((Ba + Bc) * Jkor * 2.303), 1e-3) << type;
        // Segments stay inside the axes.
        for (const Segment& s : {anodic.segment, cathodic.segment}) {
            EXPECT_GE(std::min(s.y1, s.y2), axes.ymin - 1e-12) << type;
            EXPECT_LE(std::max(s.y1, s.y2), axes.ymax + 1e-12) << type;
        }
        // Lines of equal slope never cross.
        EXPECT_FALSE(manualIntersection(type, anodic, x1, y1, anodic, x1, y1)) << type;
    }
}

TEST(TafelAnalysis, FittedTafelLinesAreClippedToTheEAxis) {
    TafelResult r;
    r.Ekor = -0.5, r.Jkor = 1e-6, r.Ba = 0.06, r.Bc = 0.12;
    const AxisRanges axes{1e-8, 1e-2, -0.7, -0.3};  // graph type 1: X |j|, Y E
    const auto [anodic, cathodic] = tafelLines(1, r, axes);
    EXPECT_NEAR(anodic.x1, 0.5e-6, 1e-15);  // starts at Jkor / 2
    EXPECT_NEAR(anodic.y2, -0.3, 1e-12);    // reaches the top of the E axis before |j| = 1e-2
    EXPECT_NEAR(anodic.x2, 1e-6 * std::pow(10.0, 0.2 / 0.06), 1e-12);
    EXPECT_NEAR(cathodic.y2, -0.7, 1e-12);
    EXPECT_NEAR(cathodic.x2, 1e-6 * std::pow(10.0, 0.2 / 0.12), 1e-12);

    const auto [a4, c4] = tafelLines(4, r, AxisRanges{-0.7, -0.3, -8.0, -2.0});  // X E, Y log|j|
    EXPECT_NEAR(a4.y1, -6.0 - 0.3, 1e-12);  // log10 Jkor - |log10 Jkor / 20|
    EXPECT_NEAR(a4.x2, -0.3, 1e-12);
    EXPECT_NEAR(c4.x1, r.Ekor + 0.12 * 0.3, 1e-12);
}

TEST(TafelAnalysis, AxisRangesAndCorrosionRate) {
    const auto [lo, hi] = tafelAxisRange(0.5, 0.04567, false);
    EXPECT_FLOAT_EQ(static_cast<float>(lo),
                    Round_down_digits(static_cast<float>(0.04567 - 0.1 * (0.5 - 0.04567)), 1));
    EXPECT_FLOAT_EQ(static_cast<float>(hi), 0.55f);
    const auto [llo, lhi] = tafelAxisRange(1e-7, 1e-3, true);
    // Halved and doubled, then rounded outward to two digits (in single precision).
    EXPECT_LE(llo, 5e-8);
    EXPECT_GE(llo, 4.9e-8 * 0.999);
    EXPECT_GE(lhi, 2e-3);
    EXPECT_LE(lhi, 2.1e-3 * 1.001);

    // M = 65.38 g/mol (zinc), n = 2, Jkor = 1e-6 A/cm2: 106.8 g/(m2 year).
    const double k = equivalentFromMolarMass(65.38, 2);
    EXPECT_NEAR(k, 3.388e-4, 1e-7);
    EXPECT_NEAR(corrosionRate(k, 1e-6), 106.8, 0.05);
}
