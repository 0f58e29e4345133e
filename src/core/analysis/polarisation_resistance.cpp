/*
 * Computes linear polarisation resistance from one polarisation run. lprCorrosionPotential finds
 * where the current first changes sign. polarisationResistance keeps the points within the
 * potential window around that potential, fits j = a + b*E by least squares and takes Rp = 1/b;
 * when both Tafel slopes are positive it adds B and Jcorr. The TafelData overload takes the run
 * from tafelRange without an E cut and passes its points to the vector overload. Each LprOutcome
 * carries either a refusal or a result, never both; lprReportLines turns a report into text lines
 * and writeLprReport writes them through AtomicFileWriter.
 */
#include "core/analysis/polarisation_resistance.h"

#include <cfloat>
#include <cmath>

#include "core/common/atomic_file.h"
#include "core/common/number.h"

namespace quellon {

std::optional<double> lprCorrosionPotential(const std::vector<float>& E,
                                            const std::vector<float>& j) {
    // j must hold at least as many values as E. Neighbours are checked pair by pair, so the first
    // zero or sign change along the run wins.
    for (std::size_t i = 0; i < E.size(); ++i) {
        if (j[i] == 0.0f) return E[i];
        if (i + 1 == E.size()) break;
        const double j0 = j[i], j1 = j[i + 1];
        if (j1 == 0.0) return E[i + 1];
        // Zeros have already returned, so this compares strictly negative with strictly positive
        // currents. Example: E 0.10 with j -2e-6, then E 0.20 with j 2e-6, gives 0.10 + 0.10 *
        // 2e-6 / 4e-6 = 0.15 V.
        if ((j0 < 0.0) != (j1 < 0.0))
            return static_cast<double>(E[i]) +
                   (static_cast<double>(E[i + 1]) - static_cast<double>(E[i])) * (-j0) / (j1 - j0);
    }
    return std::nullopt;
}

// Example: Ba = Bc = 0.12 V/decade gives 0.0144 / (2.303 * 0.24) ≈ 0.026 V. Within this file it is
// only called with both slopes positive.
double sternGearyB(double Ba, double Bc) { return Ba * Bc / (2.303 * (Ba + Bc)); }

double penetrationRate(double k, double Jcorr, double density) {
    // Jcorr * 1e6 turns A/cm2 into µA/cm2 for the constant, and k * kFaraday is the equivalent
    // weight.
    return 3.27e-3 * (Jcorr * 1e6) * (k * kFaraday) / density;
}

const std::vector<MetalDensity>& metalDensities() {
    // The table is built on the first call and returned by reference, so the reference stays valid
    // afterwards.
    static const std::vector<MetalDensity> table{
        {"Fe / carbon steel", 7.87}, {"Zn", 7.13}, {"Cu", 8.96}, {"Al", 2.70}, {"Ni", 8.90}};
    return table;
}

LprOutcome polarisationResistance(const std::vector<float>& E, const std::vector<float>& j,
                                  double window, std::optional<double> Ba,
                                  std::optional<double> Bc) {
    LprOutcome out;
    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(window > 0.0) || !std::isfinite(window)) {
        out.refusal = Message{"Error.", "The potential window must be a positive number of volts."};
        return out;
    }
    const std::optional<double> Ecorr = lprCorrosionPotential(E, j);
    if (!Ecorr) {
        out.refusal = Message{
            "Error.",
            "The current does not change its sign in this cycle: there is no corrosion potential."};
        return out;
    }
    LprResult r;
    r.Ecorr = *Ecorr;
    // The window is inclusive, so a point exactly `window` volts from Ecorr is kept, and points
    // keep their run order.
    for (std::size_t i = 0; i < E.size(); ++i)
        if (std::fabs(static_cast<double>(E[i]) - r.Ecorr) <= window) {
            r.E.push_back(E[i]);
            r.j.push_back(j[i]);
        }
    const std::size_t n = r.E.size();
    // The least-squares line on centred values: the sums stay well scaled.
    double meanE = 0.0, meanJ = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        meanE += static_cast<double>(r.E[i]);
        meanJ += static_cast<double>(r.j[i]);
    }
    // The n ? n : 1 guard keeps an empty window from dividing by zero; the refusal below then
    // rejects it.
    meanE /= static_cast<double>(n ? n : 1);
    meanJ /= static_cast<double>(n ? n : 1);
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = static_cast<double>(r.E[i]) - meanE,
                     dy = static_cast<double>(r.j[i]) - meanJ;
        sxx += dx * dx;
        sxy += dx * dy;
    }
    // sxx is 0 when every point has the same potential, which leaves the slope undefined. Example
    // fit: (0.14, -1e-6), (0.15, 0), (0.16, 1e-6) give sxx = 2e-4, sxy = 2e-8, slope 1e-4 and Rp =
    // 1e4 Ohm*cm2.
    if (n < 2 || !(sxx > 0.0)) {
        out.refusal =
            Message{"Error.",
                    formatC("There are %d points within the window around the corrosion potential: "
                            "at least 2 at different potentials are needed. Widen the window.",
                            static_cast<int>(n))};
        return out;
    }
    r.slope = sxy / sxx;
    r.intercept = meanJ - r.slope * meanE;
    if (!(r.slope > 0.0)) {
        out.refusal =
            Message{"Error.",
                    "The current does not rise with the potential around the corrosion potential: "
                    "there is no polarisation resistance."};
        return out;
    }
    r.Rp = 1.0 / r.slope;
    // Two points fit exactly and leave no degrees of freedom, so RpStdError keeps its -1 meaning
    // none.
    if (n >= 3) {
        double ssr = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double e =
                static_cast<double>(r.j[i]) - (r.intercept + r.slope * static_cast<double>(r.E[i]));
            ssr += e * e;
        }
        const double slopeError = std::sqrt(ssr / static_cast<double>(n - 2) / sxx);
        // d(1/b) = db / b^2.
        r.RpStdError = slopeError / (r.slope * r.slope);
    }
    if (Ba && Bc && *Ba > 0.0 && *Bc > 0.0) {
        r.hasSlopes = true;
        r.Ba = *Ba;
        r.Bc = *Bc;
        r.B = sternGearyB(r.Ba, r.Bc);
        r.Jcorr = r.B / r.Rp;
        // Jcorr = B/Rp, so its relative error equals Rp's. Only Rp's uncertainty is carried, not
        // that of the slopes.
        if (r.RpStdError >= 0.0) r.JcorrStdError = r.Jcorr * r.RpStdError / r.Rp;
    }
    out.result = std::move(r);
    return out;
}

