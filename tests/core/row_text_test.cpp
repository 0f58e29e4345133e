/*
 * Checks that the row-text appenders write byte for byte what printf writes for the same formats,
 * over edge values, random float bit patterns and random doubles, and that cutToInt truncates and
 * saturates.
 */
#include "core/formats/row_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/common/number.h"

using namespace quellon;

namespace {

// The true argument asks for the upper-case exponent letter; 6 decimals and width 20 are what
// "%20f" implies.
void expectLikePrintf(double v) {
    std::string s;
    appendE3(s, v);
    ASSERT_EQ(s, formatC("%.3e", v)) << v;
    s.clear();
    appendE3(s, v, true);
    ASSERT_EQ(s, formatC("%.3E", v)) << v;
    s.clear();
    appendFixedRight(s, v, 6, 20);
    ASSERT_EQ(s, formatC("%20f", v)) << v;
}

}  // namespace

// The appenders must write exactly what printf writes for the same format.
TEST(RowText, AppendersMatchPrintf) {
    const double inf = std::numeric_limits<double>::infinity();
    // The values sit at rounding boundaries for three and six decimals, at exponent changes, among
    // subnormals and at the infinities and both NaN signs; the f literals give doubles that hold a
    // float's exact value.
    const double edges[] = {0.0,          -0.0,         1.0625,      1.0635,  2.5e-3f, 9.9995,
                            9.9995f,      999.95f,      0.00099995f, 9999.5,  99995.0, 1e-19,
                            9.9999e-20,   1e25,         9.9995e24,   1e-7f,   -1.5e-6, 23.45f,
                            3.4e38 * 1e6, 1e300,        1e-310,      -7812.5, inf,     -inf,
                            std::nan(""), -std::nan("")};
    for (double v : edges) expectLikePrintf(v);

    // Floats of every magnitude, as the tables hold them, and some doubles.
    std::mt19937 rng(20240312);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Any 32-bit pattern read as a float can be a subnormal, an infinity or a NaN as well as an
    // ordinary value.
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        expectLikePrintf(f);
    }
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-25, 28);
    for (int i = 0; i < 20000; ++i) expectLikePrintf(mantissa(rng) * std::pow(10.0, exponent(rng)));

    for (int v : {0, 7, -5, 42, 2026, -2026, 123456, INT32_MIN, INT32_MAX}) {
        for (int width : {2, 4}) {
            std::string s = "x";
            appendZeroPadded(s, v, width);
            EXPECT_EQ(s, "x" + formatC("%0*d", width, v));
        }
    }
}

TEST(RowText, CutToIntSaturates) {
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {
        {86400.9, 86400}, {-5.7, -5}, {6.9e10, INT32_MAX}, {-6.9e10, INT32_MIN}, {std::nan(""), 0}};
    // The fraction is dropped towards zero (-5.7 gives -5), values past the int32 range clamp to
    // its limits, and NaN gives 0.
    for (const auto& c : cases) EXPECT_EQ(cutToInt(c.in), c.out) << c.in;
}
