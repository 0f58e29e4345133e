/*
 * Array forms of the helpers, compiled with the clone set so that the widest vector version runs
 * where the processor allows.
 */
#include "core/common/vector_math.h"

namespace quellon {

QUELLON_VECTOR_CLONES void expBoundedInPlace(double* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) x[i] = expBounded(x[i]);
}

QUELLON_VECTOR_CLONES double dotProduct(const double* a, const double* b, std::size_t n) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t l = 0; l < 4; ++l) s[l] += a[i + l] * b[i + l];
    // The n mod 4 leftovers go into the first sum. The order of additions differs from a plain
    // loop.
    for (; i < n; ++i) s[0] += a[i] * b[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace quellon