LprOutcome polarisationResistance(const TafelData& data, int cycle, double window,
                                  std::optional<double> Ba, std::optional<double> Bc) {
    // With the whole float range, tafelRange keeps every row of the run and its Emax <= Emin
    // refusal cannot occur.
    const TafelRangeResult run = tafelRange(data, cycle, -FLT_MAX, FLT_MAX);
    if (run.range.empty()) {
        LprOutcome out;
        out.refusal =
            Message{"Error.", formatC("There is no polarisation run in cycle %d.", cycle)};
        return out;
    }
    return polarisationResistance(run.range.E, run.range.j, window, Ba, Bc);
}

std::vector<std::string> lprReportLines(const LprReport& report) {
    const LprResult& r = report.result;
    std::vector<std::string> lines{
        "Polarisation resistance",
        "File: " + report.fileName,
        formatC("Cycle: %d", report.cycle),
        formatC("Window: +- %g mV around Ecorr", report.window * 1000.0),
        formatC("Ecorr = %.6g V", r.Ecorr),
        formatC("Points in the window: %d", static_cast<int>(r.E.size())),
        formatC("Line: j = a + b*E, a = %.6g A/cm2, b = %.6g A/(cm2*V)", r.intercept, r.slope),
    };
    std::string rp = formatC("Rp = 1/b = %.6g Ohm*cm2", r.Rp);
    // RpStdError is negative after fewer than 3 points, so the suffix is left out.
    if (r.RpStdError >= 0.0) rp += formatC(" (standard error %.3g)", r.RpStdError);
    lines.push_back(rp);
    // Without slopes the lines stop here, and rateLines are not added.
    if (!r.hasSlopes) {
        lines.push_back("No Tafel slopes: no Jcorr and no corrosion rate.");
        return lines;
    }
    std::string slopes = formatC("Ba = %.6g V/decade, Bc = %.6g V/decade", r.Ba, r.Bc);
    if (!report.slopesSource.empty()) slopes += " (" + report.slopesSource + ")";
    lines.push_back(slopes);
    lines.push_back(formatC("B = Ba*Bc / (2.303 (Ba + Bc)) = %.6g V", r.B));
    std::string jcorr = formatC("Jcorr = B/Rp = %.6g A/cm2", r.Jcorr);
    if (r.JcorrStdError >= 0.0) jcorr += formatC(" (standard error %.3g)", r.JcorrStdError);
    lines.push_back(jcorr);
    lines.insert(lines.end(), report.rateLines.begin(), report.rateLines.end());
    return lines;
}

std::optional<Message> writeLprReport(const std::string& path, const LprReport& report) {
    AtomicFileWriter out(path);
    for (const std::string& line : lprReportLines(report)) out.writeLine(line);
    // A failed commit gives a message naming the path.
    if (!out.commit())
        return Message{"Error.", "The report could not be written to \"" + path + "\"."};
    return std::nullopt;
}

}  // namespace quellon
