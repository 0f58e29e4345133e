/*
 * Checks the vector_math routines against the standard library. The exponential is checked in
 * array form with expBoundedInPlace and scalar form with expBounded. It must come within one unit
 * in the last place of std::exp, and the two forms must agree bit for bit. dotProduct is compared
 * with a plain sequential sum for lengths around its blocks of four.
 */
#include "core/common/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace quellon;

namespace {

// Distance in units in the last place of `reference`.
double ulps(double value, double reference) {
    // Divides the absolute error by the gap from reference to the next double above it. For a
    // reference of 1.0 that gap is 2^-52.
    return std::fabs(value - reference) / (std::nextafter(reference, INFINITY) - reference);
}

}  // namespace

TEST(VectorMath, ExpIsWithinOneUlpOverItsWholeRange) {
    // Fixed arguments cover both ends of the accepted range, zero, values of either sign near
    // zero, and the points ±ln(2)/2.
    std::vector<double> args = {
        -708.0, -690.7755,           -1.0, -0.5 * std::log(2.0), -1e-300, 0.0,
        1e-17,  0.5 * std::log(2.0), 1.0,  2.302585092994046,    300.0,   690.7755,
        708.0};
    // A fixed seed makes the 20000 random arguments reproducible. They alternate between the full
    // range and a narrow band around zero.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-708.0, 708.0), narrow(-2.0, 2.0);
    for (int i = 0; i < 20000; ++i) args.push_back(i % 2 ? wide(rng) : narrow(rng));
    // A copy is taken because the in-place call overwrites its input, and args are still needed
    // for the reference values.
    std::vector<double> values = args;
    expBoundedInPlace(values.data(), values.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        ASSERT_LE(ulps(values[i], std::exp(args[i])), 1.0) << args[i];
        ASSERT_EQ(values[i], expBounded(args[i])) << "array and scalar differ at " << args[i];
    }
}

TEST(VectorMath, DotProductCoversEveryLength) {
    // Lengths around the four interleaved sums, with a tail of each size.
    for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 873u}) {
        std::vector<double> a(n), b(n);
        double expected = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = 1.0 + static_cast<double>(i);
            b[i] = 0.5 * static_cast<double>(i % 7) - 1.0;
            expected += a[i] * b[i];
        }
        // The tolerance grows with |expected| because interleaved partial sums add in a different
        // order than the reference loop.
        EXPECT_NEAR(dotProduct(a.data(), b.data(), n), expected,
                    1e-12 * (1.0 + std::fabs(expected)))
            << n;
    }
}
