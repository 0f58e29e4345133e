/*
 * Tracks the quantity codes shown on X, Y1 and Y2, where 0 means unset, and derives zoom ranges
 * from cursor pairs. It also decides when plots may be added and how the selectors refresh for the
 * current data set. plotAdded sets the codes, planSelectorRefresh may translate graphX, and
 * releaseEmptyAxes resets them once no plot slot uses an axis.
 */
#include "core/quantities/graph_state.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/common/rounding.h"
#include "core/quantities/quantities.h"

namespace quellon {

void GraphState::plotAdded(int xCode, int yAxis, int yCode) {
    graphX = xCode;
    (yAxis == 2 ? graphY2 : graphY1) = yCode;
}

std::string GraphState::axisTitle(GraphAxis axis, const std::string& name) const {
    const AxisSettings& a = settings.axis(axis);
    return a.titleOn ? a.title : name;
}

AxisRange rescaledRange(double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double span = std::fabs(hi - lo);
    // The range widens by a tenth of its span on each side before rounding down and up. For
    // example, 10 and 0 become -1 and 11 before rounding; the argument order does not matter.
    return {Round_down_digits(static_cast<float>(lo - 0.1 * span), 1),
            Round_up_digits(static_cast<float>(hi + 0.1 * span), 1)};
}

namespace {

AxisRange ordered(double a, double b) { return {std::min(a, b), std::max(a, b)}; }

std::optional<AxisRange> zoomInAxis(double c1, double c2) {
    const AxisRange r = ordered(c1, c2);
    // Equal cursors, or NaN, give no range, so the axis is left as it was.
    if (!(r.lo < r.hi)) return std::nullopt;
    return r;
}

// The range in which the current one [a, b] takes the place of the cursors'
// span [lo, hi]. Cursors at one place (or an empty view) would divide by zero.
std::optional<AxisRange> zoomOutAxis(AxisRange current, double c1, double c2) {
    const AxisRange c = ordered(c1, c2);
    const double a = current.lo, b = current.hi;
    if (!(c.lo < c.hi) || !(a < b)) return std::nullopt;
    // The current view [a, b] becomes the cursors' span inside the new range. For a view of [0,
    // 10] and cursors at 2 and 4, length = 100/2 = 50 and lower = -10, so the new range is [-10,
    // 40].
    const double length = (b - a) * (b - a) / (c.hi - c.lo);
    const double lower = a - length * (c.lo - a) / (b - a);
    // Overflow to infinity is rejected rather than producing an unusable range.
    if (!std::isfinite(length) || !std::isfinite(lower)) return std::nullopt;
    return AxisRange{lower, lower + length};
}

template <typename AxisZoom>
ZoomView zoom(const ZoomView& view, const ZoomCursors* onY1, const ZoomCursors* onY2,
              AxisZoom axisZoom) {
    // The result starts as the input view, so any axis that fails to zoom keeps its range.
    ZoomView out = view;
    // The X range is taken once, from the first Y axis zoomed; the second
    // step uses the same range.
    const ZoomCursors* first = onY1 ? onY1 : onY2;
    if (!first) return out;
    // The X range comes from the Y1 cursors if present, else from the Y2 cursors, and is used for
    // both steps.
    const std::optional<AxisRange> x = axisZoom(view.x, first->x3, first->x4);
    // X changes only together with a Y axis that zoomed, so a failed X or Y zoom leaves the whole
    // view unchanged.
    auto step = [&](const ZoomCursors* c, const AxisRange& current, AxisRange& target) {
        if (!c || !x) return;
        const std::optional<AxisRange> y = axisZoom(current, c->y3, c->y4);
        if (!y) return;
        out.x = *x;
        target = *y;
    };
    step(onY1, view.y1, out.y1);
    step(onY2, view.y2, out.y2);
    return out;
}

}  // namespace

ZoomView zoomIn(const ZoomView& view, const ZoomCursors* onY1, const ZoomCursors* onY2) {
    // Zooming in needs only the cursors, so the current range is ignored.
    return zoom(view, onY1, onY2,
                [](AxisRange, double c1, double c2) { return zoomInAxis(c1, c2); });
}

ZoomView zoomOut(const ZoomView& view, const ZoomCursors* onY1, const ZoomCursors* onY2) {
    return zoom(view, onY1, onY2, zoomOutAxis);
}

namespace {
bool offersX(const DataSet& data, int code) {
    // The family's full X list is rebuilt on each call.
    const std::vector<QuantityItem> xList = Fill_X_list(data);
    return std::any_of(xList.begin(), xList.end(),
                       [code](const QuantityItem& q) { return q.code == code; });
}
}  // namespace

bool canAddPlot(const GraphState& state, const DataSet* current, int plotCount) {
    if (!current || plotCount >= Workspace::kPlotSlots) return false;
    // With no Y quantity set, the graph has no fixed X, so any X is allowed.
    if (state.graphY1 == 0 && state.graphY2 == 0) return true;
    return offersX(*current, state.graphX);
}

SelectorRefresh planSelectorRefresh(GraphState& state, const DataSet* current, int plotCount) {
    SelectorRefresh r;
    // With no data set, only selectors whose code is unset are cleared; the series list is always
    // cleared.
    if (!current) {
        r.clearX = state.graphX == 0;
        r.clearY1 = state.graphY1 == 0;
        r.clearY2 = state.graphY2 == 0;
        r.clearSeries = true;
        return r;
    }
    r.fillY = true;
    r.fillSeries = true;
    // Deleting a point needs at least two rows.
    r.deletePointEnabled = current->table.rowCount() >= 2;
    if (state.graphY1 == 0 && state.graphY2 == 0) {
        r.fillX = true;
        r.addPlotEnabled = plotCount < Workspace::kPlotSlots;
    } else if (Is_code_valid_for_family(current->family, state.graphX)) {
        // The X quantity carries over only to an equivalent that the family
        // offers on its X list; otherwise a new curve could not share it.
        const int translated = Translate_code(state.graphX, current->family);
        // If the code cannot be translated or is not offered, fillX and addPlotEnabled stay false,
        // so no curve can be added.
        if (translated != 0 && offersX(*current, translated)) {
            r.fillX = true;
            r.selectX = translated;
            state.graphX = translated;
            r.addPlotEnabled = plotCount < Workspace::kPlotSlots;
        }
    }
    // The X selector is editable only while no X quantity is fixed.
    r.xEnabled = state.graphX == 0;
    return r;
}

// Keeps plot slots of one table pointing at their series after the table's series have changed. A
// slot whose label is gone is freed, and its index is returned.
std::vector<int> rebaseSeries(Workspace& workspace, int table,
                              const std::vector<SeriesEntry>& entries) {
    std::vector<int> freed;
    for (int i = 0; i < Workspace::kPlotSlots; ++i) {
        PlotSlot& slot = workspace.plotSlots[static_cast<std::size_t>(i)];
        if (slot.isFree() || slot.table != table) continue;
        // The same series is the entry of the same label; of several runs with
        // one label, the one that still starts where it did.
        const SeriesEntry* match = nullptr;
        for (const SeriesEntry& e : entries) {
            if (e.label != slot.seriesLabel) continue;
            // The first entry with the label is kept unless one starts at the slot's old start.
            // For example, with entries "A" at 1 and "A" at 50, a slot at 50 stays at 50, while a
            // slot at 20 moves to 1.
            if (!match || e.start == slot.seriesStart) match = &e;
            if (e.start == slot.seriesStart) break;
        }
        if (match) {
            slot.seriesStart = match->start;
        } else {
            workspace.freePlotSlot(i);
            freed.push_back(i);
        }
    }
    return freed;
}

ReleasedAxes releaseEmptyAxes(GraphState& state, const Workspace& workspace) {
    bool y1 = false, y2 = false;
    for (const PlotSlot& slot : workspace.plotSlots) {
        if (slot.isFree()) continue;
        // A yAxis of 2 counts for Y2; any other value counts for Y1.
        if (slot.yAxis == 2)
            y2 = true;
        else
            y1 = true;
    }
    ReleasedAxes r;
    if (!y1) {
        state.graphY1 = 0;
        r.y1 = true;
    }
    if (!y2) {
        state.graphY2 = 0;
        r.y2 = true;
    }
    // X is released only when neither Y axis has a plot left.
    if (!y1 && !y2) {
        state.graphX = 0;
        r.x = true;
    }
    return r;
}

}  // namespace quellon
