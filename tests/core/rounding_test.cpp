/*
 * Checks that Round_up_digits and Round_down_digits round a float towards plus or minus infinity,
 * and that infinities and NaN come back unchanged instead of hanging the call.
 */
#include "core/common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quellon;

TEST(Rounding, SignificantDigitsTowardsInfinity) {
    const struct {
        float x;
        int d;
        float up, down;
    } cases[] = {
        {1.234f, 1, 1.3f, 1.2f},      {-1.234f, 1, -1.2f, -1.3f},
        {0.0f, 2, 0.0f, 0.0f},        {1234.5f, 0, 2000.0f, 1000.0f},
        {0.0123f, 1, 0.013f, 0.012f}, {-0.015625f, 1, -0.015f, -0.016f},
        {10.0f, 1, 10.0f, 10.0f},     {5.0f, 2, 5.0f, 5.0f},
        {99.1f, 0, 100.0f, 90.0f},
    };
    // The rounding keeps d+1 significant digits: 1.234 with d=1 gives 1.3 and 1.2, and 1234.5 with
    // d=0 gives 2000 and 1000.
    for (const auto& c : cases) {
        EXPECT_NEAR(Round_up_digits(c.x, c.d), c.up, std::fabs(c.up) * 1e-5f)
            << c.x << " d=" << c.d;
        EXPECT_NEAR(Round_down_digits(c.x, c.d), c.down, std::fabs(c.down) * 1e-5f)
            << c.x << " d=" << c.d;
    }
}

TEST(Rounding, NonFiniteValuesAreReturnedInsteadOfLoopingForever) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Round_up_digits(inf, 1), inf);
    EXPECT_EQ(Round_down_digits(-inf, 1), -inf);
    EXPECT_TRUE(std::isnan(Round_up_digits(std::nanf(""), 1)));
}
