// Seeded noise for accuracy tests and benchmarks: the same numbers with
// every compiler and standard library (the distributions of <random> are
// not specified to the bit), drawn in a fixed order.
#pragma once

#include <cmath>
#include <cstdint>

namespace quellon::test {

class Noise {
  public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}

    // Uniform in (0, 1), never 0 or 1: splitmix64, 53 bits.
    double uniform() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }

    // Uniform in (-1, 1).
    double symmetric() { return 2.0 * uniform() - 1.0; }

    // Standard normal by Box-Muller, both deviates of a pair used in turn.
    double normal() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const double u1 = uniform();
        const double u2 = uniform();
        const double radius = std::sqrt(-2.0 * std::log(u1));
        constexpr double kTwoPi = 6.283185307179586;
        spare_ = radius * std::sin(kTwoPi * u2);
        hasSpare_ = true;
        return radius * std::cos(kTwoPi * u2);
    }

    // Normal with mean 0 and standard deviation `sigma`.
    double normal(double sigma) { return sigma * normal(); }

  private:
    std::uint64_t state_;
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

}  // namespace quellon::test
