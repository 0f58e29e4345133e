// Locale-free number reading and writing with the rules of the C library's
// atoi/atof and printf, which the file layouts are defined by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quellon {

// Like atoi: leading blanks skipped, optional sign, the digits up to the first
// other character; 0 when there are none. Out-of-range values saturate.
std::int32_t parseIntPrefix(std::string_view s);

// Like atof: leading blanks skipped, the longest valid number prefix
// (decimal, exponent, inf, nan, 0x hex); 0.0 when there is none.
double parseDoublePrefix(std::string_view s);
// The same, telling how many characters the number took (0 when none).
double parseDoublePrefix(std::string_view s, std::size_t& consumed);

// A value cell: parsed in double precision, then rounded once to float.
inline float parseFloatPrefix(std::string_view s) {
    return static_cast<float>(parseDoublePrefix(s));
}

// A small sscanf for integer patterns: "%d" reads an integer (blanks and line
// ends skipped first), a blank in the pattern skips any white space, every
// other character must match itself. Reading stops at the first mismatch.
// Returns how many integers were assigned; unassigned outputs are untouched.
int scanInts(std::string_view text, std::string_view pattern, int* out, int maxOut);

// printf into a std::string (the C locale's formats are the file formats).
std::string formatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Fast appenders producing exactly what printf's "%e" and "%d" produce.
void appendE(std::string& out, double v);
void appendE(std::string& out, double v, int precision);
void appendInt(std::string& out, long long v);
// A number cut to an integer like a C cast; beyond the 32-bit range it
// saturates and NaN gives 0 (where the cast is undefined).
std::int32_t cutToInt(double v);

// Exactly what printf's "%.*f" produces.
void appendF(std::string& out, double v, int precision = 6);

// The double nearest to the shortest decimal text that reads back as `v`
// (0.785f becomes 0.785, not 0.7850000262260437): for showing stored floats.
double shortestDouble(float v);
// The shortest decimal text that reads back as `v` ("0.785", "6.8", "1e-07",
// "inf", "nan"): how a stored float is shown to a person.
std::string shortestText(float v);

}  // namespace quellon
