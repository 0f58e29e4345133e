/*
 * Tests the graph-state helpers: rescaling an axis to rounded limits, zooming in and out through
 * cursor rectangles, planning which axis selectors to refill or clear for the current data set,
 * deciding whether a plot may be added, rebasing plot slots after a data set's series are rebuilt,
 * and releasing axes left without curves. Each test builds its own GraphState, Workspace or small
 * DataSet from the local dataSet helper. It then checks the returned plan together with any state
 * the call changed, so no test depends on another.
 */
#include "core/quantities/graph_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/data/family.h"

using namespace quellon;

namespace {

// Both limits are compared with a relative tolerance of 1e-6 plus an absolute 1e-12, so a limit
// expected to be exactly 0 still passes; for example hi = 11 accepts 11 ± 1.1e-5.
void expectRange(const AxisRange& r, double lo, double hi, const std::string& what) {
    // Axis limits are single precision.
    EXPECT_NEAR(r.lo, lo, 1e-6 * std::fabs(lo) + 1e-12) << what;
    EXPECT_NEAR(r.hi, hi, 1e-6 * std::fabs(hi) + 1e-12) << what;
}

// A data set of `family` with `columns` value columns "c1".. and `rows` rows.
std::unique_ptr<DataSet> dataSet(int family, int columns, int rows) {
    auto d = std::make_unique<DataSet>();
    d->family = family;
    // Columns are named c1, c2 and so on and are all integer. The tests in this file use only the
    // family and the column and row counts.
    for (int c = 1; c <= columns; ++c)
        d->table.addColumn("c" + std::to_string(c), CellType::Integer);
    // No cell is filled; the rows only give the table its length.
    d->table.appendRows(rows);
    return d;
}

}  // namespace

TEST(GraphState, RescaledRangeWidensAndRoundsOutwards) {
    // The expected limits come from widening each end by a tenth of the span and then rounding
    // outwards. For example 0..10 widens to -1..11, which is already round. The order of a and b
    // must not matter, as the reversed case checks.
    const struct {
        double a, b, lo, hi;
    } cases[] = {
        {0.0, 10.0, -1.0, 11.0},
        {10.0, 0.0, -1.0, 11.0},           // reversed
        {1.0, 1.2, 0.98, 1.3},             // 0.98 and 1.22 -> 1.3
        {-0.47, -0.14, -0.51, -0.1},       // -0.503 down, -0.107 up
        {0.04567, 0.04567, 0.045, 0.046},  // no span: rounded around the value
        {-1.234e-6, 2.0e-6, -1.6e-6, 2.4e-6},
    };
    // The label built from a and b names the failing case in the assertion output.
    for (const auto& c : cases)
        expectRange(rescaledRange(c.a, c.b), c.lo, c.hi,
                    std::to_string(c.a) + ".." + std::to_string(c.b));
}

TEST(GraphState, ZoomInAndOut) {
    // A view holds the X, Y1 and Y2 ranges in that order, as the expected values below read them.
    const ZoomView view{{0, 10}, {0, 100}, {-1, 1}};
    const ZoomCursors rect{2, 20, 4, 60};      // x 2..4, y 20..60 on Y1
    const ZoomCursors reversed{4, 60, 2, 20};  // the same rectangle, cursors swapped
    const ZoomCursors sameX{3, 20, 3, 60};
    const ZoomCursors sameY{2, 40, 4, 40};
    const ZoomCursors rect2{2, -0.5, 4, 0.5};  // on Y2

    // y1 and y2 point at the cursor rectangle on each Y axis; nullptr means there are no cursors
    // on that axis. Cursors with equal X or equal Y span nothing and must leave the view
    // unchanged.
    struct Case {
        const char* name;
        bool in;
        const ZoomCursors *y1, *y2;
        ZoomView expected;
    } cases[] = {
        {"in", true, &rect, nullptr, {{2, 4}, {20, 60}, {-1, 1}}},
        {"in, cursors swapped", true, &reversed, nullptr, {{2, 4}, {20, 60}, {-1, 1}}},
        {"in, same X", true, &sameX, nullptr, view},
        {"in, same Y", true, &sameY, nullptr, view},
        {"in, both axes", true, &rect, &rect2, {{2, 4}, {20, 60}, {-0.5, 0.5}}},
        {"in, Y2 only", true, nullptr, &rect2, {{2, 4}, {0, 100}, {-0.5, 0.5}}},
        // Out: the view [0, 10] takes the place of [2, 4]: length 50, from -10.
        {"out", false, &rect, nullptr, {{-10, 40}, {-50, 200}, {-1, 1}}},
        {"out, same X", false, &sameX, nullptr, view},
        {"out, same Y", false, &sameY, nullptr, view},
        // X is taken once, not zoomed out twice.
        {"out, both axes", false, &rect, &rect2, {{-10, 40}, {-50, 200}, {-2, 2}}},
        {"out, same Y on Y1 only", false, &sameY, &rect2, {{-10, 40}, {0, 100}, {-2, 2}}},
        {"nothing on", false, nullptr, nullptr, view},
    };
    for (const Case& c : cases) {
        // Zooming out scales each range so the old view fills the cursor span. On Y1 the cursors
        // 20..60 are 40 wide and hold 0..100, so the new range is 2.5 × 100 = 250 long and starts
        // 20 × 2.5 = 50 below 0, giving -50..200. On Y2 the cursors -0.5..0.5 hold -1..1, which
        // gives -2..2.
        const ZoomView z = c.in ? zoomIn(view, c.y1, c.y2) : zoomOut(view, c.y1, c.y2);
        expectRange(z.x, c.expected.x.lo, c.expected.x.hi, std::string(c.name) + " X");
        expectRange(z.y1, c.expected.y1.lo, c.expected.y1.hi, std::string(c.name) + " Y1");
        expectRange(z.y2, c.expected.y2.lo, c.expected.y2.hi, std::string(c.name) + " Y2");
    }

    // An empty current range cannot be zoomed out of.
    const ZoomView flat{{5, 5}, {0, 100}, {-1, 1}};
    // EXPECT_EQ compares whole ZoomView values, so all three axes of the result must equal the
    // input.
    EXPECT_EQ(zoomOut(flat, &rect, nullptr), flat);
}

