/*
 * Tests the text and number routines. The parsers must give the same results as atoi and strtod,
 * bit for bit. The append functions must produce the same text as printf. cutToInt truncates and
 * saturates, scanInts follows sscanf with %d, and shortestText writes the shortest text that reads
 * back as the same float. Seeded generators sweep many values and float bit patterns reproducibly.
 */
#include "core/common/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace quellon;

// Leading whitespace and a sign are accepted, and reading stops at the first non-digit. Results
// beyond the int range saturate to the int limits instead of wrapping.
TEST(Number, IntPrefixFollowsAtoi) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -17;x", -17},
        {"+8", 8},
        {"\t 12abc", 12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"3.9", 3},
        {"  ", 0},
        {"0042", 42},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIntPrefix(c.text), c.expected) << c.text;
}

// Each expectation comes from strtod itself, including hex, inf and nan. NaN is checked with isnan
// because it never equals itself, and signbit separately because −0 equals 0.
TEST(Number, DoublePrefixMatchesStrtodBitForBit) {
    const char* cases[] = {
        "1.234560e-03",
        "-9.999999e+02",
        "0.1",
        "  3.14159;rest",
        "1e5",
        "1e",
        "1e+",
        ".5",
        "5.",
        "-0",
        "0.000000e+00",
        "123456789012345678901234567890",
        "1.7976931348623157e308",
        "1e400",
        "-1e-400",
        "4.9e-324",
        "0.30000000000000004",
        "2.2250738585072014e-308",
        "+7.5",
        "12abc",
        "0x1A",
        "0x",
        "inf",
        "-Infinity",
        "nan",
        "   ",
        "",
        ".",
        "-.",
        "e5",
        "9007199254740993",
        "1.00000000000000000000000001",
        "0.000000000000000000000000000123",
        "123456789e-30",
    };
    for (const char* c : cases) {
        const double expected = std::strtod(c, nullptr);
        const double got = parseDoublePrefix(c);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << c;
        } else {
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << c;
            EXPECT_EQ(got, expected) << c;
        }
    }
}

TEST(Number, DoublePrefixIsExactOverExportedValues) {
    // Every "%e" text the exports write must read back to the same float.
    std::srand(7);
    // i % 40 − 20 spreads the magnitudes from about 10^−20 to 10^19, and the fixed seed makes the
    // run repeatable.
    for (int i = 0; i < 20000; ++i) {
        const float v = static_cast<float>((std::rand() - RAND_MAX / 2) *
                                           std::pow(10.0, i % 40 - 20) / RAND_MAX);
        std::string text;
        appendE(text, v);
        EXPECT_EQ(parseDoublePrefix(text), std::strtod(text.c_str(), nullptr)) << text;
    }
}

TEST(Number, AppendEMatchesPrintf) {
    const double values[] = {0.0,   -0.0,   1.0,      -1.5e-300, 123456.789, 9.9999995,
                             1e100, 5e-324, HUGE_VAL, -HUGE_VAL, 0.5e-6};
    // The default precision of appendE is 6, like %e, and subnormals, infinities and negative zero
    // are included.
    for (double v : values) {
        std::string got;
        appendE(got, v);
        EXPECT_EQ(got, formatC("%e", v));
        std::string got3;
        appendE(got3, v, 3);
        EXPECT_EQ(got3, formatC("%.3e", v));
    }
    std::string i;
    // The argument is a long long, so INT_MIN is written without overflow.
    appendInt(i, -2147483648LL);
    EXPECT_EQ(i, "-2147483648");
}

TEST(Number, AppendEMatchesPrintfOverRandomValues) {
    // Stored values are floats: every bit pattern, written with the file
    // layouts' precisions, must read exactly as printf writes it.
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Each random 32-bit pattern is reinterpreted as a float, so NaN, infinities and subnormals
    // are covered as well as normal values.
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        for (int precision : {3, 6}) {
            std::string got;
            appendE(got, f, precision);
            ASSERT_EQ(got, formatC("%.*e", precision, static_cast<double>(f))) << b;
        }
        // "%f" and "%.3f" of values in the range of measured quantities.
        const float small = static_cast<float>(
            std::ldexp(static_cast<double>(b % 1000000) - 500000.0, -int(b % 30)));
        for (int precision : {1, 3, 6}) {
            std::string got;
            appendF(got, small, precision);
            ASSERT_EQ(got, formatC("%.*f", precision, static_cast<double>(small))) << small;
        }
    }
    // Ties in decimal: exactly representable halves go to the general conversion.
    for (double v : {1.0000005, 2.5e-7, 1234567.5, 0.00012345675, 9.9999995e3, 125.0, 0.125}) {
        std::string got;
        appendE(got, v, 6);
        EXPECT_EQ(got, formatC("%e", v));
    }
    for (double v : {0.0000005, -0.0000005, 2.5, 0.125, -0.0, 999.9999995}) {
        std::string got;
        appendF(got, v);
        EXPECT_EQ(got, formatC("%f", v));
    }
    // cutToInt truncates toward zero, saturates beyond the int range and maps NaN to 0.
    EXPECT_EQ(cutToInt(3.99), 3);
    EXPECT_EQ(cutToInt(-3.99), -3);
    EXPECT_EQ(cutToInt(1e20), 2147483647);
    EXPECT_EQ(cutToInt(-1e20), -2147483647 - 1);
    EXPECT_EQ(cutToInt(std::nan("")), 0);
}

// scanInts returns how many fields it converted and leaves later outputs untouched. In "10-20" the
// space in the format matches no whitespace, so the next %d reads −20 and the sixth field stays
// −1.
TEST(Number, ScanIntsStopsAtFirstMismatch) {
    int f[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(scanInts("03/15/2007 10:20:30", "%d/%d/%d %d:%d:%d", f, 6), 6);
    EXPECT_EQ(f[0], 3);
    EXPECT_EQ(f[2], 2007);
    EXPECT_EQ(f[5], 30);

    int g[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(scanInts("15 3 2007 10-20", "%d %d %d %d %d %d", g, 6), 5);
    EXPECT_EQ(g[4], -20);
    EXPECT_EQ(g[5], -1);  // untouched

    int h[2] = {-1, -1};
    EXPECT_EQ(scanInts("x12", "%d", h, 2), 0);
    EXPECT_EQ(h[0], -1);
}

// The text is written in the %g style ("1e-07", "1e+10", "inf").
TEST(Number, ShortestTextOfStoredFloats) {
    // Head data and table cells: a float read from "0.785" shows as "0.785",
    // not as its double expansion 0.78500000000000003 or 0.7850000262260437.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.785f, "0.785"},
        {6.8f, "6.8"},
        {23.5f, "23.5"},
        {25.0f, "25"},
        {-0.1f, "-0.1"},
        {1e-7f, "1e-07"},
        {1.0e10f, "1e+10"},
        {0.0f, "0"},
        {16777217.0f, "16777216"},  // beyond 2^24 the float is the even neighbour
        {3.4028235e38f, "3.4028235e+38"},
        {HUGE_VALF, "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestText(c.value), c.text) << c.text;

    // Over random bit patterns: the text reads back as the same float, and it
    // is no longer than the shortest "%g" text that does.
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f)) continue;
        const std::string text = shortestText(f);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        std::string g;
        for (int precision = 1; precision <= 9; ++precision) {
            g = formatC("%.*g", precision, static_cast<double>(f));
            if (std::strtof(g.c_str(), nullptr) == f) break;
        }
        ASSERT_LE(text.size(), g.size()) << text << " vs " << g;
    }
}
