// The cyclic-charge window's logic: for every charge/discharge cycle of a
// battery record, the largest positive and the most negative running total
// charge, and one of five per-cycle quantities plotted against the cycle
// number; the DUNMAR repetition sequences, the axis ranges and zooms of the
// graph, and the text report of the plotted series.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/report_default.h"
#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/quantities/graph_state.h"

namespace quellon {

// Columns of the analysis: the cycle number (integer) and the running total
// charge in Ah. Vantor 0961: "cycle" and "Qsum [Ah]"; DUNMAR: "Repeat No" and
// "Sum charge[Ah]". Nothing for the other families.
struct CyclicChargeColumns {
    int cycle = 0, charge = 0;
};
std::optional<CyclicChargeColumns> cyclicChargeColumns(int family);

// The refusal of any other family (the window stays open, empty).
Message cyclicChargeBadFileType();

// One entry of the REPETITION selector: "ALL" (value 0), then one sequence
// per restart of the DUNMAR repeat numbers, "R: %d  S: %d" with the repeat and
// step numbers of its first row and that row's 0-based index as value.
struct SequenceItem {
    std::string label;
    int row = 0;
    bool operator==(const SequenceItem&) const = default;
};

// A sequence starts at a row whose repeat number is positive and smaller
// than the previous row's (the first positive row always starts one; a row
// numbered below 1 makes the next positive row a start again).
std::vector<SequenceItem> sequenceItems(std::span<const std::int32_t> repeat,
                                        std::span<const std::int32_t> step);

// Rows [begin, end), 0-based.
struct RowRange {
    std::size_t begin = 0, end = 0;
    std::size_t size() const { return end > begin ? end - begin : 0; }
    bool operator==(const RowRange&) const = default;
};

// The rows of sequence item `choice` (index into `items`; 0 = "ALL"): from its
// row to the next item's row or the end, and within that up to the first
// row whose repeat number is 0. All rows when "ALL" is chosen, when there are
// fewer than two items or `choice` names none.
RowRange sequenceRange(std::span<const std::int32_t> repeat, const std::vector<SequenceItem>& items,
                       int choice);

// What the window reads of the current data set when it opens.
struct CyclicChargeData {
    int family = 0;
    bool supported = false;           // a battery family with its columns
    std::string path;                 // full path, shown in FILE
    std::string cycleLabel;           // label of the cycle column, the X axis title
    std::vector<std::int32_t> cycle;  // for DUNMAR the repeat numbers
    std::vector<float> charge;
    std::vector<SequenceItem> sequences;  // DUNMAR with rows only, "ALL" first
};
CyclicChargeData readCyclicCharge(const DataSet& data);

// The rows a draw works on: all rows (Vantor 0961), or the chosen sequence
// (DUNMAR). Nothing for an unsupported data set.
std::optional<RowRange> cyclicChargeRange(const CyclicChargeData& data, int sequenceChoice);

// One cycle's extremes: maximum >= 0 (charge put in), minimum <= 0 (charge
// taken out).
struct CycleExtremes {
    std::int32_t cycle = 0;
    float max = 0.0f, min = 0.0f;
    bool operator==(const CycleExtremes&) const = default;
};

struct CycleWalk {
    std::vector<CycleExtremes> cycles;  // in order of appearance
    float largestPositive = 0.0f;       // over the whole range, >= 0
    float mostNegative = 0.0f;          // over the whole range, <= 0
};

// Walks the range in row order. A change of cycle number opens a new entry
// with maximum and minimum 0: the row that opens it is not part of the new
// entry, though it counts for the range-wide extremes. Cycle numbers that come
// back open a new entry each time. Rows whose charge is NaN or infinite are
// skipped as if absent.
CycleWalk walkCycles(std::span<const std::int32_t> cycle, std::span<const float> charge,
                     RowRange range);

// The five plot types (value of PLOT_TYPE).
constexpr int kPlotTypes = 5;
// "Charge [Ah]", "Relative charge [ ]", "Discharge [Ah]", "Relative
// discharge [ ]", "Discharge/charge [ ]"; empty outside 1 to 5.
std::string_view plotTypeLabel(int type);

// The plotted points: cycle numbers (X) and values (Y) of the chosen type:
// 1 max, 2 max / largest positive, 3 min, 4 min / most negative, 5 -min / max.
// A cycle whose value would divide by zero gives no point; a type outside
// 1 to 5 gives none at all.
struct CyclicSeries {
    std::vector<double> cycle, value;
    std::size_t size() const { return cycle.size(); }
};
CyclicSeries cyclicSeries(const CycleWalk& walk, int type);

// A draw in one call: range, walk and series. Refused (message) for an
// unsupported data set.
struct CyclicChargeDraw {
    CyclicSeries series;
    std::optional<Message> refusal;
};
CyclicChargeDraw cyclicChargeDraw(const CyclicChargeData& data, int sequenceChoice, int type);

// The Y range fixed after autoscaling to [low, high]: [0, 1.1 high] when the
// values are positive or 0, [1.1 low, 0] when they are negative or 0, otherwise
// (both signs, or only 0) unchanged.
AxisRange cyclicYRange(AxisRange autoscaled);

// The X range fixed after autoscaling to the cycle numbers [low, high]: half a
// cycle more on each side, so that the first and last points are not cut by
// the frame.
AxisRange cyclicXRange(AxisRange autoscaled);

// The view and the zoom cursors 1 and 2.
struct CyclicView {
    AxisRange x, y;
    bool operator==(const CyclicView&) const = default;
};
struct CursorPair {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};
// Zoom in to the cursor rectangle; unchanged unless both spans are positive.
CyclicView cyclicZoomIn(const CyclicView& view, const CursorPair& cursors);
// Zoom out so that the current view maps onto the cursor rectangle of the new
// one: per axis with range [a, b] and cursor span [c, d], width
// w = (b - a)^2 / (d - c) from low = a - w (c - a) / (b - a). Unchanged when
// either span is empty (the cursors stand on one line), or when an axis
// mapped logarithmically would reach 0 or below.
CyclicView cyclicZoomOut(const CyclicView& view, const CursorPair& cursors, bool logX = false,
                         bool logY = false);

// Where the text report is proposed: the directory of `pathText` and its file
// name cut at the first "." followed by "_cyclic_charge.txt".
ReportDefault cyclicChargeReportDefault(std::string_view pathText);

// The text report of the plotted points (CR LF line ends): title, count,
// column heads with the Y label, one "%d\t\t%d\t\t%e" line per point.
std::string cyclicChargeReport(std::string_view yLabel, std::span<const double> cycle,
                               std::span<const double> value);
// Writes it; the message when the file could not be written (the target is
// then untouched).
std::optional<Message> writeCyclicChargeReport(const std::string& path, std::string_view yLabel,
                                               std::span<const double> cycle,
                                               std::span<const double> value);

}  // namespace quellon
