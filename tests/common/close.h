// One relative comparison of floating-point results for every test.
//
//   |actual - expected| <= relative * max(|expected|, floor)
//
// The floor is the magnitude below which the tolerance stops shrinking: an
// expected 0 is met within relative * floor instead of exactly. Its default
// is the smallest normal double, which leaves every other expectation purely
// relative; pass a floor where the expected value may be 0 or tiny.
//
// Include the test framework first: with GoogleTest this gives the predicate
// formatter IsClose (EXPECT_PRED_FORMAT3(test::IsClose, actual, expected,
// relative), or IsCloseFloor with EXPECT_PRED_FORMAT4); with Qt Test the
// macro QUELLON_VERIFY_CLOSE(actual, expected, relative[, floor]). A failure
// prints both values, the difference and the tolerance.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>

namespace quellon::test {

constexpr double kCloseFloor = std::numeric_limits<double>::min();

inline double closeTolerance(double expected, double relative, double floor = kCloseFloor) {
    return relative * std::max(std::fabs(expected), floor);
}

inline bool isClose(double actual, double expected, double relative, double floor = kCloseFloor) {
    // Written so that a NaN on either side is never close.
    return std::fabs(actual - expected) <= closeTolerance(expected, relative, floor);
}

// Complex values by the modulus of the difference and of the expected value.
inline bool isClose(std::complex<double> actual, std::complex<double> expected, double relative,
                    double floor = kCloseFloor) {
    return std::abs(actual - expected) <= relative * std::max(std::abs(expected), floor);
}

// "actual 1.25 (expr), expected 1.5 (expr): difference 0.25 > tolerance 0.015"
inline std::string closeMessage(double actual, double expected, double relative,
                                double floor = kCloseFloor, const char* actualText = nullptr,
                                const char* expectedText = nullptr) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "actual %.17g%s%s%s, expected %.17g%s%s%s: difference %.6g > tolerance %.6g "
                  "(relative %g)",
                  actual, actualText ? " (" : "", actualText ? actualText : "",
                  actualText ? ")" : "", expected, expectedText ? " (" : "",
                  expectedText ? expectedText : "", expectedText ? ")" : "",
                  std::fabs(actual - expected), closeTolerance(expected, relative, floor),
                  relative);
    return buffer;
}

inline std::string closeMessage(std::complex<double> actual, std::complex<double> expected,
                                double relative, double floor = kCloseFloor,
                                const char* actualText = nullptr,
                                const char* expectedText = nullptr) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "actual %.17g%+.17gi%s%s%s, expected %.17g%+.17gi%s%s%s: difference %.6g > "
                  "tolerance %.6g (relative %g)",
                  actual.real(), actual.imag(), actualText ? " (" : "",
                  actualText ? actualText : "", actualText ? ")" : "", expected.real(),
                  expected.imag(), expectedText ? " (" : "", expectedText ? expectedText : "",
                  expectedText ? ")" : "", std::abs(actual - expected),
                  relative * std::max(std::abs(expected), floor), relative);
    return buffer;
}

}  // namespace quellon::test

#ifdef EXPECT_PRED_FORMAT3
namespace quellon::test {

inline ::testing::AssertionResult IsClose(const char* actualText, const char* expectedText,
                                          const char* /*relativeText*/, double actual,
                                          double expected, double relative) {
    if (isClose(actual, expected, relative)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << closeMessage(actual, expected, relative, kCloseFloor, actualText, expectedText);
}

inline ::testing::AssertionResult IsCloseFloor(const char* actualText, const char* expectedText,
                                               const char* /*relativeText*/,
                                               const char* /*floorText*/, double actual,
                                               double expected, double relative, double floor) {
    if (isClose(actual, expected, relative, floor)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << closeMessage(actual, expected, relative, floor, actualText, expectedText);
}

inline ::testing::AssertionResult IsClose(const char* actualText, const char* expectedText,
                                          const char* /*relativeText*/, std::complex<double> actual,
                                          std::complex<double> expected, double relative) {
    if (isClose(actual, expected, relative)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << closeMessage(actual, expected, relative, kCloseFloor, actualText, expectedText);
}

}  // namespace quellon::test
#endif

#ifdef QVERIFY2
// QVERIFY2 with the comparison's message; (actual, expected, relative[, floor]).
#define QUELLON_VERIFY_CLOSE(actual, expected, ...)                                                \
    do {                                                                                           \
        const double quellonActual_ = (actual);                                                    \
        const double quellonExpected_ = (expected);                                                \
        QVERIFY2(                                                                                  \
            ::quellon::test::isClose(quellonActual_, quellonExpected_, __VA_ARGS__),               \
            ::quellon::test::closeMessage(quellonActual_, quellonExpected_, __VA_ARGS__).c_str()); \
    } while (false)
#endif
