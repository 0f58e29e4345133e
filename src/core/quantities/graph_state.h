// The state of the graph window and the rules that keep it consistent with
// the plot slots and the main window's selectors: which quantities the axes
// carry, how the axes are rescaled and zoomed, what the selectors show when
// the current data set changes, and what happens to curves whose series
// moved or vanished.
#pragma once

#include <string>
#include <vector>

#include "core/data/series.h"
#include "core/data/workspace.h"
#include "core/quantities/graph_settings.h"

namespace quellon {

struct GraphState {
    // Quantity codes on the axes; 0 while no curve uses the axis. All curves
    // share the X quantity.
    int graphX = 0, graphY1 = 0, graphY2 = 0;
    // The graph window's stored settings; their titles, when on, replace the
    // quantity names of new curves.
    GraphSettings settings;

    // A curve of `xCode` against `yCode` was drawn on axis `yAxis` (1 or 2).
    void plotAdded(int xCode, int yAxis, int yCode);
    // The title an axis gets for a new curve of the quantity `name`.
    std::string axisTitle(GraphAxis axis, const std::string& name) const;
};

struct AxisRange {
    double lo = 0.0, hi = 0.0;
    bool operator==(const AxisRange&) const = default;
};

// The fixed range that replaces an autoscaled one [a, b]: ordered, widened by
// a tenth of its span on both sides, and rounded outwards to two significant
// digits.
AxisRange rescaledRange(double a, double b);

// The two zoom cursors as read on one Y axis.
struct ZoomCursors {
    double x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
};
struct ZoomView {
    AxisRange x, y1, y2;
    bool operator==(const ZoomView&) const = default;
};

// Zooming in to / out of the rectangle of the zoom cursors, for Y1 when
// `onY1` is given and for Y2 when `onY2` is given; X follows each zoomed Y
// axis. An axis whose cursors stand at the same place keeps its range (and
// so does X for that step). Zooming out maps the current view onto the cursor
// rectangle: the view shrinks into its place.
ZoomView zoomIn(const ZoomView& view, const ZoomCursors* onY1, const ZoomCursors* onY2);
ZoomView zoomOut(const ZoomView& view, const ZoomCursors* onY1, const ZoomCursors* onY2);

// What the quantity and series selectors of the main window do when the
// current data set changed, a curve was deleted or points were edited.
struct SelectorRefresh {
    bool fillX = false, clearX = false;
    int selectX = 0;     // after filling X: the code to select, 0 = the first entry
    bool fillY = false;  // Y1 and Y2 from the family's Y list
    bool clearY1 = false, clearY2 = false;
    bool fillSeries = false, clearSeries = false;
    bool addPlotEnabled = false;
    bool xEnabled = false;
    bool deletePointEnabled = false;
};

// Decides the refresh for the current data set (null when no file is open)
// and carries the graph's X quantity over to its family (`state.graphX` is
// then the translated code). Adding a curve stays possible only when the X
// quantity has an equivalent that the family offers on its X list.
SelectorRefresh planSelectorRefresh(GraphState& state, const DataSet* current, int plotCount);

// Whether a curve of the current data set may be added: a free plot slot, and
// either no curve yet or the graph's X quantity offered by the data set's
// family on its X list.
bool canAddPlot(const GraphState& state, const DataSet* current, int plotCount);

// After the series entries of the data set with table identity `table` were
// rebuilt: each of its curves whose series label is gone is freed, the others
// follow their series to its new first row. Returns the freed plot slots.
std::vector<int> rebaseSeries(Workspace& workspace, int table,
                              const std::vector<SeriesEntry>& entries);

// Axes left without curves after curves were removed: their quantity codes are
// released (X only when neither Y axis has a curve).
struct ReleasedAxes {
    bool x = false, y1 = false, y2 = false;
};
ReleasedAxes releaseEmptyAxes(GraphState& state, const Workspace& workspace);

}  // namespace quellon
