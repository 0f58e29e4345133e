/*
 * Builds per-cycle charge and discharge series from a cycle-number column and a charge column.
 * readCyclicCharge copies the 1-based columns of a supported family and, for Dunmar files, a list
 * of sequences found in the cycle and step columns. cyclicChargeRange turns a chosen sequence into
 * a row range. walkCycles reduces the rows of that range to per-cycle maxima and minima plus
 * overall extremes, and cyclicSeries maps these to one of five plot types. cyclicChargeDraw chains
 * these three calls. The remaining functions set axis ranges, zoom with cursor pairs, and write
 * the text report.
 */
#include "core/analysis/cyclic_charge.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/version.h"
#include "core/data/family.h"

namespace quellon {

std::optional<CyclicChargeColumns> cyclicChargeColumns(int family) {
    switch (family) {
        case FILE_VANTOR0961:
            return CyclicChargeColumns{4, 10};
        case FILE_DUNMAR:
            return CyclicChargeColumns{4, 12};
        default:
            return std::nullopt;
    }
}

Message cyclicChargeBadFileType() { return {"Error", "Bad file type."}; }

// ------------------------------------------------------------------ sequences

namespace {
constexpr int kDunmarStepColumn = 5;
}

std::vector<SequenceItem> sequenceItems(std::span<const std::int32_t> repeat,
                                        std::span<const std::int32_t> step) {
    // Item 0, "ALL", stands for every row. The other items record the 0-based row where a sequence
    // starts.
    std::vector<SequenceItem> items{{"ALL", 0}};
    std::int32_t previous = INT_MAX;
    for (std::size_t i = 0; i < repeat.size(); ++i) {
        const std::int32_t r = repeat[i];
        // A sequence starts where the value is positive and smaller than the row before. A value
        // below 1 resets previous, so the next positive value starts a new sequence. For
        // 1,2,3,1,2,0,1, sequences start at rows 0, 3 and 6. A missing step shows as 0.
        if (r > 0 && r < previous) {
            const std::int32_t s = i < step.size() ? step[i] : 0;
            items.push_back({formatC("R: %d  S: %d", r, s), static_cast<int>(i)});
        }
        previous = r < 1 ? INT_MAX : r;
    }
    return items;
}

RowRange sequenceRange(std::span<const std::int32_t> repeat, const std::vector<SequenceItem>& items,
                       int choice) {
    const RowRange all{0, repeat.size()};
    // Choice 0 (ALL), or a choice outside the list, selects every row.
    if (items.size() < 2 || choice < 1 || static_cast<std::size_t>(choice) >= items.size())
        return all;
    const std::size_t k = static_cast<std::size_t>(choice);
    RowRange r;
    r.begin = std::min(static_cast<std::size_t>(std::max(items[k].row, 0)), repeat.size());
    // The range ends at the next item's row, clamped between begin and the row count, or at the
    // last row for the final item. With items at rows 0, 3 and 6, choice 1 gives rows 0 to 3.
    r.end = k + 1 < items.size()
                ? std::clamp(static_cast<std::size_t>(std::max(items[k + 1].row, 0)), r.begin,
                             repeat.size())
                : repeat.size();
    // A repeat value of 0 ends the sequence early, at that row.
    for (std::size_t i = r.begin; i < r.end; ++i)
        if (repeat[i] == 0) {
            r.end = i;
            break;
        }
    return r;
}

// ------------------------------------------------------------------ reading

CyclicChargeData readCyclicCharge(const DataSet& set) {
    CyclicChargeData d;
    d.family = set.family;
    d.path = set.path;
    const DataTable& t = set.table;
    const std::optional<CyclicChargeColumns> cols = cyclicChargeColumns(set.family);
    if (!cols || t.columnCount() < std::max(cols->cycle, cols->charge)) return d;
    d.supported = true;
    d.cycleLabel = t.label(cols->cycle);

    const std::size_t rows = static_cast<std::size_t>(t.rowCount());
    // An integer column is copied directly. Any other type is read row by row through intAt, with
    // 1-based rows.
    auto readInts = [&](int c) {
        if (t.type(c) == CellType::Integer) {
            const std::span<const std::int32_t> s = t.ints(c);
            return std::vector<std::int32_t>(s.begin(), s.end());
        }
        std::vector<std::int32_t> v(rows);
        for (std::size_t r = 0; r < rows; ++r) v[r] = t.intAt(static_cast<int>(r) + 1, c);
        return v;
    };
    d.cycle = readInts(cols->cycle);
    if (t.type(cols->charge) == CellType::Value) {
        const std::span<const float> s = t.values(cols->charge);
        d.charge.assign(s.begin(), s.end());
    } else {
        d.charge = t.columnAsFloats(cols->charge);
    }
    // Sequences exist only for non-empty Dunmar tables. If the step column is absent, the labels
    // show step 0.
    if (set.family == FILE_DUNMAR && rows > 0) {
        const std::vector<std::int32_t> steps = t.columnCount() >= kDunmarStepColumn
                                                    ? readInts(kDunmarStepColumn)
                                                    : std::vector<std::int32_t>{};
        d.sequences = sequenceItems(d.cycle, steps);
    }
    return d;
}

std::optional<RowRange> cyclicChargeRange(const CyclicChargeData& d, int sequenceChoice) {
    // An unsupported family yields nothing, which cyclicChargeDraw reports as a bad file type.
    if (!d.supported) return std::nullopt;
    const std::size_t rows = std::min(d.cycle.size(), d.charge.size());
    // Families other than Dunmar ignore the sequence choice and use every row.
    if (d.family != FILE_DUNMAR) return RowRange{0, rows};
    RowRange r = sequenceRange(d.cycle, d.sequences, sequenceChoice);
    // The sequence range is cut to the rows present in both columns, and begin is kept no later
    // than end.
    r.end = std::min(r.end, rows);
    r.begin = std::min(r.begin, r.end);
    return r;
}

// ------------------------------------------------------------------ walk

CycleWalk walkCycles(std::span<const std::int32_t> cycle, std::span<const float> charge,
                     RowRange range) {
    CycleWalk w;
    // Rows with a non-finite charge are skipped. An entry ends whenever the cycle number changes,
    // so a number that comes back gets a second entry.
    const std::size_t end = std::min({range.end, cycle.size(), charge.size()});
    // The overall extremes and each entry's min and max start at 0, so maxima are never negative
    // and minima never positive.
    float largest = 0.0f, lowest = 0.0f;
    CycleExtremes current;
    bool open = false;
    for (std::size_t i = range.begin; i < end; ++i) {
        const float v = charge[i];
        if (!std::isfinite(v)) continue;
        if (!open) {
            // The first row opens the first entry and takes its value.
            open = true;
            current = CycleExtremes{cycle[i], 0.0f, 0.0f};
            if (v < 0.0f)
                current.min = lowest = v;
            else
                current.max = largest = v;
            continue;
        }
        if (v > largest) largest = v;
        if (v < lowest) lowest = v;
        if (cycle[i] == current.cycle) {
            if (v > current.max) current.max = v;
            if (v < current.min) current.min = v;
        } else {
            w.cycles.push_back(current);
            current = CycleExtremes{cycle[i], 0.0f, 0.0f};
        }
    }
    if (open) w.cycles.push_back(current);
    w.largestPositive = largest;
    w.mostNegative = lowest;
    return w;
}

// ------------------------------------------------------------------ series

std::string_view plotTypeLabel(int type) {
    switch (type) {
        case 1:
            return "Charge [Ah]";
        case 2:
            return "Relative charge [ ]";
        case 3:
            return "Discharge [Ah]";
        case 4:
            return "Relative discharge [ ]";
        case 5:
            return "Discharge/charge [ ]";
        default:
            return {};
    }
}

CyclicSeries cyclicSeries(const CycleWalk& w, int type) {
    CyclicSeries s;
    // A type outside 1..kPlotTypes returns an empty series.
    if (type < 1 || type > kPlotTypes) return s;
    s.cycle.reserve(w.cycles.size());
    s.value.reserve(w.cycles.size());
    const double largest = w.largestPositive, lowest = w.mostNegative;
    for (const CycleExtremes& c : w.cycles) {
        const double max = c.max, min = c.min;
        double v = 0.0;
        switch (type) {
            case 1:
                v = max;
                break;
            case 2:
                // An entry whose divisor is 0 is left out of the series, so it has no point at
                // all.
                if (largest == 0.0) continue;
                v = max / largest;
                break;
            case 3:
                v = min;
                break;
            case 4:
                if (lowest == 0.0) continue;
                v = min / lowest;
                break;
            case 5:
                if (max == 0.0) continue;
                // Discharge over charge is sign-corrected: a max of 2 and a min of -1.5 give 0.75.
                v = -min / max;
                break;
        }
        s.cycle.push_back(c.cycle);
        s.value.push_back(v + 0.0);  // no "-0" in the report
    }
    return s;
}

CyclicChargeDraw cyclicChargeDraw(const CyclicChargeData& data, int sequenceChoice, int type) {
    CyclicChargeDraw out;
    const std::optional<RowRange> range = cyclicChargeRange(data, sequenceChoice);
    if (!range) {
        out.refusal = cyclicChargeBadFileType();
        return out;
    }
    out.series = cyclicSeries(walkCycles(data.cycle, data.charge, *range), type);
    return out;
}

// ------------------------------------------------------------------ axes

AxisRange cyclicYRange(AxisRange a) {
    // A range that only touches 0 counts as one-signed too: a cycle without
    // discharge gives 0, and the other points must not end on the frame.
    if (a.lo >= 0.0 && a.hi > 0.0) return {0.0, a.hi * 1.1};
    // A range that is all negative or ends at 0 runs from lo·1.1 to 0, so a lo of -2 becomes -2.2.
    // A range with both signs is returned unchanged.
    if (a.lo < 0.0 && a.hi <= 0.0) return {a.lo * 1.1, 0.0};
    return a;
}

// Half a cycle is added on each side, so the first and last cycle numbers do not sit on the frame.
AxisRange cyclicXRange(AxisRange a) { return {a.lo - 0.5, a.hi + 0.5}; }

namespace {
AxisRange ordered(double a, double b) { return a <= b ? AxisRange{a, b} : AxisRange{b, a}; }

// The returned range is the one in which the current range fills the place the cursors marked. For
// a current range of 0 to 10 and cursors at 2 and 7, w = 100/5 = 20 and low = -4, giving -4 to 16,
// in which 0 to 10 covers 0.2 to 0.7.
std::optional<AxisRange> zoomOutAxis(AxisRange current, double c1, double c2) {
    const AxisRange c = ordered(c1, c2);
    const double a = current.lo, b = current.hi;
    // Cursors at the same position, or a current range with no width, give nothing, and the caller
    // keeps its view.
    if (!(c.lo < c.hi) || !(a < b)) return std::nullopt;
    const double w = (b - a) * (b - a) / (c.hi - c.lo);
    const double low = a - w * (c.lo - a) / (b - a);
    if (!std::isfinite(w) || !std::isfinite(low) || !std::isfinite(low + w)) return std::nullopt;
    return AxisRange{low, low + w};
}
}  // namespace

CyclicView cyclicZoomIn(const CyclicView& view, const CursorPair& c) {
    const AxisRange x = ordered(c.x1, c.x2), y = ordered(c.y1, c.y2);
    // The cursor rectangle becomes the view unless it has no width or no height.
    if (!(x.hi - x.lo > 0.0) || !(y.hi - y.lo > 0.0)) return view;
    return {x, y};
}

CyclicView cyclicZoomOut(const CyclicView& view, const CursorPair& c, bool logX, bool logY) {
    const std::optional<AxisRange> x = zoomOutAxis(view.x, c.x1, c.x2);
    const std::optional<AxisRange> y = zoomOutAxis(view.y, c.y1, c.y2);
    // On a log axis, a result that reaches 0 or below is refused, and the view stays as it was.
    if (!x || !y || (logX && x->lo <= 0.0) || (logY && y->lo <= 0.0)) return view;
    return {*x, *y};
}

// ------------------------------------------------------------------ report

ReportDefault cyclicChargeReportDefault(std::string_view pathText) {
    ReportDefault d;
    std::string_view name = pathText;
    const std::size_t cut = pathText.find_last_of("/\\");
    if (cut != std::string_view::npos) {
        d.directory = std::string(pathText.substr(0, cut + 1));
        name = pathText.substr(cut + 1);
    }
    // The name is cut at its first '.', so "run.1.txt" gives "run_cyclic_charge.txt".
    d.name = std::string(name.substr(0, name.find('.')));
    d.name += "_cyclic_charge.txt";
    return d;
}

std::string cyclicChargeReport(std::string_view yLabel, std::span<const double> cycle,
                               std::span<const double> value) {
    // Only as many lines as the shorter span holds are written. Every line ends with CRLF.
    const std::size_t n = std::min(cycle.size(), value.size());
    std::string out;
    out.reserve(96 + n * 32);
    auto line = [&out](std::string_view text) {
        out += text;
        out += "\r\n";
    };
    line(formatC("Quellon v%s - Cyclic charge", std::string(kVersionText).c_str()));
    line("");
    line(formatC("Number of results : %d", static_cast<int>(n)));
    line("");
    line("Index\t\tCycle\t\t" + std::string(yLabel));
    for (std::size_t i = 0; i < n; ++i) {
        appendInt(out, static_cast<long long>(i) + 1);
        out += "\t\t";
        // Cycle numbers are stored as double and pass through cutToInt before printing.
        appendInt(out, cutToInt(cycle[i]));
        out += "\t\t";
        appendE(out, value[i]);
        out += "\r\n";
    }
    line("");
    return out;
}

std::optional<Message> writeCyclicChargeReport(const std::string& path, std::string_view yLabel,
                                               std::span<const double> cycle,
                                               std::span<const double> value) {
    const Message cannotWrite{"Error.", "Can't write to file."};
    AtomicFileWriter writer(path);
    // An unopened writer and a failed commit both return the same message.
    if (!writer.isOpen()) return cannotWrite;
    writer.buffer() = cyclicChargeReport(yLabel, cycle, value);
    if (!writer.commit()) return cannotWrite;
    return std::nullopt;
}

}  // namespace quellon
