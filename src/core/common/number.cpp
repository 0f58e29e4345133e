/*
 * Parses and formats numbers without the locale. The prefix parsers skip leading blanks and a
 * sign, stop at the first character that does not fit, and give 0 when there are no digits.
 * scanInts matches %d fields against text, and formatC is printf formatting into a std::string.
 * Both the double parser and the %e and %f appenders first try exact double arithmetic with powers
 * of ten from kPow10, and fall back to from_chars, strtod or to_chars when that arithmetic cannot
 * guarantee a correctly rounded result.
 */
#include "core/common/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quellon {

namespace {

inline bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every power up to 1e22 is exact as a double, because 5^22 is below 2^53.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Slow but complete path: the C library on a terminated copy.
double strtodCopy(const char* begin, const char* end) {
    // strtod needs a terminated string, and a string_view range has none.
    std::string copy(begin, end);
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

// Saturates at the int32 limits: "  -99999999999x" gives INT32_MIN, and text without digits gives
// 0.
std::int32_t parseIntPrefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t v = 0;
    // Once v reaches 2^40, further digits are read past but no longer added, so v * 10 + 9 stays
    // far inside int64 while the value still saturates.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    while (i < s.size() && isDigit(s[i])) {
        if (v < kLimit) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

double parseDoublePrefix(std::string_view s) {
    std::size_t consumed = 0;
    return parseDoublePrefix(s, consumed);
}

// consumed counts from the start of `s`, leading blanks and sign included, and stays 0 when no
// number is found.
double parseDoublePrefix(std::string_view s, std::size_t& consumed) {
    consumed = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* numStart = p;
    if (p == end) return 0.0;

    // Hexadecimal, infinities and NaN: rare, leave them to the library.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // Hexadecimal needs a hex digit after "0x", or "." and a hex digit. strtod reads the copy
        // without its sign, and its stop pointer is mapped back to an offset in `s`.
        if (end - p >= 3 &&
            (isHexDigit(p[2]) || (p[2] == '.' && end - p >= 4 && isHexDigit(p[3])))) {
            std::string copy(numStart, end);
            char* stop = nullptr;
            const double v = std::strtod(copy.c_str(), &stop);
            consumed = static_cast<std::size_t>(numStart - s.data()) +
                       static_cast<std::size_t>(stop - copy.c_str());
            return negative ? -v : v;
        }
        // Only the '0' is consumed, so the 'x' stays for the caller.
        consumed = static_cast<std::size_t>(p + 1 - s.data());  // "0x" alone reads as 0
        return negative ? -0.0 : 0.0;
    }
    if (!isDigit(*p) && *p != '.') {
        if (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N') {
            double v = 0.0;
            // from_chars takes no sign, which was already removed, and reads "inf", "infinity" and
            // "nan" in any case.
            auto r = std::from_chars(p, end, v, std::chars_format::general);
            if (r.ec == std::errc()) {
                consumed = static_cast<std::size_t>(r.ptr - s.data());
                return negative ? -v : v;
            }
        }
        return 0.0;
    }

    // Decimal: mantissa digits, exponent. Exact fast path (Clinger) when the
    // significant digits fit in 2^53 and the power of ten is exact; more than
    // 19 digits (which could overflow the mantissa) take the general path.
    std::uint64_t mantissa = 0;
    const char* intStart = p;
    // The unsigned subtraction tests for a digit with one comparison. With more than 19 digits the
    // mantissa may wrap, but then `digits` sends the value to the general path.
    while (p < end && static_cast<unsigned>(*p - '0') < 10u)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t digits = p - intStart;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* fracStart = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10u)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        fractionDigits = p - fracStart;
        digits += fractionDigits;
    }
    // A lone "." is no number: 0 is returned and consumed stays 0.
    if (digits == 0) return 0.0;
    // Both the fraction count and the exponent stop growing near 100000, so exp10 cannot overflow
    // an int on very long input.
    int exp10 = -static_cast<int>(std::min<std::ptrdiff_t>(fractionDigits, 100000));
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool expNegative = false;
        if (q < end && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
        // An 'e' without digits, as in "1e" or "1e+", is not consumed.
        if (q < end && isDigit(*q)) {
            int e = 0;
            for (; q < end && isDigit(*q); ++q)
                if (e < 100000) e = e * 10 + (*q - '0');
            exp10 += expNegative ? -e : e;
            p = q;
        }
    }
    consumed = static_cast<std::size_t>(p - s.data());
    double v;
    // A zero mantissa is exactly zero whatever the exponent, for example "0e999".
    if (digits <= 19 && mantissa == 0) {
        v = 0.0;
    } else if (digits <= 19 && mantissa <= (std::uint64_t{1} << 53) && exp10 >= -22 &&
               exp10 <= 22) {
        v = static_cast<double>(mantissa);
        v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    } else {
        auto r = std::from_chars(numStart, p, v, std::chars_format::general);
        // from_chars leaves v unset on a range error, while strtod returns an overflowed or
        // underflowed value.
        if (r.ec != std::errc()) v = strtodCopy(numStart, p);  // out of range
    }
    return negative ? -v : v;
}