TEST(GraphState, SelectorRefreshCarriesXOverToTheNewFamily) {
    const auto vantorCorr = dataSet(FILE_VANTORCORR, 12, 3);
    const auto pol = dataSet(FILE_POL99, 5, 3);
    const auto kelmod = dataSet(FILE_KELMOD, 8, 1);
    const auto v0961 = dataSet(FILE_VANTOR0961, 23, 3);
    // Each case sets the three axis selections and the plot count. It then lists the expected
    // plan: whether X is refilled and with which selection, what graphX holds afterwards, and
    // which controls are enabled.
    const struct {
        const char* name;
        const DataSet* current;
        int graphX, graphY1, graphY2, plotCount;
        bool fillX;
        int newX;  // graphX afterwards
        bool addPlot;
        bool xEnabled, deletePoint;
    } cases[] = {
        {"no curves", vantorCorr.get(), 0, 0, 0, 0, true, 0, true, true, true},
        {"time to POL99 time", pol.get(), 101, 102, 0, 1, true, 191, true, false, true},
        {"time to KELMOD", kelmod.get(), 101, 102, 0, 1, false, 101, false, false, false},
        {"14 curves", pol.get(), 101, 0, 102, 14, true, 191, false, false, true},
        // 0961 time is offered on X, its charge column (code 138) is not.
        {"time to Vantor0961", v0961.get(), 101, 102, 0, 1, true, 131, true, false, true},
        {"charge to Vantor0961", v0961.get(), 114, 102, 0, 1, false, 114, false, false, true},
        // Valid for family 1 but without an equivalent there.
        {"0961 counter to VantorCorr", vantorCorr.get(), 148, 102, 0, 1, false, 148, false, false,
         true},
    };
    // With 14 curves the case expects adding a plot to be disabled, even though X still carries
    // over to the new family.
    for (const auto& c : cases) {
        GraphState s;
        s.graphX = c.graphX;
        s.graphY1 = c.graphY1;
        s.graphY2 = c.graphY2;
        // planSelectorRefresh may rewrite s.graphX itself, so the test checks the state afterwards
        // as well as the returned plan.
        const SelectorRefresh r = planSelectorRefresh(s, c.current, c.plotCount);
        EXPECT_EQ(r.fillX, c.fillX) << c.name;
        // selectX is checked only when X is refilled; otherwise it must be 0.
        EXPECT_EQ(r.selectX, c.fillX ? c.newX : 0) << c.name;
        EXPECT_EQ(s.graphX, c.newX) << c.name;
        EXPECT_EQ(r.addPlotEnabled, c.addPlot) << c.name;
        EXPECT_EQ(r.xEnabled, c.xEnabled) << c.name;
        EXPECT_EQ(r.deletePointEnabled, c.deletePoint) << c.name;
        // Whenever a data set is given, the Y and series selectors are refilled and neither X nor
        // the series is cleared.
        EXPECT_TRUE(r.fillY && r.fillSeries && !r.clearX && !r.clearSeries) << c.name;
    }

    // No data set: selectors of axes without curves are cleared.
    GraphState s;
    s.graphX = 101;
    s.graphY2 = 102;
    // With no data set but one plot, only axes without a quantity are cleared: X and Y2 still hold
    // one here, while Y1 is 0.
    const SelectorRefresh none = planSelectorRefresh(s, nullptr, 1);
    EXPECT_FALSE(none.clearX);
    EXPECT_TRUE(none.clearY1);
    EXPECT_FALSE(none.clearY2);
    EXPECT_TRUE(none.clearSeries);
    EXPECT_FALSE(none.addPlotEnabled || none.fillX || none.fillY || none.fillSeries ||
                 none.xEnabled || none.deletePointEnabled);
    GraphState empty;
    // With nothing selected and no plots, X is cleared as well.
    EXPECT_TRUE(planSelectorRefresh(empty, nullptr, 0).clearX);
}

