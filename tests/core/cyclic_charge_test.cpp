/*
 * Checks the cyclic-charge analysis from raw rows up to the written report. walkCycles reduces a
 * row range of cycle numbers and charges to per-cycle extremes plus the range's largest positive
 * and most negative charge. cyclicSeries turns that walk into one of five plot series, and
 * sequenceItems with sequenceRange cut DUNMAR rows into repetition sequences. readCyclicCharge and
 * cyclicChargeDraw join these steps for a whole data set. Row ranges passed to these calls are
 * zero-based and half-open, while the table's own rows and columns count from 1.
 */
#include "core/analysis/cyclic_charge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/family.h"
#include "test_files.h"

using namespace quellon;

namespace {

// Non-finite charges, which the walk must pass over without letting them open a cycle.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Cycle numbers must match exactly; each value may differ by 1e-6 times its size but never by less
// than 1e-6, so 0.75 gets 1e-6 and 300 gets 3e-4.
void expectSeries(const CyclicSeries& s, const std::vector<double>& cycles,
                  const std::vector<double>& values, const std::string& what) {
    ASSERT_EQ(s.cycle, cycles) << what;
    ASSERT_EQ(s.value.size(), values.size()) << what;
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(s.value[i], values[i], 1e-6 * std::max(1.0, std::fabs(values[i])))
            << what << " point " << i;
}

// A battery data set built in code: cycle numbers in column 4, charges in
// column `chargeColumn`, the step numbers in column 5.
DataSet batterySet(int family, const std::vector<int>& cycle, const std::vector<float>& charge,
                   const std::vector<int>& step = {}) {
    // DUNMAR tables are wider (25 columns) and keep the charge in column 12; the other families
    // here get 23 columns with the charge in column 10, and readCyclicCharge has to pick the
    // column by family.
    const int chargeColumn = family == FILE_DUNMAR ? 12 : 10;
    DataSet d = test::makeDataSet(family, family == FILE_DUNMAR ? 25 : 23,
                                  static_cast<int>(cycle.size()), {4, 5}, {});
    // This label is what readCyclicCharge reports as cycleLabel.
    d.table.column(4).label = family == FILE_DUNMAR ? "Repeat No" : "cycle";
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        d.table.setInt(r, 4, cycle[i]);
        // Rows beyond the given steps get step 1, so DUNMAR labels read S: 1 unless steps are
        // passed.
        d.table.setInt(r, 5, i < step.size() ? step[i] : 1);
        d.table.setValue(r, chargeColumn, charge[i]);
    }
    return d;
}

}  // namespace