// Accepts only %d, whitespace that matches any run of blanks (none included), and literal
// characters. It returns how many values were stored: "12:05" with "%d:%d" gives 2, 12 and 5.
int scanInts(std::string_view text, std::string_view pattern, int* out, int maxOut) {
    std::size_t t = 0;
    int assigned = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        char pc = pattern[k];
        if (pc == '%' && k + 1 < pattern.size() && pattern[k + 1] == 'd') {
            ++k;
            while (t < text.size() && isCSpace(text[t])) ++t;
            std::size_t start = t;
            if (t < text.size() && (text[t] == '+' || text[t] == '-')) ++t;
            std::size_t digitsAt = t;
            while (t < text.size() && isDigit(text[t])) ++t;
            // A sign without digits, or a full `out`, stops the scan there.
            if (t == digitsAt || assigned >= maxOut) return assigned;
            out[assigned++] = parseIntPrefix(text.substr(start, t - start));
        } else if (isCSpace(pc)) {
            while (t < text.size() && isCSpace(text[t])) ++t;
        } else {
            if (t >= text.size() || text[t] != pc) return assigned;
            ++t;
        }
    }
    return assigned;
}

std::string formatC(const char* fmt, ...) {
    char small[256];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up `args`, so the copy is kept for a second pass when the output
    // does not fit in 256 bytes.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        // One byte more for vsnprintf's terminator, trimmed off afterwards.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

namespace {

// "%.*e" for the usual case, several times quicker than the general
// conversion: the value is scaled by an exact power of ten to precision + 1
// digits; that product or quotient is correctly rounded, so it is within a
// few 1e-9 of the exact scaled value and rounds the same way unless it lies
// within 1e-6 of a tie, which (like very large or small values, zero,
// infinities and NaN) is left to the general conversion.
bool appendEQuick(std::string& out, double v, int precision) {
    if (precision < 1 || precision > 8) return false;
    const double a = std::fabs(v);
    if (!(a >= 1e-14 && a < 1e14)) return false;
    std::int64_t low = 1;
    for (int i = 0; i < precision; ++i) low *= 10;
    const std::int64_t high = low * 10;
    int e2 = 0;
    std::frexp(a, &e2);
    // frexp puts a between 2^(e2-1) and 2^e2, so this estimate of the decimal exponent is exact or
    // one too small. The loop corrects it.
    int k =
        static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));  // the exponent or one less
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int j = k - precision;
        // With a from 1e-14 to below 1e14, j can leave the table only at the small end.
        if (j < -22 || j > 22) return false;
        const double scaled = j >= 0 ? a / kPow10[j] : a * kPow10[-j];
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        // Near a tie, the scaled value's rounding error could change which way it rounds.
        if (std::fabs(frac - 0.5) < 1e-6) return false;
        const std::int64_t n = static_cast<std::int64_t>(whole) + (frac > 0.5 ? 1 : 0);
        // Rounding can carry into an extra digit, for example 9.9996 with precision 3 gives 10000.
        // Then k is increased and the value scaled again.
        if (n >= high) {
            ++k;
            continue;
        }
        if (n < low) {
            --k;
            continue;
        }
        char buf[32];
        char* p = buf + sizeof buf;
        const int x = k < 0 ? -k : k;
        *--p = static_cast<char>('0' + x % 10);
        *--p = static_cast<char>('0' + x / 10 % 10);
        if (x >= 100) *--p = static_cast<char>('0' + x / 100);
        *--p = k < 0 ? '-' : '+';
        *--p = 'e';
        // Example: 1234.5678 with precision 3 gives k 3 and n 1235, written as "1.235e+03".
        std::int64_t m = n;
        for (int i = 0; i < precision; ++i) {
            *--p = static_cast<char>('0' + m % 10);
            m /= 10;
        }
        *--p = '.';
        *--p = static_cast<char>('0' + m);
        if (v < 0) *--p = '-';
        out.append(p, buf + sizeof buf);
        return true;
    }
    return false;
}

}  // namespace