TEST(GraphState, AddingAPlotNeedsTheSameXQuantity) {
    const auto dunmar = dataSet(FILE_DUNMAR, 25, 3);
    const auto vantorCorr = dataSet(FILE_VANTORCORR, 12, 3);
    GraphState s;
    // With no X chosen yet, any data set can start a plot, but a missing data set cannot.
    EXPECT_TRUE(canAddPlot(s, vantorCorr.get(), 0));
    EXPECT_FALSE(canAddPlot(s, nullptr, 0));
    s.graphX = 10;  // a raw column code: DUNMAR column 10
    s.graphY1 = 198;
    // Three plots are accepted and 14 are refused, as in the selector test above.
    EXPECT_TRUE(canAddPlot(s, dunmar.get(), 3));
    EXPECT_FALSE(canAddPlot(s, dunmar.get(), 14));
    // The same raw code 10 on X is not accepted for a data set of another family.
    EXPECT_FALSE(canAddPlot(s, vantorCorr.get(), 3));
    s.graphX = 101;
    EXPECT_TRUE(canAddPlot(s, vantorCorr.get(), 3));
    EXPECT_FALSE(canAddPlot(s, dunmar.get(), 3));  // 197 would be its time
}

TEST(GraphState, CurvesFollowTheirSeriesOrAreFreed) {
    Workspace ws;
    // The plot at index i gets number i + 1 and goes into slot i, tied to a table, a series label
    // and the row where that series starts.
    auto plot = [&](int index, int table, const char* label, int start) {
        PlotSlot p;
        p.plot = index + 1;
        p.table = table;
        p.seriesLabel = label;
        p.seriesStart = start;
        ws.takePlotSlot(index, p);
    };
    plot(0, 1, "ALL", 0);
    plot(1, 1, "C: 2", 3);
    plot(2, 1, "C: 3", 5);
    plot(3, 2, "C: 3", 5);  // another data set: untouched
    plot(4, 1, "C: 1", 6);  // the second run of cycle 1
    // The rebuilt list for table 1 has no "C: 3" entry, and "C: 2" now starts at 2. So slot 2 must
    // be freed and slot 1 rebased, while slot 4 keeps 6 because the second "C: 1" run still starts
    // there.
    const std::vector<SeriesEntry> rebuilt = {{"ALL", 0}, {"C: 1", 0}, {"C: 2", 2}, {"C: 1", 6}};

    // The result lists the index of each freed slot, here only 2.
    EXPECT_EQ(rebaseSeries(ws, 1, rebuilt), std::vector<int>{2});
    // The plot count drops from 5 to 4 when one slot is freed.
    EXPECT_EQ(ws.plotCount, 4);
    EXPECT_TRUE(ws.plotSlots[2].isFree());
    EXPECT_EQ(ws.plotSlots[0].seriesStart, 0);
    EXPECT_EQ(ws.plotSlots[1].seriesStart, 2);
    EXPECT_EQ(ws.plotSlots[3].seriesStart, 5);
    EXPECT_EQ(ws.plotSlots[4].seriesStart, 6);
}

TEST(GraphState, AxesWithoutCurvesAreReleased) {
    Workspace ws;
    GraphState s;
    s.graphX = 101;
    s.graphY1 = 102;
    s.graphY2 = 103;
    PlotSlot onY1;
    onY1.plot = 7;
    onY1.yAxis = 1;
    ws.takePlotSlot(12, onY1);  // any slot counts, the last ones too

    // While a curve sits on Y1, only Y2 is released; X stays because that curve still uses it.
    ReleasedAxes r = releaseEmptyAxes(s, ws);
    EXPECT_TRUE(r.y2 && !r.y1 && !r.x);
    EXPECT_EQ(s.graphY2, 0);
    EXPECT_EQ(s.graphY1, 102);
    EXPECT_EQ(s.graphX, 101);

    ws.freePlotSlot(12);
    // Once the last curve is freed, every axis is released, and Y2 is reported again even though
    // it was already 0.
    r = releaseEmptyAxes(s, ws);
    EXPECT_TRUE(r.x && r.y1 && r.y2);
    EXPECT_EQ(s.graphX, 0);
    EXPECT_EQ(s.graphY1, 0);
}

TEST(GraphState, TitleOverridesAndAxisQuantities) {
    GraphState s;
    s.settings.y1.title = "Potential";
    // A stored title is used only when titleOn is set; otherwise the caller's default title is
    // returned.
    EXPECT_EQ(s.axisTitle(GraphAxis::Y1, "E [V]"), "E [V]");
    s.settings.y1.titleOn = true;
    EXPECT_EQ(s.axisTitle(GraphAxis::Y1, "E [V]"), "Potential");
    // The override applies per axis: X keeps its default.
    EXPECT_EQ(s.axisTitle(GraphAxis::X, "t [s]"), "t [s]");

    // plotAdded takes the X quantity, the Y axis number and the Y quantity. With axis 2, the value
    // 130 lands in graphY2 and graphY1 stays 0.
    s.plotAdded(101, 2, 130);
    EXPECT_EQ(s.graphX, 101);
    EXPECT_EQ(s.graphY2, 130);
    EXPECT_EQ(s.graphY1, 0);
}
