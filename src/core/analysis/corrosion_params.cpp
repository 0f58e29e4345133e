/*
 * Reads the potential, current and cycle columns of a reactivation test out of a data set and
 * derives corrosion parameters from them. openCorrosionParams picks 1-based columns by file
 * family, refuses tables that lack them or, for one family, mix experiments, and copies the
 * columns into a CorrosionData with its cycle list and first cycle. The other functions work only
 * on what they are given: cycleRows finds a cycle's row bounds, constantCurrentCrossings finds Epr
 * and Erp at a current level, and cursorLine and lineIntersection build lines through cursor pairs
 * and the point where two of them meet.
 */
#include "core/analysis/corrosion_params.h"

#include <algorithm>
#include <cmath>

#include "core/data/family.h"

namespace quellon {

std::optional<CorrosionColumns> corrosionColumns(int family) {
    switch (family) {
        case FILE_VANTORCORR:
            return CorrosionColumns{4, 3, 12};
        case FILE_POL99:
            return CorrosionColumns{4, 3, 5};
        case FILE_DUNMAR:
            return CorrosionColumns{8, 9, 6};
        default:
            return std::nullopt;
    }
}

CorrosionOpen openCorrosionParams(const DataSet& set) {
    CorrosionOpen out;
    const DataTable& t = set.table;
    const std::optional<CorrosionColumns> cols = corrosionColumns(set.family);
    // A column number passes only if it is no larger than columnCount, so the numbers are 1-based.
    // For the Dunmar family, column 5 must also exist, because the check below reads it.
    if (!cols || t.columnCount() <
                     std::max({cols->E, cols->I, cols->cycle, set.family == FILE_DUNMAR ? 5 : 0})) {
        out.refusal = Message{"Error", "Bad data type"};
        return out;
    }
    // Every row's column 5 must equal row 1's. Rows are 1-based, so the comparison starts at row
    // 2.
    if (set.family == FILE_DUNMAR) {
        for (int r = 2; r <= t.rowCount(); ++r)
            if (t.intAt(r, 5) != t.intAt(1, 5)) {
                out.refusal = Message{"Error", "The results dont`t come from a single experiment"};
                return out;
            }
    }
    CorrosionData d;
    d.E = t.columnAsFloats(cols->E);
    d.I = t.columnAsFloats(cols->I);
    // Row r of the table goes to index r - 1 of the cycle vector.
    d.cycle.resize(static_cast<std::size_t>(t.rowCount()));
    for (int r = 1; r <= t.rowCount(); ++r)
        d.cycle[static_cast<std::size_t>(r - 1)] = t.intAt(r, cols->cycle);
    d.path = set.path;
    d.eLabel = t.label(cols->E);
    d.iLabel = t.label(cols->I);
    // One pass fills both fields. cycleItems gains an item whenever the number differs from the
    // row before, so 1,1,2,1 gives 1,2,1. firstCycle takes the first number that is 0 or more, so
    // -1,-1,3 gives 3.
    for (std::size_t i = 0; i < d.cycle.size(); ++i) {
        if (i == 0 || d.cycle[i] != d.cycle[i - 1]) d.cycleItems.push_back(d.cycle[i]);
        if (!d.firstCycle && d.cycle[i] >= 0) d.firstCycle = d.cycle[i];
    }
    // A negative last row clears firstCycle even when an earlier row set it. The data are still
    // returned, with a warning instead of a refusal.
    if (d.cycle.empty() || d.cycle.back() < 0) {
        d.firstCycle.reset();
        out.warning = Message{"Warning", "There is no data"};
    }
    out.data = std::move(d);
    return out;
}

// The result is a pair of 0-based indices. A reverse iterator converts to an index as rend - it -
// 1: for {1,2,2,1} and c = 2, the reverse search stops one step in, rend - it = 3, and the last
// index is 2.
std::optional<std::pair<std::size_t, std::size_t>> cycleRows(const std::vector<int>& cycle, int c) {
    const auto first = std::find(cycle.begin(), cycle.end(), c);
    if (first == cycle.end()) return std::nullopt;
    const auto last = std::find(cycle.rbegin(), cycle.rend(), c);
    return std::pair{static_cast<std::size_t>(first - cycle.begin()),
                     static_cast<std::size_t>(cycle.rend() - last - 1)};
}

Crossings constantCurrentCrossings(const std::vector<float>& E, const std::vector<float>& I,
                                   const std::vector<int>& cycle, int c, double Ic) {
    Crossings out;
    out.Ia = Ic;
    // Taking the shortest of the three vectors keeps both i and i + 1 in range for all of them.
    const std::size_t n = std::min({E.size(), I.size(), cycle.size()});
    // E at the level Ic between points i and i + 1.
    auto at = [&](std::size_t i) {
        const double e0 = E[i], e1 = E[i + 1], i0 = I[i], i1 = I[i + 1];
        // Linear interpolation in current. With e0 0.1, e1 0.2, i0 1, i1 3 and Ic 2, the result is
        // 0.15. A flat pair returns e0 rather than dividing by zero.
        return i1 == i0 ? e0 : e0 + (e1 - e0) * (Ic - i0) / (i1 - i0);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Only the first row of a pair has to belong to cycle c. The second row may already carry
        // the next cycle.
        if (cycle[i] != c) continue;
        const double e0 = E[i], e1 = E[i + 1], i0 = I[i], i1 = I[i + 1];
        if (!std::isfinite(e0) || !std::isfinite(e1) || !std::isfinite(i0) || !std::isfinite(i1))
            continue;
        // The loop works in two phases. Erp is searched only after Epr has been set, and the loop
        // stops at the first Erp, so Erp always lies after Epr.
        if (!out.eprFound) {
            if (e0 <= e1 && i0 <= Ic && Ic <= i1) {
                out.Epr = at(i);
                out.eprFound = true;
            }
        } else if (e1 <= e0 && i0 >= Ic && Ic >= i1) {
            out.Erp = at(i);
            out.erpFound = true;
            break;
        }
    }
    return out;
}

CursorLine cursorLine(double x1, double y1, double x2, double y2, const AxisRanges& axes) {
    CursorLine line;
    // When both cursors share the same X, slope and intercept stay 0, and the segment simply joins
    // the two cursors.
    if (x1 == x2) {
        line.segment = {x1, y1, x2, y2};
        return line;
    }
    // The slope comes from the two cursors, and the intercept is taken through cursor 2.
    const double s = (y1 - y2) / (x1 - x2);
    const double b = y2 - x2 * s;
    line.slope = s;
    line.intercept = b;
    // Each end is evaluated at an X limit. When its Y falls outside the Y range, Y is set to the
    // crossed limit and X is solved back from it. For s = 2, b = 0, xmax = 8 and ymax = 10, Y = 16
    // becomes 10 and X becomes 5. A horizontal line is never moved.
    auto end = [&](double X, double& outX, double& outY) {
        double Y = b + s * X;
        if (s != 0.0 && (Y < axes.ymin || Y > axes.ymax)) {
            Y = Y < axes.ymin ? axes.ymin : axes.ymax;
            X = (Y - b) / s;
        }
        outX = X;
        outY = Y;
    };
    end(axes.xmin, line.segment.x1, line.segment.y1);
    end(axes.xmax, line.segment.x2, line.segment.y2);
    return line;
}

std::pair<double, double> lineIntersection(const CursorLine& a, const CursorLine& b) {
    // Equal slopes include the case of two lines that are both not drawn, each with slope and
    // intercept 0.
    if (a.slope == b.slope) return {0.0, 0.0};
    // E solves a.slope·E + a.intercept = b.slope·E + b.intercept.
    const double E = (b.intercept - a.intercept) / (a.slope - b.slope);
    const double I = a.slope * E + a.intercept;
    if (!std::isfinite(E) || !std::isfinite(I)) return {0.0, 0.0};
    return {E, I};
}

}  // namespace quellon