void appendE(std::string& out, double v, int precision) {
    if (appendEQuick(out, v, precision)) return;
    char buf[64];
    // NaN is written "nan" or "-nan" by its sign bit. Zero and infinities go to to_chars: zero
    // with precision 6 gives "0.000000e+00".
    if (std::isnan(v)) {
        out += std::signbit(v) ? "-nan" : "nan";
        return;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    out.append(buf, r.ptr);
}

// Truncates toward zero and saturates: 3.9 gives 3, -3.9 gives -3, 1e10 gives INT32_MAX, and NaN
// gives 0.
std::int32_t cutToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

void appendE(std::string& out, double v) { appendE(out, v, 6); }

namespace {

// "%.*f" for small magnitudes, by the same exact scaling as appendEQuick.
bool appendFQuick(std::string& out, double v, int precision) {
    if (precision < 1 || precision > 8) return false;
    const double a = std::fabs(v);
    // The bound keeps the scaled value below 1e9, so n and its digits stay exact.
    if (!(a < kPow10[9 - precision])) return false;
    const double scaled = a * kPow10[precision];
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    // Example: 2.346 with precision 2 scales to 234.6 and gives "2.35". -0.125 scales to an exact
    // tie of 12.5 and goes to to_chars.
    if (std::fabs(frac - 0.5) < 1e-6) return false;
    std::int64_t n = static_cast<std::int64_t>(whole) + (frac > 0.5 ? 1 : 0);
    char buf[32];
    char* p = buf + sizeof buf;
    for (int i = 0; i < precision; ++i) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    *--p = '.';
    // At least one integer digit is written, so 0.5 gives "0.50".
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    // signbit keeps the '-' of -0.0 and of negative values that round to zero, giving "-0.00".
    if (std::signbit(v)) *--p = '-';
    out.append(p, buf + sizeof buf);
    return true;
}

}  // namespace

void appendF(std::string& out, double v, int precision) {
    if (appendFQuick(out, v, precision)) return;
    if (std::isnan(v)) {
        out += std::signbit(v) ? "-nan" : "nan";
        return;
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    out.append(buf, r.ptr);
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Gives the double that the float's shortest round-trip text stands for: 0.1f becomes 0.1, not
// 0.100000001490116. Infinities and NaN pass through unchanged.
double shortestDouble(float v) {
    if (!std::isfinite(v)) return v;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double out = 0.0;
    std::from_chars(buf, r.ptr, out);
    return out;
}

// The same shortest digits as text, for example "0.1" for 0.1f.
std::string shortestText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace quellon