// The per-cycle walk: the row that opens a later cycle is not part of it but
// counts for the record's extremes; the first row is.
TEST(CyclicCharge, WalkOfCycles) {
    // One walk over all rows: input columns, the expected entries as {cycle, largest positive,
    // most negative}, and the range-wide extremes.
    struct Case {
        const char* what;
        std::vector<int> cycle;
        std::vector<float> charge;
        std::vector<CycleExtremes> cycles;
        float largest, lowest;
    };
    // In the third case row 0 (1.0) opens the range and counts for cycle 1, while rows 2 (3.0) and
    // 4 (-2.0) open cycles 2 and 3, so cycle 2 keeps only 1.2 and cycle 3 nothing, yet 3.0 and
    // -2.0 become the range's extremes. Non-finite rows are skipped entirely: in the fifth case
    // -0.5 is the first finite row of cycle 2, so it opens that cycle and only reaches
    // mostNegative. A cycle number that comes back starts a new entry, and with no finite row
    // there is no entry at all.
    const Case cases[] = {
        {"first row positive", {1, 1, 1}, {0.5f, -0.2f, 0.3f}, {{1, 0.5f, -0.2f}}, 0.5f, -0.2f},
        {"first row negative", {4, 4}, {-0.7f, -0.1f}, {{4, 0.0f, -0.7f}}, 0.0f, -0.7f},
        {"opening row left out",
         {1, 1, 2, 2, 3},
         {1.0f, -0.8f, 3.0f, 1.2f, -2.0f},
         {{1, 1.0f, -0.8f}, {2, 1.2f, 0.0f}, {3, 0.0f, 0.0f}},
         3.0f,
         -2.0f},
        {"cycle numbers back and forth",
         {1, 1, 2, 2, 1, 1},
         {0.1f, 0.4f, 0.0f, -0.3f, 0.0f, 0.6f},
         {{1, 0.4f, 0.0f}, {2, 0.0f, -0.3f}, {1, 0.6f, 0.0f}},
         0.6f,
         -0.3f},
        {"NaN and infinities skipped",
         {1, 1, 1, 2, 2, 2},
         {kNaN, 0.2f, kInf, -kInf, kNaN, -0.5f},
         {{1, 0.2f, 0.0f}, {2, 0.0f, 0.0f}},
         0.2f,
         -0.5f},
        {"NaN row does not open a cycle",
         {1, 2, 2, 3},
         {0.2f, kNaN, 0.9f, 0.1f},
         {{1, 0.2f, 0.0f}, {2, 0.0f, 0.0f}, {3, 0.0f, 0.0f}},
         0.9f,
         0.0f},
        {"only NaN", {1, 2}, {kNaN, kNaN}, {}, 0.0f, 0.0f},
        {"empty", {}, {}, {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const CycleWalk w = walkCycles(c.cycle, c.charge, {0, c.cycle.size()});
        EXPECT_EQ(w.cycles, c.cycles) << c.what;
        EXPECT_EQ(w.largestPositive, c.largest) << c.what;
        EXPECT_EQ(w.mostNegative, c.lowest) << c.what;
    }
    // A range inside the rows; one past the end is cut to the rows.
    const std::vector<int> cycle{1, 1, 2, 2};
    const std::vector<float> charge{5.0f, 6.0f, -1.0f, 0.5f};
    // Row 2 opens cycle 2, but as the range's first row it still counts for that cycle, giving {2,
    // 0.5, -1.0}.
    EXPECT_EQ(walkCycles(cycle, charge, {2, 4}).cycles,
              (std::vector<CycleExtremes>{{2, 0.5f, -1.0f}}));
    // An end of 99 is cut to the four rows, leaving row 3 alone as the range's first row.
    EXPECT_EQ(walkCycles(cycle, charge, {3, 99}).cycles,
              (std::vector<CycleExtremes>{{2, 0.5f, 0.0f}}));
    // A begin equal to the end is an empty range.
    EXPECT_TRUE(walkCycles(cycle, charge, {2, 2}).cycles.empty());
}

// The five plot types, with the cycles that would divide by zero left out.
TEST(CyclicCharge, PlotTypes) {
    // Hand-made walk whose range extremes (3.0, -2.0) lie beyond every cycle's own, as opening
    // rows leave them.
    CycleWalk w;
    w.cycles = {{1, 1.0f, -0.8f}, {2, 1.2f, -0.9f}, {3, 0.9f, 0.0f}, {4, 0.0f, -0.5f}};
    w.largestPositive = 3.0f;
    w.mostNegative = -2.0f;
    // Type 1 is the cycle's largest positive charge, type 2 that over the range's largest (1.2 /
    // 3.0 = 0.4), type 3 the most negative charge, type 4 that over the range's most negative, a
    // positive fraction (-0.9 / -2.0 = 0.45).
    expectSeries(cyclicSeries(w, 1), {1, 2, 3, 4}, {1.0, 1.2, 0.9, 0.0}, "type 1");
    expectSeries(cyclicSeries(w, 2), {1, 2, 3, 4}, {1.0 / 3, 0.4, 0.3, 0.0}, "type 2");
    expectSeries(cyclicSeries(w, 3), {1, 2, 3, 4}, {-0.8, -0.9, 0.0, -0.5}, "type 3");
    expectSeries(cyclicSeries(w, 4), {1, 2, 3, 4}, {0.4, 0.45, 0.0, 0.25}, "type 4");
    // All charges positive: ratio 0; no charge at all: no point.
    expectSeries(cyclicSeries(w, 5), {1, 2, 3}, {0.8, 0.75, 0.0}, "type 5");
    // Type 5 divides the size of the discharge by the charge (0.9 / 1.2 = 0.75); cycle 4 has
    // charge 0 and is dropped, and cycle 3's zero ratio, like type 4's 0 / -2.0, must carry no
    // sign bit.
    EXPECT_FALSE(std::signbit(cyclicSeries(w, 5).value[2])) << "a zero ratio is +0";
    EXPECT_FALSE(std::signbit(cyclicSeries(w, 4).value[2]));
    // Types outside 1 to 5 give an empty series rather than an error.
    for (int type : {0, 6, -1}) EXPECT_EQ(cyclicSeries(w, type).size(), 0u) << type;

    // No positive value in the range: type 2 has no point; none negative: type 4.
    CycleWalk discharge;
    discharge.cycles = {{1, 0.0f, -1.0f}};
    discharge.mostNegative = -1.0f;
    // With largestPositive at 0, type 2 would divide by zero and gives no point, while type 4
    // divides by -1.0 and keeps its one point.
    EXPECT_EQ(cyclicSeries(discharge, 2).size(), 0u);
    EXPECT_EQ(cyclicSeries(discharge, 4).size(), 1u);
    CycleWalk charge;
    charge.cycles = {{1, 2.0f, 0.0f}};
    charge.largestPositive = 2.0f;
    // Here mostNegative is 0, so type 4 is empty and type 2 gives 2.0 / 2.0.
    EXPECT_EQ(cyclicSeries(charge, 4).size(), 0u);
    EXPECT_EQ(cyclicSeries(charge, 2).size(), 1u);

    // Axis label for each plot type; an unknown type gets an empty label.
    EXPECT_EQ(plotTypeLabel(1), "Charge [Ah]");
    EXPECT_EQ(plotTypeLabel(2), "Relative charge [ ]");
    EXPECT_EQ(plotTypeLabel(3), "Discharge [Ah]");
    EXPECT_EQ(plotTypeLabel(4), "Relative discharge [ ]");
    EXPECT_EQ(plotTypeLabel(5), "Discharge/charge [ ]");
    EXPECT_EQ(plotTypeLabel(6), "");
}

// The REPETITION items and the rows of each.
TEST(CyclicCharge, Sequences) {
    // The drop from repeat 3 back to 1 at row 3 starts a second sequence; each item is named by
    // the repeat and step of its first row and carries that row.
    const std::vector<int> repeat{1, 2, 3, 1, 2};
    const std::vector<int> step{7, 8, 9, 4, 5};
    const std::vector<SequenceItem> items = sequenceItems(repeat, step);
    EXPECT_EQ(items, (std::vector<SequenceItem>{{"ALL", 0}, {"R: 1  S: 7", 0}, {"R: 1  S: 4", 3}}));
    // Item 0 is ALL and spans every row; item 1 runs up to the next item's start, the last item to
    // the end, and an index past the items falls back to every row.
    EXPECT_EQ(sequenceRange(repeat, items, 0), (RowRange{0, 5}));
    EXPECT_EQ(sequenceRange(repeat, items, 1), (RowRange{0, 3}));
    EXPECT_EQ(sequenceRange(repeat, items, 2), (RowRange{3, 5}));
    EXPECT_EQ(sequenceRange(repeat, items, 3), (RowRange{0, 5})) << "no such item: all rows";

    // Zero ends a sequence and lets the next positive number start one; negative numbers too.
    const std::vector<int> zeros{0, 2, 2, 0, 5, 6, -1, 6, 4};
    // No steps are given, so each label shows S: 0. The leading 0 starts nothing, the repeated 2
    // continues, 5 after the zero starts a sequence, 6 after 5 continues, and both 6 after -1 and
    // 4 after 6 start new ones.
    const std::vector<SequenceItem> z = sequenceItems(zeros, {});
    EXPECT_EQ(z, (std::vector<SequenceItem>{{"ALL", 0},
                                            {"R: 2  S: 0", 1},
                                            {"R: 5  S: 0", 4},
                                            {"R: 6  S: 0", 7},
                                            {"R: 4  S: 0", 8}}));
    // Item 1 ends at the zero in row 3, not at item 2's start in row 4, while item 2 runs through
    // the -1 in row 6 up to item 3 at row 7.
    EXPECT_EQ(sequenceRange(zeros, z, 1), (RowRange{1, 3}));
    EXPECT_EQ(sequenceRange(zeros, z, 2), (RowRange{4, 7})) << "-1 does not end it";
    EXPECT_EQ(sequenceRange(zeros, z, 4), (RowRange{8, 9}));

    // Only "ALL": every row, even a leading zero.
    const std::vector<int> none{0, 0};
    // With no positive repeat number only ALL exists, and any item index gives both rows.
    EXPECT_EQ(sequenceItems(none, {}), (std::vector<SequenceItem>{{"ALL", 0}}));
    EXPECT_EQ(sequenceRange(none, sequenceItems(none, {}), 1), (RowRange{0, 2}));
}

// Reading a data set: the family's columns, the sequences of DUNMAR, the
// refusal of every other family.
TEST(CyclicCharge, DataSetsAndFamilies) {
    // Cycle 1 holds 0.5 and -0.5 and cycle 2 only its opening 1.0, so type 1 gives 0.5 and 0.
    DataSet v = batterySet(FILE_VANTOR0961, {1, 1, 2}, {0.5f, -0.5f, 1.0f});
    v.path = "/lab/cell.01.txt";
    CyclicChargeData d = readCyclicCharge(v);
    // Families other than DUNMAR get no sequence list, so sequence index 3 below falls back to
    // every row.
    EXPECT_TRUE(d.supported);
    EXPECT_EQ(d.cycleLabel, "cycle");
    EXPECT_EQ(d.path, "/lab/cell.01.txt");
    EXPECT_TRUE(d.sequences.empty());
    // The arguments are the read data, a sequence index and a plot type.
    CyclicChargeDraw draw = cyclicChargeDraw(d, 3, 1);
    EXPECT_FALSE(draw.refusal);
    expectSeries(draw.series, {1, 2}, {0.5, 0.0}, "vantor0961");

    // Repeat 0 in the last row ends the second sequence, which starts where the repeat number
    // falls from 2 to 1 at row 3 (step 6).
    DataSet dun = batterySet(FILE_DUNMAR, {1, 1, 2, 1, 2, 0}, {0.1f, 0.3f, 0.2f, 0.4f, 0.9f, 5.0f},
                             {1, 1, 2, 6, 7, 1});
    d = readCyclicCharge(dun);
    EXPECT_EQ(d.cycleLabel, "Repeat No");
    EXPECT_EQ(d.sequences,
              (std::vector<SequenceItem>{{"ALL", 0}, {"R: 1  S: 1", 0}, {"R: 1  S: 6", 3}}));
    // Over all rows only cycle 1 keeps a charge (0.1 and 0.3 give 0.3); each later entry starts on
    // its opening row and so stays 0.
    expectSeries(cyclicChargeDraw(d, 0, 1).series, {1, 2, 1, 2, 0}, {0.3, 0, 0, 0, 0}, "all");
    // Sequence 2 covers rows 3 and 4 only, so the range's largest is the opening 0.9 and not the
    // 5.0 past the zero; cycle 1 gives 0.4 / 0.9.
    expectSeries(cyclicChargeDraw(d, 2, 2).series, {1, 2}, {0.4 / 0.9, 0.0}, "second, cut at 0");

    // Each of these families, and family 0, must be refused even with a DUNMAR table's columns.
    for (int family : {FILE_VANTORCORR, FILE_KELMOD, FILE_IMP99, FILE_POL99, 0}) {
        DataSet other = batterySet(FILE_DUNMAR, {1}, {1.0f});
        other.family = family;
        const CyclicChargeData o = readCyclicCharge(other);
        EXPECT_FALSE(o.supported);
        const CyclicChargeDraw refused = cyclicChargeDraw(o, 0, 1);
        // The refusal is this title and text, and the series stays empty.
        EXPECT_EQ(refused.refusal, (Message{"Error", "Bad file type."})) << family;
        EXPECT_EQ(refused.series.size(), 0u);
    }
    // A table without the charge column is refused too; an empty table draws nothing.
    DataSet narrow = test::makeDataSet(FILE_VANTOR0961, 5, 2, {4}, {});
    // Five columns leave no charge column, so drawing must be refused.
    EXPECT_TRUE(cyclicChargeDraw(readCyclicCharge(narrow), 0, 1).refusal);
    DataSet empty = batterySet(FILE_DUNMAR, {}, {});
    d = readCyclicCharge(empty);
    EXPECT_TRUE(d.sequences.empty());
    // A supported family with no rows yields neither a refusal nor points.
    const CyclicChargeDraw nothing = cyclicChargeDraw(d, 0, 1);
    EXPECT_FALSE(nothing.refusal);
    EXPECT_EQ(nothing.series.size(), 0u);
}

// The fixtures read through the loader, as the window and the command line read them.
TEST(CyclicCharge, Fixtures) {
    auto v = test::load(test::fixture("vantor0961/cycles.txt"), FILE_VANTOR0961);
    ASSERT_TRUE(v);
    const CyclicChargeData vd = readCyclicCharge(*v);
    // The expected values equal those of the hand-made walk in PlotTypes, taken from sequence 0.
    expectSeries(cyclicChargeDraw(vd, 0, 1).series, {1, 2, 3}, {1.0, 1.2, 0.9}, "charge");
    expectSeries(cyclicChargeDraw(vd, 0, 2).series, {1, 2, 3}, {1.0 / 3, 0.4, 0.3}, "relative");
    expectSeries(cyclicChargeDraw(vd, 0, 4).series, {1, 2, 3}, {0.4, 0.45, 0.0}, "rel. discharge");
    expectSeries(cyclicChargeDraw(vd, 0, 5).series, {1, 2, 3}, {0.8, 0.75, 0.0}, "ratio");

    auto d = test::load(test::fixture("dunmar/sequences.txt"), FILE_DUNMAR);
    ASSERT_TRUE(d);
    const CyclicChargeData dd = readCyclicCharge(*d);
    // The loader's DUNMAR read must give sequence items the same way a built table does.
    EXPECT_EQ(dd.sequences,
              (std::vector<SequenceItem>{
                  {"ALL", 0}, {"R: 1  S: 1", 0}, {"R: 1  S: 3", 6}, {"R: 3  S: 4", 12}}));
    expectSeries(cyclicChargeDraw(dd, 0, 5).series, {1, 2, 1, 2, 3}, {0.75, 0.4, 0, 0, 0},
                 "all rows, repeat 0 without charge has no ratio");
    expectSeries(cyclicChargeDraw(dd, 2, 2).series, {1, 2}, {1.0, 0.3 / 0.7}, "second sequence");
    // Sequence 3 holds no negative charge, so type 4 has no point.
    EXPECT_EQ(cyclicChargeDraw(dd, 3, 4).series.size(), 0u) << "nothing negative";
    expectSeries(cyclicChargeDraw(dd, 3, 3).series, {3}, {0.0}, "third sequence");
}

TEST(CyclicCharge, AxesAndZoom) {
    // All-positive ranges start at 0 and grow by 10 % at the top (2.0 gives 2.2); all-negative
    // ones end at 0 and grow by 10 % at the bottom.
    EXPECT_EQ(cyclicYRange({0.5, 2.0}), (AxisRange{0.0, 2.0 * 1.1}));
    EXPECT_EQ(cyclicYRange({-3.0, -1.0}), (AxisRange{-3.0 * 1.1, 0.0}));
    EXPECT_EQ(cyclicYRange({0.0, 2.0}), (AxisRange{0.0, 2.0 * 1.1})) << "a cycle at 0";
    EXPECT_EQ(cyclicYRange({-1.0, 0.0}), (AxisRange{-1.0 * 1.1, 0.0}));
    // A range spanning both signs, or one flat at 0, comes back unchanged.
    for (AxisRange stays : {AxisRange{-1.0, 2.0}, AxisRange{0.0, 0.0}})
        EXPECT_EQ(cyclicYRange(stays), stays);

    // Half a cycle is added on each side.
    EXPECT_EQ(cyclicXRange({1.0, 7.0}), (AxisRange{0.5, 7.5}));

    const CyclicView view{{0.0, 10.0}, {-1.0, 1.0}};
    // Cursors are {x1, y1, x2, y2} in any order; the view becomes the rectangle they span.
    const CyclicView in = cyclicZoomIn(view, {8.0, 0.5, 2.0, -0.5});
    EXPECT_EQ(in, (CyclicView{{2.0, 8.0}, {-0.5, 0.5}}));
    // Cursors sharing an X or a Y span no rectangle, so the view stays.
    EXPECT_EQ(cyclicZoomIn(view, {3.0, 0.5, 3.0, -0.5}), view) << "same X";
    EXPECT_EQ(cyclicZoomIn(view, {2.0, 0.5, 3.0, 0.5}), view) << "same Y";

    // Out: the current view lands on the cursor rectangle of the new one.
    const CyclicView out = cyclicZoomOut(view, {2.0, -0.5, 7.0, 0.5});
    // The cursor rectangle is 5 wide in a 10-wide view, so the new width is 10 * 10 / 5 = 20; the
    // old lower X of 0 must sit where cursor 2 sat, a fifth of the way in, giving -4. In Y, 1 of 2
    // doubles to 4, and -1 a quarter of the way in gives -2 to 2.
    EXPECT_NEAR(out.x.hi - out.x.lo, 20.0, 1e-12);
    EXPECT_NEAR(out.x.lo, -4.0, 1e-12);
    EXPECT_NEAR(out.y.lo, -2.0, 1e-12);
    EXPECT_NEAR(out.y.hi, 2.0, 1e-12);
    const double fx = (view.x.lo - out.x.lo) / (out.x.hi - out.x.lo);
    EXPECT_NEAR(fx, (2.0 - view.x.lo) / (view.x.hi - view.x.lo), 1e-12);
    // Cursors on one line leave the view as it is.
    EXPECT_EQ(cyclicZoomOut(view, {5.0, -0.5, 5.0, 0.5}), view);
    EXPECT_EQ(cyclicZoomOut(view, {1.0, 0.2, 5.0, 0.2}), view);
    EXPECT_EQ(cyclicZoomOut(view, {1.0, 0.2, 1.0, 0.2}), view);
    // A logarithmic axis never reaches 0.
    const CyclicView logView{{1.0, 10.0}, {1.0, 100.0}};
    const CursorPair wide{5.0, 50.0, 9.0, 90.0};
    // By that arithmetic, cursors 5 to 9 on an X of 1 to 10 would put the lower end near -8, and
    // 50 to 90 on a Y of 1 to 100 far below 0, so a logarithmic axis keeps the view; starting the
    // cursors at 1.5 gives about 0.4, which is allowed.
    EXPECT_EQ(cyclicZoomOut(logView, wide, true, false), logView);
    EXPECT_EQ(cyclicZoomOut(logView, wide, false, true), logView);
    EXPECT_NE(cyclicZoomOut(logView, {1.5, 50.0, 9.0, 90.0}, true, false), logView);
}

TEST(CyclicCharge, ReportTextAndFile) {
    // The stem is cut at its first dot (run.01.txt becomes run) and the directory kept through the
    // last separator, backslash or slash.
    const ReportDefault name = cyclicChargeReportDefault("C:\\lab\\run.01.txt");
    EXPECT_EQ(name.directory, "C:\\lab\\");
    EXPECT_EQ(name.name, "run_cyclic_charge.txt");
    EXPECT_EQ(cyclicChargeReportDefault("cell").name, "cell_cyclic_charge.txt");
    EXPECT_EQ(cyclicChargeReportDefault("/data/cell.txt").directory, "/data/");

    // Cycles print as integers and values in %e form with six decimals; lines end in CR LF, fields
    // are split by two tabs, and a blank line closes the report.
    const std::vector<double> cycles{1, 2, 7}, values{0.8, 0.75, -1.5e-5};
    const std::string text = cyclicChargeReport("Discharge/charge [ ]", cycles, values);
    EXPECT_EQ(text,
              "Quellon v2.24 - Base - Cyclic charge\r\n"
              "\r\n"
              "Number of results : 3\r\n"
              "\r\n"
              "Index\t\tCycle\t\tDischarge/charge [ ]\r\n"
              "1\t\t1\t\t8.000000e-01\r\n"
              "2\t\t2\t\t7.500000e-01\r\n"
              "3\t\t7\t\t-1.500000e-05\r\n"
              "\r\n");
    // With no results only the header and the column titles remain.
    EXPECT_EQ(cyclicChargeReport("Charge [Ah]", {}, {}),
              "Quellon v2.24 - Base - Cyclic charge\r\n\r\nNumber of results : 0\r\n\r\n"
              "Index\t\tCycle\t\tCharge [Ah]\r\n\r\n");

    test::TempDir dir;
    const std::string path = dir.file("cell_cyclic_charge.txt");
    // The file already holds longer text, so the write must replace it entirely rather than
    // overwrite its start.
    dir.write("cell_cyclic_charge.txt", "an older, longer report that is replaced entirely\r\n");
    // A successful write returns no message.
    EXPECT_FALSE(writeCyclicChargeReport(path, "Discharge/charge [ ]", cycles, values));
    EXPECT_EQ(test::readBytes(path), text);
    // A directory that does not exist yields this message, whose title ends in a period.
    EXPECT_EQ(writeCyclicChargeReport(dir.file("missing/x.txt"), "Charge [Ah]", cycles, values),
              (Message{"Error.", "Can't write to file."}));
}
