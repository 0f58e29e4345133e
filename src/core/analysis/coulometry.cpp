/*
 * Turns a coulometric stripping record into coating results. openCoulometry checks the table and
 * copies the time, potential, current and cycle columns into CoulometryData. coulometryCycle cuts
 * out the points of one cycle, and the time helpers clamp a begin and end time and map them to the
 * index range that the view, results and report use. coulometryTransition finds t* and I* from
 * three cursors. coulometryResults integrates the current up to t* and converts the charge into
 * mass, thickness and coating. coulometryReportLines and writeCoulometryReport put the settings,
 * results and points of the range into a text file, whose proposed name comes from
 * coulometryReportDefault.
 */
#include "core/analysis/coulometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/common/version.h"
#include "core/data/family.h"
#include "core/quantities/quantities.h"

namespace quellon {

namespace {

constexpr int kElapsedTimeCode = 191;  // elapsed seconds of a date-and-time column

// The segment of the line Y = b + s X across [xmin, xmax], an end beyond the
// Y range moved along the line to that limit.
Segment clippedLine(double s, double b, const AxisRanges& axes) {
    Segment seg;
    // Same clipping as cursorLine: a horizontal line (s == 0) keeps its ends at xmin and xmax
    // whatever their Y.
    auto end = [&](double X, double& outX, double& outY) {
        double Y = b + s * X;
        if (s != 0.0 && (Y < axes.ymin || Y > axes.ymax)) {
            Y = Y < axes.ymin ? axes.ymin : axes.ymax;
            X = (Y - b) / s;
        }
        outX = X;
        outY = Y;
    };
    end(axes.xmin, seg.x1, seg.y1);
    end(axes.xmax, seg.x2, seg.y2);
    return seg;
}

// Each bound first moves out by a tenth of the span, so a range of 0 to 10 becomes -1 to 11 before
// rounding.
std::pair<double, double> outwardRange(double lo, double hi) {
    const double span = hi - lo;
    lo -= 0.1 * span;
    hi += 0.1 * span;
    double a = Round_down_digits(static_cast<float>(lo), 1),
           b = Round_up_digits(static_cast<float>(hi), 1);
    // This catches a zero span. For example, 5 becomes 4.5 to 5.5, and 0 becomes -1 to 1.
    if (!(a < b)) {  // a single value: a range around it
        const double half = a == 0.0 ? 1.0 : std::fabs(a) * 0.1;
        a -= half;
        b += half;
    }
    return {a, b};
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

std::optional<CoulometryColumns> coulometryColumns(int family) {
    switch (family) {
        case FILE_VANTORCORR:
            return CoulometryColumns{2, 4, 3, 0, 12};
        case FILE_POL99:
            return CoulometryColumns{2, 4, 3, 0, 5};
        case FILE_DUNMAR:
            return CoulometryColumns{7, 8, 10, 5, 6};
        default:
            return std::nullopt;
    }
}

CoulometryOpen openCoulometry(const DataSet& set) {
    CoulometryOpen out;
    const DataTable& t = set.table;
    if (t.rowCount() == 0) {
        out.refusal = Message{"Error.", "No data in file."};
        return out;
    }
    const std::optional<CoulometryColumns> cols = coulometryColumns(set.family);
    // A column number of 0 means none. It cannot raise the maximum, so only the columns that are
    // present are checked against columnCount.
    if (!cols ||
        t.columnCount() < std::max({cols->time, cols->E, cols->I, cols->experiment, cols->cycle})) {
        out.refusal = Message{"Error.", "Bad file type"};
        return out;
    }
    // The experiment check runs only for families that have an experiment column. Every row must
    // match row 1.
    if (cols->experiment) {
        for (int r = 2; r <= t.rowCount(); ++r)
            if (t.intAt(r, cols->experiment) != t.intAt(1, cols->experiment)) {
                out.refusal = Message{"Error.", "The results don`t come from a single experiment."};
                return out;
            }
    }
    CoulometryData d;
    // A text time column is read as date and time and turned into elapsed seconds through the
    // quantity code. Its label becomes the name that Fill_X_list gives that code, if the list has
    // one.
    if (t.type(cols->time) == CellType::Text) {
        d.t = Get_quantity_values(set, kElapsedTimeCode);
        d.tLabel = t.label(cols->time);
        for (const QuantityItem& item : Fill_X_list(set))
            if (item.code == kElapsedTimeCode) d.tLabel = item.name;
    } else {
        d.t = t.columnAsFloats(cols->time);
        d.tLabel = t.label(cols->time);
    }
    d.E = t.columnAsFloats(cols->E);
    d.I = t.columnAsFloats(cols->I);
    d.t.resize(d.E.size(), 0.0f);
    d.cycle.resize(d.E.size());
    for (int r = 1; r <= t.rowCount(); ++r)
        d.cycle[static_cast<std::size_t>(r - 1)] = t.intAt(r, cols->cycle);
    // Each number is added only if it is not yet present, which keeps distinct values in order of
    // first appearance.
    for (int c : d.cycle)
        if (std::find(d.cycles.begin(), d.cycles.end(), c) == d.cycles.end()) d.cycles.push_back(c);
    d.eLabel = t.label(cols->E);
    d.path = set.path;
    d.head = set.head;
    out.data = std::move(d);
    return out;
}

// Only the first consecutive run is taken. For cycles 1,1,2,1, asking for 1 gives rows 0 and 1
// only. A cycle that no row carries gives empty vectors.
CoulometryCycle coulometryCycle(const CoulometryData& d, int cycle) {
    CoulometryCycle c;
    const auto first = std::find(d.cycle.begin(), d.cycle.end(), cycle);
    if (first == d.cycle.end()) return c;
    const auto end = std::find_if(first, d.cycle.end(), [&](int v) { return v != cycle; });
    const auto a = first - d.cycle.begin(), b = end - d.cycle.begin();
    c.t.assign(d.t.begin() + a, d.t.begin() + b);
    c.E.assign(d.E.begin() + a, d.E.begin() + b);
    c.I.assign(d.I.begin() + a, d.I.begin() + b);
    return c;
}

// With t running from 2 to 9 and end 6, a begin of 1 becomes 2 and a begin of 7 becomes 6. An
// empty cycle returns begin unchanged.
float clampBeginTime(const CoulometryCycle& c, float begin, float end) {
    if (c.t.empty()) return begin;
    return std::min(std::max(begin, c.t.front()), end);
}

float clampEndTime(const CoulometryCycle& c, float begin, float end) {
    if (c.t.empty()) return end;
    return std::max(std::min(end, c.t.back()), begin);
}

// All pairs are scanned, so the last matching pair wins. For t = {0,1,2} and begin = end = 1, both
// pairs match, giving first 1 and last 2.
TimeRange timeRangeIndices(const CoulometryCycle& c, float begin, float end, TimeRange previous) {
    TimeRange r = previous;
    for (std::size_t i = 0; i + 1 < c.count(); ++i) {
        if (c.t[i] <= begin && begin <= c.t[i + 1]) r.first = i;
        if (c.t[i] <= end && end <= c.t[i + 1]) r.last = i + 1;
    }
    return r;
}

AxisRanges coulometryDefaultView(const CoulometryCycle& c, TimeRange range) {
    double tlo = std::numeric_limits<double>::infinity(), thi = -tlo, elo = tlo, ehi = -tlo;
    // Non-finite values are skipped. If an axis has no finite value, its infinite start values are
    // replaced by 0 before widening.
    for (std::size_t i = range.first; i <= range.last && i < c.count(); ++i) {
        if (finite(c.t[i])) {
            tlo = std::min<double>(tlo, c.t[i]);
            thi = std::max<double>(thi, c.t[i]);
        }
        if (finite(c.E[i])) {
            elo = std::min<double>(elo, c.E[i]);
            ehi = std::max<double>(ehi, c.E[i]);
        }
    }
    if (tlo > thi) tlo = thi = 0.0;
    if (elo > ehi) elo = ehi = 0.0;
    const auto [x0, x1] = outwardRange(tlo, thi);
    const auto [y0, y1] = outwardRange(elo, ehi);
    return {x0, x1, y0, y1};
}

Transition coulometryTransition(const CoulometryCycle& c, const CoulometryCursors& k,
                                const AxisRanges& axes) {
    Transition out;
    // Cursors 1 and 2 at the same X return the default Transition, with lines false and t* 0.
    if (k.x1 == k.x2) return out;
    const double s = (k.y2 - k.y1) / (k.x2 - k.x1);
    const double b = k.y1 - k.x1 * s;
    // Foot of the perpendicular through cursor 3 on line 1.
    const double footX = (k.x3 + s * (k.y3 - b)) / (s * s + 1.0);
    const double footY = b + footX * s;
    // The middle line keeps slope s. Its intercept is raised by half the vertical gap between the
    // foot and cursor 3.
    const double bm = b + (k.y3 - footY) / 2.0;
    // Non-finite cursor values surface here. In that case the result keeps lines false and draws
    // nothing.
    if (!std::isfinite(s) || !std::isfinite(bm)) return out;
    out.lines = true;
    out.slope = s;
    out.middleIntercept = bm;
    out.line1 = clippedLine(s, b, axes);
    out.middle = clippedLine(s, bm, axes);
    if (s == 0.0)
        out.perpendicular = {k.x3, axes.ymin, k.x3, axes.ymax};
    else
        out.perpendicular = clippedLine(-1.0 / s, k.x3 / s + k.y3, axes);

    // A crossing needs E strictly on opposite sides of the middle line at the two points, so
    // touching it does not count. t* and I* are taken at the first point of the pair, without
    // interpolation.
    for (std::size_t i = 0; i + 1 < c.count(); ++i) {
        const double m0 = bm + static_cast<double>(c.t[i]) * s,
                     m1 = bm + static_cast<double>(c.t[i + 1]) * s;
        const double e0 = c.E[i], e1 = c.E[i + 1];
        if ((e0 < m0 && e1 > m1) || (e0 > m0 && e1 < m1)) {
            out.tStar = c.t[i];
            out.iStar = c.I[i];
            break;
        }
    }
    return out;
}

CoulometryResults coulometryResults(const CoulometryCycle& c, const CoulometryInputs& in) {
    CoulometryResults r;
    // t* = 0 means no transition, and the charge then stays 0.
    if (in.tStar != 0.0f && in.range.first < c.count()) {
        float sum = 0.0f;
        float tPrev = c.t[in.range.first];
        // Each step adds (t_k − previous t)·I_k, using the current at the step's right end, and
        // the last step is cut at t*. For t = 0,1,2,3, I = 2 and t* = 2.5, the sum runs 2, 4, then
        // 5. A skipped non-finite point leaves tPrev unchanged, so the next step spans the gap.
        for (std::size_t k = in.range.first + 1; k <= in.range.last && k < c.count(); ++k) {
            if (!finite(c.t[k]) || !finite(c.I[k])) continue;
            if (c.t[k] > in.tStar) {
                sum += (in.tStar - tPrev) * c.I[k];
                break;
            }
            sum += (c.t[k] - tPrev) * c.I[k];
            tPrev = c.t[k];
        }
        r.Q = sum * in.exposedArea;
        if (!finite(r.Q)) r.Q = 0.0f;
    }
    // When both flags are set, M/(nF) wins because it is applied last. With only useK, mass is
    // Q·k.
    if (in.useK) r.mass = r.Q * in.k;
    if (in.useMn)
        r.mass = in.n == 0.0f
                     ? 0.0f
                     : static_cast<float>(static_cast<double>(r.Q * in.M) /
                                          (static_cast<double>(in.n) * kCoulometryFaraday));
    if (!finite(r.mass)) r.mass = 0.0f;
    // mass / (area·density) gives cm, and ×10 converts it to mm. Coating is mass per cm² ×10000,
    // which gives g/m².
    r.thicknessMm =
        (in.density == 0.0f || in.area == 0.0f) ? 0.0f : r.mass / (in.area * in.density) * 10.0f;
    if (!finite(r.thicknessMm)) r.thicknessMm = 0.0f;
    r.coating = in.area == 0.0f ? 0.0f : r.mass / in.area * 10000.0f;
    if (!finite(r.coating)) r.coating = 0.0f;
    r.annThick = "Thickness = " + Format_engineering(r.thicknessMm, 6) + " [mm]";
    r.annCoating = "Coating = " + Format_engineering(r.coating, 6) + " [g/m^2]";
    r.annCurrent = "Current = " + Format_engineering(in.iStar, 6) + " [A/cm^2]";
    return r;
}

// The exponent is the multiple of 3 at or below log10|value|, moved one step further down for
// values under 1. For 12345, l ≈ 4.09, the exponent is 3, and the text is "12.345000e+03". Zero is
// printed with %e.
std::string Format_engineering(double value, int digits) {
    if (value == 0.0) return formatC("%.*e", digits, value);
    if (!std::isfinite(value)) return {};
    const double l = std::log10(std::fabs(value));
    double exponent = 3.0 * std::trunc(l / 3.0);
    if (l < 0.0) exponent -= 3.0;
    if (exponent < -300.0 || exponent > 300.0) return {};
    const int e = static_cast<int>(exponent);
    return formatC("%.*fe%+03d", digits, value * std::pow(10.0, -e), e);
}

std::vector<std::string> coulometryReportLines(const CoulometryReport& r) {
    std::vector<std::string> l;
    // The version text is printed with %.*s and an explicit length, so it need not be
    // null-terminated.
    l.push_back(formatC("Quellon v%.*s - Coulometry report", static_cast<int>(kVersionText.size()),
                        kVersionText.data()));
    l.emplace_back();
    l.emplace_back("INFORMATIONS:");
    l.push_back("Material of sample: " + r.sample);
    l.push_back("Environment: " + r.environment);
    l.push_back("Reference electrode: " + r.electrode);
    l.push_back("Time: " + r.date);
    l.push_back("ID: " + r.id);
    l.push_back("Notes: " + r.notes);
    l.emplace_back();
    l.emplace_back("SETTINGS:");
    l.emplace_back(r.mode == 1 ? "Mode: Manual" : "Mode: - - -");
    l.push_back(formatC("Cycle = %d", r.cycle));
    l.push_back(formatC("Begin time = %e [s]", r.begin));
    l.push_back(formatC("End time = %e [s]", r.end));
    l.emplace_back();
    l.emplace_back("SAMPLE:");
    l.push_back("Material = " + r.material);
    l.push_back(formatC("Area = %e [cm^2]", static_cast<double>(r.area)));
    l.push_back(formatC("Density = %e [g/cm^2]", static_cast<double>(r.density)));
    l.emplace_back(r.kActive ? "Active" : "Inactive");
    l.push_back(formatC("\tk = %e [g/C]", static_cast<double>(r.k)));
    l.emplace_back(r.mnActive ? "Active" : "Inactive");
    l.push_back(formatC("\tM = %e [g]", static_cast<double>(r.M)));
    l.push_back(formatC("\tn = %0.0f", static_cast<double>(r.n)));
    l.emplace_back();
    l.emplace_back("RESULTS:");
    l.push_back(formatC("Charge = %e [C]", static_cast<double>(r.results.Q)));
    l.push_back(formatC("Mass = %e [g]", static_cast<double>(r.results.mass)));
    // The line's unit is cm: the thickness in mm is converted.
    l.push_back(formatC("Thickness = %e [cm]", static_cast<double>(r.results.thicknessMm) / 10.0));
    l.push_back(formatC("Coating = %e [g/m^2]", static_cast<double>(r.results.coating)));
    l.push_back(formatC("Current = %e [A/cm^2]", static_cast<double>(r.current)));
    l.emplace_back();
    l.emplace_back("DATA TABLE:");
    l.push_back(formatC("%10s; %15s; %15s; %15s;", "Index", "Time [s]", "E [V]", "I [A]"));
    // Points are numbered from 1 whatever range.first is. Without points, only the table header is
    // written.
    if (r.points) {
        const CoulometryCycle& p = *r.points;
        int number = 1;
        for (std::size_t i = r.range.first; i <= r.range.last && i < p.count(); ++i)
            l.push_back(formatC("%10d; %15e; %15e; %15e;", number++, static_cast<double>(p.t[i]),
                                static_cast<double>(p.E[i]), static_cast<double>(p.I[i])));
    }
    l.emplace_back();
    return l;
}

std::optional<Message> writeCoulometryReport(const std::string& path,
                                             const CoulometryReport& report) {
    AtomicFileWriter out(path);
    for (const std::string& line : coulometryReportLines(report)) out.writeLine(line);
    // The message quotes the target path.
    if (!out.commit())
        return Message{"Error.", "The report could not be written to \"" + path + "\"."};
    return std::nullopt;
}

ReportDefault coulometryReportDefault(const std::string& path, const std::string& extension) {
    ReportDefault d;
    std::string_view name = path;
    // Both slash kinds separate directories. The directory keeps its trailing separator.
    const std::size_t cut = path.find_last_of("/\\");
    if (cut != std::string::npos) {
        d.directory = path.substr(0, cut + 1);
        name = std::string_view(path).substr(cut + 1);
    }
    // The name is cut at its last '.', so "run.1.txt" gives "run.1_coulometry" plus the extension.
    // A name with no '.' is kept whole.
    name = name.substr(0, name.rfind('.'));
    d.name =
        name.empty() ? "coulometry" + extension : std::string(name) + "_coulometry" + extension;
    return d;
}

}  // namespace quellon
