// The points of one curve of the graph window: two quantities of a data set,
// all rows or one series, and how the curve is labelled and coloured.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/data/data_set.h"

namespace quellon {

struct CurveData {
    std::vector<float> x, y;
};

// The curve of quantities `xCode` and `yCode` for the series chosen in the
// series selector (`seriesLabel` "ALL", or the series whose first row has the
// 0-based index `seriesStart`). A single series of a time quantity on X starts
// at time 0. Nothing when the curve cannot be drawn: no rows, an empty
// series, or a family without series asked for anything but "ALL".
std::optional<CurveData> plotCurve(const DataSet& data, int xCode, int yCode, int seriesStart,
                                   const std::string& seriesLabel);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of the curve in plot slot 0 to 13.
Rgb plotColour(int plotSlot);

// The curve's entry in the list of curves and its legend: "%s %s->Y%d".
std::string plotLegend(const std::string& yName, const std::string& seriesLabel, int yAxis);

}  // namespace quellon
