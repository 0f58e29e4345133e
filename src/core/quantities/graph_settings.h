// What the graph settings dialog sets on one graph: per axis the mapping,
// grids, range and title override, and the plot-area colour. Each graph keeps
// its own record for the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/status.h"

namespace quellon {

// Characters of an axis title override.
constexpr std::size_t kAxisTitleMax = 35;

struct AxisSettings {
    bool log = false;
    bool grid = false;
    bool minorGrid = false;             // drawn only while `grid` is on
    bool manualRange = false;           // false: autoscale
    double min = 0.0, max = 0.0;        // the linear range
    double logMin = 0.0, logMax = 0.0;  // the range offered while `log` is on
    bool titleOn = false;               // `title` replaces the quantity name
    std::string title;                  // Windows-1252

    // The range pair of the mapping that is on; the range fields show and
    // edit this pair.
    double rangeMin() const { return log ? logMin : min; }
    double rangeMax() const { return log ? logMax : max; }
    void setRangeMin(double v) { (log ? logMin : min) = v; }
    void setRangeMax(double v) { (log ? logMax : max) = v; }

    bool operator==(const AxisSettings&) const = default;
};

enum class GraphAxis { X, Y1, Y2 };

struct GraphSettings {
    AxisSettings x, y1, y2;
    std::uint32_t plotColor = 0;  // 0xRRGGBB
    // One scale on X and Y (the Nyquist graph: a semicircle stays round).
    bool equalScales = true;

    AxisSettings& axis(GraphAxis a) { return a == GraphAxis::X ? x : a == GraphAxis::Y1 ? y1 : y2; }
    const AxisSettings& axis(GraphAxis a) const {
        return a == GraphAxis::X ? x : a == GraphAxis::Y1 ? y1 : y2;
    }
    bool operator==(const GraphSettings&) const = default;
};

// Fills `logMin` and `logMax` from the linear range [min, max]: min itself
// when it is positive, else 1e-12 (or max/1000 when 0 < max <= 1e-12); max
// when it lies above that, else 1000 times the lower end.
void deriveLogRange(AxisSettings& axis);

// The first of the nine refusals of the dialog's OK, in the order X, Y1, Y2
// (min, max, then order); nothing when the settings may be applied.
// `withY2` is false for a graph with a single Y axis.
std::optional<Message> validateGraphSettings(const GraphSettings& settings, bool withY2 = true);

}  // namespace quellon
