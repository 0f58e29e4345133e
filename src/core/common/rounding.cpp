/*
 * Rounds a float to d + 1 significant digits by scaling it into the range 1 to 10, shifting d more
 * digits left, taking ceil or floor, then undoing both scalings. Each step goes through double and
 * is rounded back to float, so float error carries through.
 */
#include "core/common/rounding.h"

#include <cmath>

namespace quellon {

namespace {
float roundDigits(float x, int d, bool up) {
    if (x == 0.0f || !std::isfinite(x)) return x;
    int powers = 0;
    while (std::fabs(x) > 10.0f) {
        x = static_cast<float>(static_cast<double>(x) / 10.0);
        ++powers;
    }
    while (std::fabs(x) < 1.0f) {
        x = static_cast<float>(static_cast<double>(x) * 10.0);
        --powers;
    }
    // Example: x = 1234, d = 1, up. Three divisions give 1.234 (powers 3). Times 10 gives 12.34,
    // ceil gives 13, divided by 10 gives 1.3, and times 1000 gives 1300.
    for (int i = 0; i < d; ++i) x = static_cast<float>(static_cast<double>(x) * 10.0);
    x = up ? std::ceil(x) : std::floor(x);
    for (int i = 0; i < d; ++i) x = static_cast<float>(static_cast<double>(x) / 10.0);
    for (; powers > 0; --powers) x = static_cast<float>(static_cast<double>(x) * 10.0);
    for (; powers < 0; ++powers) x = static_cast<float>(static_cast<double>(x) / 10.0);
    return x;
}
}  // namespace

float Round_up_digits(float x, int d) { return roundDigits(x, d, true); }
float Round_down_digits(float x, int d) { return roundDigits(x, d, false); }

}  // namespace quellon
