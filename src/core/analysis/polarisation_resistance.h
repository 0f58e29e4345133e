// Linear polarisation resistance: the corrosion potential of a polarisation
// run, the straight line j = a + b*E through the points within +-dE of it,
// Rp = 1/b with its standard error, and from Tafel slopes the Stern-Geary
// constant B = Ba*Bc / (2.303 (Ba + Bc)) and Jcorr = B / Rp. Base units:
// V, A/cm2, Ohm*cm2, V/decade.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/common/status.h"

namespace quellon {

// Ecorr: the potential of the first sign change of j along the run, linearly
// interpolated (a point with j = 0 gives its own E); nothing without one.
std::optional<double> lprCorrosionPotential(const std::vector<float>& E,
                                            const std::vector<float>& j);

struct LprResult {
    double Ecorr = 0.0;
    double intercept = 0.0, slope = 0.0;  // j = intercept + slope * E
    double Rp = 0.0;
    double RpStdError = -1.0;  // negative: none (fewer than 3 points)
    std::vector<float> E, j;   // the points of the window, in run order
    bool hasSlopes = false;
    double Ba = 0.0, Bc = 0.0, B = 0.0, Jcorr = 0.0;
    double JcorrStdError = -1.0;  // from Rp's alone; negative: none
};

struct LprOutcome {
    std::optional<LprResult> result;
    std::optional<Message> refusal;
};

constexpr double kLprDefaultWindow = 0.010;  // V

// The analysis of one cycle's polarisation run (the Tafel fitting range
// without its E window). Ba, Bc: both positive to compute B and Jcorr.
LprOutcome polarisationResistance(const TafelData& data, int cycle, double window,
                                  std::optional<double> Ba = std::nullopt,
                                  std::optional<double> Bc = std::nullopt);

// The same on the points of a run.
LprOutcome polarisationResistance(const std::vector<float>& E, const std::vector<float>& j,
                                  double window, std::optional<double> Ba = std::nullopt,
                                  std::optional<double> Bc = std::nullopt);

double sternGearyB(double Ba, double Bc);

// Penetration rate in mm/year (ASTM G102): 3.27e-3 * i[uA/cm2] * EW / rho,
// EW = M/n = k * F; density in g/cm3.
double penetrationRate(double k, double Jcorr, double density);

// The text report of an analysis.
struct LprReport {
    std::string fileName;
    int cycle = 0;
    double window = 0.0;  // V
    LprResult result;
    std::string slopesSource;            // where Ba and Bc came from
    std::vector<std::string> rateLines;  // the corrosion rate, as the window shows it
};
std::vector<std::string> lprReportLines(const LprReport& report);
// Writes the report whole or not at all; the message when it failed.
std::optional<Message> writeLprReport(const std::string& path, const LprReport& report);

struct MetalDensity {
    const char* name;
    double density;  // g/cm3
};
// Common metals; any other density may be typed.
const std::vector<MetalDensity>& metalDensities();

}  // namespace quellon
