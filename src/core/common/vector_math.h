// Elementary functions written so that the compiler vectorises the loops
// that call them, and clones of hot loops for the wider vector units.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Hot loops are compiled for AVX-512, AVX2 and the baseline, chosen at load
// time by the processor (GCC on x86-64; elsewhere one baseline version).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUELLON_VECTOR_CLONES \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define QUELLON_VECTOR_CLONES
#endif

namespace quellon {

// e^v for |v| <= 708 (no overflow, no subnormals, no NaN handling), within
// 1 ulp of the correctly rounded value. Branch-free so that a loop over an
// array of arguments vectorises: v = k ln 2 + r with |r| <= ln 2 / 2, e^r by
// its Taylor polynomial to r^13 (truncation below 2e-17), 2^k from the bits.
inline double expBounded(double v) {
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2hi = 6.93147180369123816490e-01;
    constexpr double ln2lo = 1.90821492927058770002e-10;
    constexpr double shifter = 0x1.8p52;  // adding it rounds to an integer
    const double t = v * log2e + shifter;
    const double k = t - shifter;
    const double r = (v - k * ln2hi) - k * ln2lo;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // The low bits of t hold k; k + 1023 is the biased exponent of 2^k.
    const std::uint64_t scale = (std::bit_cast<std::uint64_t>(t) + 1023u) << 52;
    return p * std::bit_cast<double>(scale);
}

// x[i] = e^x[i] for every element; |x[i]| <= 708.
void expBoundedInPlace(double* x, std::size_t n);

// Sum of a[i] * b[i], in four interleaved partial sums (vectorisable).
double dotProduct(const double* a, const double* b, std::size_t n);

}  // namespace quellon
