// Complex arithmetic of the circuit formulas. Plain pairs of doubles with the
// program's own rules for power, sinh, cosh, tanh and division (guards at fixed
// thresholds), so results do not depend on the library's complex type.
#pragma once

#include <cmath>

namespace quellon {

struct Cplx {
    double re = 0.0;
    double im = 0.0;
};

inline Cplx operator+(Cplx a, Cplx b) { return {a.re + b.re, a.im + b.im}; }
inline Cplx operator-(Cplx a, Cplx b) { return {a.re - b.re, a.im - b.im}; }
inline Cplx operator*(Cplx a, Cplx b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Cplx operator*(double s, Cplx a) { return {s * a.re, s * a.im}; }
inline Cplx& operator+=(Cplx& a, Cplx b) {
    a.re += b.re;
    a.im += b.im;
    return a;
}

// a / b = ((a.re*b.re + a.im*b.im) + j(a.im*b.re - a.re*b.im)) / (b.re^2 + b.im^2)
inline Cplx cdiv(Cplx a, Cplx b) {
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// z^x for a real x: m*(cos(x*theta) + j*sin(x*theta)), theta = atan2(im, re),
// m = (re^2 + im^2)^(x/2); a not-a-number m becomes 0, infinities pass.
inline Cplx cpow(Cplx z, double x) {
    const double theta = std::atan2(z.im, z.re);
    double m = std::pow(z.re * z.re + z.im * z.im, x / 2.0);
    if (std::isnan(m)) m = 0.0;
    return {m * std::cos(x * theta), m * std::sin(x * theta)};
}

inline Cplx csqrt(Cplx z) { return cpow(z, 0.5); }

// Beyond a real part of 150 both give 1e150 + j*1e150.
inline Cplx csinh(Cplx z) {
    if (z.re >= 150.0) return {1e150, 1e150};
    return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}
inline Cplx ccosh(Cplx z) {
    if (z.re >= 150.0) return {1e150, 1e150};
    return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}

// Exactly 1 from a real part of 10 on.
inline Cplx ctanh(Cplx z) {
    if (z.re >= 10.0) return {1.0, 0.0};
    return cdiv(csinh(z), ccosh(z));
}

// Two impedances in parallel: a*b / (a + b).
inline Cplx parallel(Cplx a, Cplx b) { return cdiv(a * b, a + b); }

}  // namespace quellon
