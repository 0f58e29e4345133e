// Rounding to significant digits, used for axis limits.
#pragma once

namespace quellon {

// x rounded towards +infinity (up) or -infinity (down) to d + 1 significant
// digits; 0 and non-finite values are returned unchanged.
float Round_up_digits(float x, int d);
float Round_down_digits(float x, int d);

}  // namespace quellon
