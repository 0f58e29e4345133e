#include "core/analysis/corrosion_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/family.h"

using namespace quellon;

namespace {

// A family-6 shaped data set: experiment in 5, cycle in 6, E in 8, I in 9.
DataSet dunmar(const std::vector<int>& experiment, const std::vector<int>& cycle) {
    DataSet d;
    d.family = FILE_DUNMAR;
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn("c" + std::to_string(c), c <= 6 ? CellType::Integer : CellType::Value);
    d.table.appendRows(static_cast<int>(cycle.size()));
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        d.table.setInt(static_cast<int>(i) + 1, 5, experiment[i]);
        d.table.setInt(static_cast<int>(i) + 1, 6, cycle[i]);
    }
    return d;
}

}  // namespace

TEST(CorrosionParams, OpeningRefusalsAndCycleItems) {
    DataSet kelmod;
    kelmod.family = FILE_KELMOD;
    EXPECT_EQ(openCorrosionParams(kelmod).refusal, (Message{"Error", "Bad data type"}));

    EXPECT_EQ(openCorrosionParams(dunmar({1, 2}, {1, 1})).refusal,
              (Message{"Error", "The results dont`t come from a single experiment"}));

    // Cycle numbers 1, 2, 1 give three items; the first cycle >= 0 is drawn.
    CorrosionOpen ok = openCorrosionParams(dunmar({4, 4, 4, 4, 4}, {-1, 1, 2, 2, 1}));
    ASSERT_TRUE(ok.data);
    EXPECT_FALSE(ok.warning);
    EXPECT_EQ(ok.data->cycleItems, (std::vector<int>{-1, 1, 2, 1}));
    EXPECT_EQ(ok.data->firstCycle, 1);
    EXPECT_EQ(ok.data->eLabel, "c8");
    EXPECT_EQ(ok.data->iLabel, "c9");
    // Choosing "1" draws from its first to its last row, cycle 2 included.
    EXPECT_EQ(cycleRows(ok.data->cycle, 1), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_FALSE(cycleRows(ok.data->cycle, 7));

    for (const auto& cycles : {std::vector<int>{}, std::vector<int>{1, -3}}) {
        CorrosionOpen empty =
            openCorrosionParams(dunmar(std::vector<int>(cycles.size(), 0), cycles));
        ASSERT_TRUE(empty.data);
        EXPECT_EQ(empty.warning, (Message{"Warning", "There is no data"}));
        EXPECT_FALSE(empty.data->firstCycle);
    }
}

TEST(CorrosionParams, ConstantCurrentCrossings) {
    // Forward sweep rises through 1 mA twice; the reverse sweep falls through it.
    const std::vector<float> E{-0.5f, -0.4f, -0.3f, -0.2f, -0.1f, -0.2f, -0.3f, -0.4f};
    const std::vector<float> I{0.0f, 2e-3f, 0.5e-3f, 3e-3f, 5e-3f, 3e-3f, 0.0f, -1e-3f};
    const std::vector<int> cycle(E.size(), 1);
    Crossings c = constantCurrentCrossings(E, I, cycle, 1, 1e-3);
    ASSERT_TRUE(c.eprFound);
    EXPECT_NEAR(c.Epr, -0.45, 1e-6);  // the first rising crossing
    ASSERT_TRUE(c.erpFound);
    EXPECT_NEAR(c.Erp, -0.2 - 0.1 * (2.0 / 3.0), 1e-6);  // searched only after Epr
    EXPECT_DOUBLE_EQ(c.Ia, 1e-3);

    // A crossing exactly at a point, and a flat pair at the level.
    Crossings atPoint = constantCurrentCrossings({0.1f, 0.2f}, {1.0f, 2.0f}, {0, 0}, 0, 1.0);
    EXPECT_NEAR(atPoint.Epr, 0.1, 1e-7);
    Crossings flat = constantCurrentCrossings({0.1f, 0.2f}, {1.0f, 1.0f}, {0, 0}, 0, 1.0);
    EXPECT_NEAR(flat.Epr, 0.1, 1e-7);

    // Other cycles' rows start no pair; a level never reached gives 0.
    Crossings other = constantCurrentCrossings(E, I, {2, 2, 2, 2, 2, 2, 2, 1}, 1, 1e-3);
    EXPECT_FALSE(other.eprFound);
    EXPECT_EQ(other.Epr, 0.0);
    Crossings never = constantCurrentCrossings(E, I, cycle, 1, 1.0);
    EXPECT_FALSE(never.eprFound);
    EXPECT_FALSE(never.erpFound);

    // Points without a number are passed over, never a NaN result.
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    Crossings bad = constantCurrentCrossings(
        {0.0f, nan, 0.2f, 0.3f, inf}, {0.0f, 1.0f, 0.0f, 2.0f, 3.0f}, {1, 1, 1, 1, 1}, 1, 1.0);
    EXPECT_TRUE(bad.eprFound);
    EXPECT_NEAR(bad.Epr, 0.25, 1e-6);
    EXPECT_TRUE(std::isfinite(bad.Erp));
}

TEST(CorrosionParams, CursorLinesAndIntersection) {
    const AxisRanges axes{-1.0, 1.0, -0.5, 0.5};
    // Slope 1 through the origin: both ends leave the Y range and are moved back.
    CursorLine a = cursorLine(0.0, 0.0, 0.2, 0.2, axes);
    EXPECT_DOUBLE_EQ(a.slope, 1.0);
    EXPECT_DOUBLE_EQ(a.intercept, 0.0);
    EXPECT_DOUBLE_EQ(a.segment.x1, -0.5);
    EXPECT_DOUBLE_EQ(a.segment.y1, -0.5);
    EXPECT_DOUBLE_EQ(a.segment.x2, 0.5);
    EXPECT_DOUBLE_EQ(a.segment.y2, 0.5);

    // Same X: no line, the segment joins the cursors.
    CursorLine vertical = cursorLine(0.3, -0.1, 0.3, 0.4, axes);
    EXPECT_EQ(vertical.slope, 0.0);
    EXPECT_EQ(vertical.intercept, 0.0);
    EXPECT_DOUBLE_EQ(vertical.segment.y2, 0.4);

    // With only line A, the intersection is where it meets I = 0.
    CursorLine shifted = cursorLine(0.0, 0.1, 0.1, 0.2, axes);
    auto [E, I] = lineIntersection(shifted, CursorLine{});
    EXPECT_NEAR(E, -0.1, 1e-12);
    EXPECT_NEAR(I, 0.0, 1e-12);

    CursorLine b = cursorLine(0.0, 0.3, 0.1, 0.2, axes);  // slope -1, intercept 0.3
    auto [E2, I2] = lineIntersection(a, b);
    EXPECT_NEAR(E2, 0.15, 1e-12);
    EXPECT_NEAR(I2, 0.15, 1e-12);

    // Parallel lines give (0, 0).
    auto [E3, I3] = lineIntersection(a, shifted);
    EXPECT_EQ(E3, 0.0);
    EXPECT_EQ(I3, 0.0);
}
