// The linear Kramers-Kronig test of an impedance spectrum (Schoenleber,
// Klotz, Ivers-Tiffee, Electrochimica Acta 131 (2014) 20-27).
//
// The spectrum is fitted by a model that obeys the Kramers-Kronig relations
// by construction, Z = R0 + sum_k R_k/(1 + j*w*tau_k) + j*w*L, optionally
// + 1/(j*w*C) with 1/C as the unknown. The time constants are fixed:
// tau_1 = 1/(2*pi*f_max), tau_M = 1/(2*pi*f_min), the ones between evenly
// spaced in log10; M = 1 uses tau_1 alone. All unknowns enter linearly, so
// each M is one linear least-squares problem; every row is divided by |Z| of
// its point. For M = 1, 2, ... the measure of over-fitting
// mu = 1 - sum|R_k<0| / sum|R_k>=0| (over R_1..R_M) is computed, and the
// test stops at the first M with mu <= cutoff, or at maxM.
// The residuals (Z - Z_fit)/|Z| of a valid spectrum stay within about +-1 %.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quellon {

enum class KkFit {
    Complex,  // the real and imaginary rows together
    Real,     // R0 and R_k to the real rows, then L (and 1/C) to the imaginary residual
    Imag,     // R_k, L (and 1/C) to the imaginary rows, then R0 from the real parts
};

struct KkOptions {
    KkFit fit = KkFit::Complex;
    bool capacitance = false;
    double cutoff = 0.85;
    int maxM = 50;
};

// The residual band a valid spectrum stays within, as a fraction.
constexpr double kKkBand = 0.01;

struct KkResult {
    bool ok = false;
    std::string message;  // why the test did not run (when !ok)
    int m = 0;
    double mu = 0.0;
    std::vector<double> tau;                     // s, M of them
    double r0 = 0.0;                             // Ohm
    std::vector<double> rk;                      // Ohm, M of them
    double inductance = 0.0;                     // H
    double inverseCapacitance = 0.0;             // 1/F; 0 without the series capacitance
    std::vector<double> fitRe, fitIm;            // model at every point
    std::vector<double> residualRe, residualIm;  // (Z - Z_fit)/|Z|, fractions
    std::string verdict;
};

// mu of a set of R_k: 1 when no R_k is negative (also when all are 0),
// 0 when every non-zero R_k is negative or mu is not a finite number (an
// infinite or not-a-number R_k, or a positive part too small to divide by).
double kkMu(std::span<const double> rk);

// The M time constants for frequencies between fMin and fMax (Hz).
std::vector<double> kkTimeConstants(int m, double fMin, double fMax);

// Runs the test on a spectrum (frequencies in Hz, never 0; imaginary parts
// with the sign of the element formulas). Refuses with a message when fewer
// than 3 points are given, a value is not finite, a point has |Z| = 0, or the
// options are out of range (cutoff in [0, 1], maxM in [1, 1000]).
KkResult kramersKronig(std::span<const double> frequency, std::span<const double> zre,
                       std::span<const double> zim, const KkOptions& options = {});

// The verdict line for residuals: within +-1 % everywhere, or the frequency
// range where they are not. Windows-1252 text.
std::string kkVerdict(std::span<const double> frequency, std::span<const double> residualRe,
                      std::span<const double> residualIm);

// The residual table as text: a header line, then one tab-separated line per
// point (frequency, Z', Z'', fitted Z', fitted Z'', residuals in %), CR LF ends.
std::string kkResidualTable(std::span<const double> frequency, std::span<const double> zre,
                            std::span<const double> zim, const KkResult& result);

}  // namespace quellon
