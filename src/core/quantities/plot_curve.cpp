/*
 * Builds one curve's points by reading two whole quantities from the catalogue and then cutting
 * both to the rows of the chosen series, and gives each curve its colour by plot slot and its
 * legend text. A series is a contiguous run of rows that share one number in the family's series
 * column.
 */
#include "core/quantities/plot_curve.h"

#include <array>

#include "core/data/series.h"
#include "core/quantities/quantities.h"

namespace quellon {

std::optional<CurveData> plotCurve(const DataSet& data, int xCode, int yCode, int seriesStart,
                                   const std::string& seriesLabel) {
    const DataTable& t = data.table;
    const int rows = t.rowCount();
    std::size_t first = 0, count = static_cast<std::size_t>(rows);
    const bool all = seriesLabel == "ALL";
    if (!all) {
        const int column = seriesColumn(data.family);
        if (column == 0 || column > t.columnCount()) return std::nullopt;
        if (seriesStart < 0 || seriesStart >= rows) return std::nullopt;
        // Table rows are 1-based here, hence the +1. The run lasts while the series number stays
        // equal: with series column 1,1,2,2,2 and seriesStart 2, number is 2 and stop ends at 5,
        // so first is 2 and count is 3.
        const int number = t.intAt(seriesStart + 1, column);
        int stop = seriesStart + 1;  // one past the series, 0-based
        while (stop < rows && t.intAt(stop + 1, column) == number) ++stop;
        first = static_cast<std::size_t>(seriesStart);
        count = static_cast<std::size_t>(stop - seriesStart);
    }
    if (count == 0) return std::nullopt;

    CurveData curve{Get_quantity_values(data, xCode), Get_quantity_values(data, yCode)};
    const std::size_t end = first + count;
    // Both vectors must reach the series' last row before they are cut.
    if (curve.x.size() < end || curve.y.size() < end) return std::nullopt;
    if (!all) {
        // The tail is erased before the head so that end still indexes the original positions.
        auto cut = [first, end](std::vector<float>& v) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(end), v.end());
            v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(first));
        };
        cut(curve.x);
        cut(curve.y);
    }
    if (!all && isTimeCode(xCode)) {
        // Subtracting the first time makes the series start at 0; with "ALL" the times stay as
        // read.
        const float origin = curve.x.front();
        for (float& v : curve.x) v -= origin;
    }
    return curve;
}

Rgb plotColour(int plotSlot) {
    static constexpr std::array<Rgb, 14> colours = {{
        {255, 0, 0},
        {0, 255, 0},
        {255, 255, 0},
        {0, 255, 255},
        {255, 0, 255},
        {0, 0, 255},
        {192, 192, 192},
        {128, 0, 0},
        {0, 128, 0},
        {128, 128, 0},
        {0, 128, 128},
        {128, 0, 128},
        {0, 0, 128},
        {128, 128, 128},
    }};
    // Slots outside 0..13 get the all-zero default colour.
    if (plotSlot < 0 || plotSlot >= static_cast<int>(colours.size())) return {};
    return colours[static_cast<std::size_t>(plotSlot)];
}

// With yName "Rs [Ohm*cm2]", series "ALL" and axis 2 this gives "Rs [Ohm*cm2] ALL->Y2".
std::string plotLegend(const std::string& yName, const std::string& seriesLabel, int yAxis) {
    return yName + " " + seriesLabel + "->Y" + std::to_string(yAxis);
}

}  // namespace quellon
