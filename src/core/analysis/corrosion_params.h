// Corrosion parameters of a reactivation test: Epr where the current rises
// through a level on the forward sweep, Erp where it falls back through it on
// the reverse sweep, and Ia; either from a constant current level or from the
// intersection of two straight lines drawn through pairs of cursors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/common/status.h"
#include "core/data/data_set.h"

namespace quellon {

// Columns of a family: E, current, cycle number; nothing for other families.
struct CorrosionColumns {
    int E = 0, I = 0, cycle = 0;
};
std::optional<CorrosionColumns> corrosionColumns(int family);

// All rows of the data set.
struct CorrosionData {
    std::vector<float> E, I;
    std::vector<int> cycle;
    std::string path;
    std::string eLabel, iLabel;
    // One item per run of equal cycle numbers, in row order (a number that
    // comes back after another cycle has a second item).
    std::vector<int> cycleItems;
    // The cycle drawn on opening: the first number >= 0 met; nothing when the
    // table is empty or its last row carries a negative number.
    std::optional<int> firstCycle;
};

struct CorrosionOpen {
    std::optional<CorrosionData> data;  // null: refused, window closed
    std::optional<Message> refusal;     // the reason of a refusal
    std::optional<Message> warning;     // shown with the window open ("There is no data")
};
CorrosionOpen openCorrosionParams(const DataSet& data);

// Rows [first, last] drawn for cycle `c`: from the first row carrying it to
// the last row carrying it (other cycles in between included). Nothing when
// no row carries it.
std::optional<std::pair<std::size_t, std::size_t>> cycleRows(const std::vector<int>& cycle, int c);

// Epr and Erp interpolated where the current of cycle `c` crosses Ic: Epr on
// the first rising-potential pair that rises through Ic, then Erp on the
// first falling-potential pair after it that falls through Ic. Pairs with a
// value that is not finite are passed over. 0 where a crossing is not found.
struct Crossings {
    double Epr = 0.0, Erp = 0.0, Ia = 0.0;
    bool eprFound = false, erpFound = false;
};
Crossings constantCurrentCrossings(const std::vector<float>& E, const std::vector<float>& I,
                                   const std::vector<int>& cycle, int c, double Ic);

// The line through two cursors: slope and intercept (both 0 when the cursors
// stand at the same X; then the segment joins them), and the segment drawn
// across the X range, an end beyond the Y range moved along the line to it.
struct CursorLine {
    double slope = 0.0, intercept = 0.0;
    Segment segment;
};
CursorLine cursorLine(double x1, double y1, double x2, double y2, const AxisRanges& axes);

// Where line A meets line B (a line not drawn has slope and intercept 0);
// (0, 0) for parallel lines.
std::pair<double, double> lineIntersection(const CursorLine& a, const CursorLine& b);

}  // namespace quellon
