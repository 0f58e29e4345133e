// Checks analytic derivatives: against central differences of the value
// alone, and the value computed together with the derivatives against the
// value computed alone.
//
// A model maps parameters p (n of them) to outputs (m of them, in groups:
// a complex impedance is a group of two, a curve may be one group of all its
// points). Each comparison is made per group in the Euclidean norm.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quellon::test {

struct JacobianCheck {
    // The value alone.
    std::function<std::vector<double>(const std::vector<double>& p)> value;
    // The value together with the derivatives: `jacobian` becomes m rows of
    // n, jacobian[i * n + k] = d output_i / d p_k.
    std::function<std::vector<double>(const std::vector<double>& p, std::vector<double>& jacobian)>
        valueWithDerivatives;
    std::size_t groupSize = 1;
    // Step of parameter k: relativeStep * |p_k|, at least minimumStep (for
    // parameters that may be 0, such as logarithms or potentials).
    double relativeStep = 1e-6;
    double minimumStep = 0.0;
    // A derivative passes when |analytic - central| <= derivativeTolerance *
    // |central| + roundingTolerance * |value| * relativeStep / step: central
    // differences are good to about step^2 and to rounding in |value|/step.
    double derivativeTolerance = 1e-6;
    double roundingTolerance = 1e-9;
    // Value with derivatives against value alone, relative to |value| of the group.
    double valueTolerance = 1e-15;
};

namespace detail {

inline double groupNorm(const std::vector<double>& v, std::size_t first, std::size_t size) {
    double sum = 0.0;
    for (std::size_t i = first; i < first + size; ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

}  // namespace detail

// Every mismatch, with the group, the parameter, both values and the
// tolerance; success when there is none.
inline ::testing::AssertionResult derivativesMatch(const JacobianCheck& check,
                                                   const std::vector<double>& p) {
    const std::size_t n = p.size();
    std::vector<double> jacobian;
    const std::vector<double> alone = check.value(p);
    const std::vector<double> with = check.valueWithDerivatives(p, jacobian);
    const std::size_t m = alone.size();
    std::ostringstream failures;
    failures.precision(17);
    if (with.size() != m || jacobian.size() != m * n || check.groupSize == 0 ||
        m % check.groupSize != 0)
        return ::testing::AssertionFailure()
               << "sizes: " << m << " values alone, " << with.size() << " with derivatives, "
               << jacobian.size() << " derivatives for " << n << " parameters, groups of "
               << check.groupSize;
    const std::size_t g = check.groupSize;

    std::vector<double> difference(m);
    for (std::size_t i = 0; i < m; ++i) difference[i] = with[i] - alone[i];
    for (std::size_t first = 0; first < m; first += g) {
        const double error = detail::groupNorm(difference, first, g);
        const double tolerance =
            check.valueTolerance * std::max(detail::groupNorm(alone, first, g), 1e-300);
        if (!(error <= tolerance))
            failures << "\n  value of group " << first / g << ": with derivatives " << with[first]
                     << ", alone " << alone[first] << ", difference " << error << " > "
                     << tolerance;
    }

    for (std::size_t k = 0; k < n; ++k) {
        const double step = std::max(check.relativeStep * std::fabs(p[k]), check.minimumStep);
        std::vector<double> up = p, down = p;
        up[k] += step;
        down[k] -= step;
        const std::vector<double> vu = check.value(up), vd = check.value(down);
        std::vector<double> central(m), error(m);
        for (std::size_t i = 0; i < m; ++i) {
            central[i] = (vu[i] - vd[i]) / (2.0 * step);
            error[i] = jacobian[i * n + k] - central[i];
        }
        for (std::size_t first = 0; first < m; first += g) {
            const double e = detail::groupNorm(error, first, g);
            const double tolerance =
                check.derivativeTolerance * detail::groupNorm(central, first, g) +
                check.roundingTolerance * detail::groupNorm(alone, first, g) * check.relativeStep /
                    step;
            if (!(e <= tolerance))
                failures << "\n  d/dp" << k << " of group " << first / g << ": analytic "
                         << jacobian[first * n + k] << ", central " << central[first]
                         << ", difference " << e << " > " << tolerance;
        }
    }
    const std::string text = failures.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "derivatives do not match:" << text;
}

}  // namespace quellon::test
