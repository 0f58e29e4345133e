/*
 * Reads polarisation curves and performs Tafel analysis on them. openTafel checks a data set and
 * copies its potential, current, experiment and cycle columns into TafelData. tafelRange then
 * takes one cycle's polarisation run, cuts it to an E window and gives E, j, |j| and log|j| for
 * each kept point. tafelAxes, tafelPoints and tafelAxisRange place those points in one of four
 * graph types: 1 and 2 put the current on X and E on Y, while 3 and 4 swap them, with |j| for 1
 * and 3 and log|j| for 2 and 4. tafelLines draws a result's anodic and cathodic lines inside the
 * axes, and manualLine with manualIntersection build a result from two cursor-placed lines.
 */
#include "core/analysis/tafel_analysis.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/data/family.h"

namespace quellon {

std::optional<TafelColumns> tafelColumns(int family) {
    // Columns are 1-based, and a 0 entry means the family has no such column, so openTafel leaves
    // it as all zeros.
    switch (family) {
        case FILE_VANTORCORR:
            return TafelColumns{4, 3, 0, 12};
        case FILE_POL99:
            return TafelColumns{4, 3, 0, 5};
        case FILE_DUNMAR:
            return TafelColumns{8, 10, 5, 6};
        default:
            return std::nullopt;
    }
}

TafelOpen openTafel(const DataSet& set) {
    TafelOpen out;
    const DataTable& t = set.table;
    if (t.rowCount() == 0) {
        out.refusal = Message{"Error.", "No data in file."};
        return out;
    }
    const std::optional<TafelColumns> cols = tafelColumns(set.family);
    // Because columns are 1-based, the column count must reach the highest column number used.
    if (!cols || t.columnCount() < std::max({cols->E, cols->j, cols->experiment, cols->cycle})) {
        out.refusal = Message{"Error.", "Bad file type"};
        return out;
    }
    TafelData d;
    const std::size_t n = static_cast<std::size_t>(t.rowCount());
    d.E = t.columnAsFloats(cols->E);
    d.j = t.columnAsFloats(cols->j);
    d.experiment.assign(n, 0);
    d.cycle.assign(n, 0);
    // Rows are read 1-based into 0-based vectors.
    for (int r = 1; r <= t.rowCount(); ++r) {
        if (cols->experiment) d.experiment[r - 1] = t.intAt(r, cols->experiment);
        if (cols->cycle) d.cycle[r - 1] = t.intAt(r, cols->cycle);
    }
    // Every row must carry the first row's experiment number, or the whole set is refused.
    if (std::any_of(d.experiment.begin(), d.experiment.end(),
                    [&](int e) { return e != d.experiment[0]; })) {
        out.refusal = Message{"Error.", "The results don`t come from a single experiment."};
        return out;
    }
    // Cycle numbers are listed once each, in order of first appearance.
    for (int c : d.cycle)
        if (std::find(d.cycles.begin(), d.cycles.end(), c) == d.cycles.end()) d.cycles.push_back(c);
    // The table is known to have rows here, so the E column is not empty when dereferenced.
    const auto [lo, hi] = std::minmax_element(d.E.begin(), d.E.end());
    d.initialEmin = Round_down_digits(*lo, 0);
    d.initialEmax = Round_up_digits(*hi, 0);
    d.fileName = std::string(fileNameOf(set.path));
    d.eLabel = t.label(cols->E);
    out.data = std::move(d);
    return out;
}

float logAbs(float j) {
    // A zero current is replaced with 1e-15, giving log -15 instead of minus infinity.
    return static_cast<float>(std::log10(std::fabs(j == 0.0f ? 1.0e-15f : j)));
}

TafelRangeResult tafelRange(const TafelData& d, int cycle, float Emin, float Emax) {
    TafelRangeResult out;
    if (Emax <= Emin) {
        out.refusal =
            Message{"Error.", "The \"Maximum E value\" must be greater than \"Minimal E value\""};
        return out;
    }
    // The polarisation run: restarted by a new cathodic minimum, extended by
    // a new anodic maximum, within the first block of rows of the cycle.
    long start = -1, end = -1;
    float lo = 0.0f, hi = 0.0f;
    const std::size_t n = d.E.size();
    // Rows of other cycles are skipped until the cycle's first block begins; the first foreign row
    // after that ends the scan, so later blocks of the same cycle are ignored.
    for (std::size_t i = 0; i < n; ++i) {
        if (d.cycle[i] != cycle) {
            if (start >= 0) break;
            continue;
        }
        const float E = d.E[i], j = d.j[i];
        // A negative-current point below the lowest E so far restarts the run there, and a
        // positive-current point above the highest E extends its end. Example: E -0.5, -0.6, -0.4
        // with j < 0, then -0.2 and -0.3 with j > 0, gives a run from the -0.6 row to the -0.2
        // row.
        if (start < 0 || (E < lo && j < 0.0f)) {
            start = end = static_cast<long>(i);
            lo = hi = E;
        } else if (E > hi && j > 0.0f) {
            end = static_cast<long>(i);
            hi = E;
        }
    }
    // If the run does not go from non-positive to non-negative current across at least two rows,
    // an empty range is returned without a refusal.
    if (start < 0 || d.j[static_cast<std::size_t>(end)] < 0.0f ||
        d.j[static_cast<std::size_t>(start)] > 0.0f || end <= start)
        return out;

    // Cut to the E window.
    long first = -1;
    for (long i = start; i <= end; ++i)
        if (d.E[static_cast<std::size_t>(i)] >= Emin) {
            first = i;
            break;
        }
    if (first < 0) return out;
    long last = end;
    // The cut stays contiguous, so rows that come back inside the window after the first row above
    // Emax are dropped.
    for (long i = first + 1; i <= end; ++i)
        if (d.E[static_cast<std::size_t>(i)] > Emax) {
            last = i - 1;
            break;
        }
    TafelRange& r = out.range;
    for (long i = first; i <= last; ++i) {
        const float E = d.E[static_cast<std::size_t>(i)], j = d.j[static_cast<std::size_t>(i)];
        r.E.push_back(E);
        r.j.push_back(j);
        r.absJ.push_back(std::fabs(j));
        r.logJ.push_back(logAbs(j));
    }
    return out;
}

std::optional<TafelAxes> tafelAxes(int graphType, const std::string& eLabel) {
    const std::string absJ = "| j |", logJ = "log( | j | )";
    // Types 1 and 2 name the current axis first and E second, which matches tafelPoints putting
    // the current on X for those types.
    switch (graphType) {
        case 1:
            return TafelAxes{false, true, absJ, eLabel};
        case 2:
            return TafelAxes{false, false, logJ, eLabel};
        case 3:
            return TafelAxes{true, true, eLabel, absJ};
        case 4:
            return TafelAxes{true, false, eLabel, logJ};
        default:
            return std::nullopt;
    }
}

void tafelPoints(int graphType, const std::vector<float>& E, const std::vector<float>& j,
                 std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (std::size_t i = 0; i < E.size(); ++i) {
        const double current = (graphType == 1 || graphType == 3) ? std::fabs(j[i]) : logAbs(j[i]);
        x.push_back(graphType <= 2 ? current : static_cast<double>(E[i]));
        y.push_back(graphType <= 2 ? static_cast<double>(E[i]) : current);
    }
}

std::pair<double, double> tafelAxisRange(double low, double high, bool logarithmic) {
    // With logarithmic axes the margin is a factor of 2 on each side; linear axes get 10% of the
    // span, so 0 to 1 becomes -0.1 to 1.1 before rounding outward at one digit.
    if (low > high) std::swap(low, high);
    if (logarithmic) {
        low /= 2.0;
        high *= 2.0;
    } else {
        const double span = high - low;
        low -= 0.1 * span;
        high += 0.1 * span;
    }
    return {Round_down_digits(static_cast<float>(low), 1),
            Round_up_digits(static_cast<float>(high), 1)};
}

namespace {

// A point of a Tafel line at L = log10|j| in graph coordinates.
void place(int graphType, double L, double E, double& x, double& y) {
    // This inverts tafelPoints for lines: on the |j| axes the coordinate is 10^L, and on the log
    // axes it is L itself.
    const double current = (graphType == 1 || graphType == 3) ? std::pow(10.0, L) : L;
    x = graphType <= 2 ? current : E;
    y = graphType <= 2 ? E : current;
}

}  // namespace

std::pair<Segment, Segment> tafelLines(int graphType, const TafelResult& r,
                                       const AxisRanges& axes) {
    const bool logAxis = graphType == 1 || graphType == 3;
    const double L0 = std::log10(r.Jkor);
    // On |j| axes the line starts at Jkor/2; on log axes it starts 5% of |L0| below L0. For Jkor =
    // 1e-6, this gives -6.30 and -6.3 respectively. log10 needs Jkor > 0.
    const double Ls = logAxis ? std::log10(r.Jkor / 2.0) : L0 - std::fabs(L0 / 20.0);
    const double currentHigh = graphType <= 2 ? axes.xmax : axes.ymax;
    // The lines run to the top of the current axis, which on |j| axes must be positive for log10.
    const double Le = logAxis ? std::log10(currentHigh) : currentHigh;
    const double Elow = graphType <= 2 ? axes.ymin : axes.xmin;
    const double Ehigh = graphType <= 2 ? axes.ymax : axes.xmax;

    // Anodic: E = Ekor + Ba (L - L0), clipped low at its start and high at its end.
    double as = Ls, ae = Le;
    // The anodic line rises with L: a start below the E axis moves to where the line meets Elow,
    // and an end above it moves to where it meets Ehigh.
    if (r.Ekor + r.Ba * (as - L0) < Elow) as = L0 + (Elow - r.Ekor) / r.Ba;
    if (r.Ekor + r.Ba * (ae - L0) > Ehigh) ae = L0 + (Ehigh - r.Ekor) / r.Ba;
    // Cathodic: E = Ekor - Bc (L - L0), the other way round.
    double cs = Ls, ce = Le;
    // The cathodic line falls with L, so its start is clipped at Ehigh and its end at Elow.
    if (r.Ekor - r.Bc * (cs - L0) > Ehigh) cs = L0 - (Ehigh - r.Ekor) / r.Bc;
    if (r.Ekor - r.Bc * (ce - L0) < Elow) ce = L0 - (Elow - r.Ekor) / r.Bc;

    Segment anodic, cathodic;
    place(graphType, as, r.Ekor + r.Ba * (as - L0), anodic.x1, anodic.y1);
    place(graphType, ae, r.Ekor + r.Ba * (ae - L0), anodic.x2, anodic.y2);
    place(graphType, cs, r.Ekor - r.Bc * (cs - L0), cathodic.x1, cathodic.y1);
    place(graphType, ce, r.Ekor - r.Bc * (ce - L0), cathodic.x2, cathodic.y2);
    return {anodic, cathodic};
}

ManualLine manualLine(int graphType, double x1, double y1, double x2, double y2,
                      const AxisRanges& axes) {
    ManualLine line;
    // A vertical cursor pair has no slope or intercept in any graph type, so the segment simply
    // joins the two cursors.
    if (x1 == x2) {  // vertical: no slope, the segment between the cursors
        line.segment = {x1, y1, x2, y2};
        line.valid = true;
        return line;
    }
    // Y of the line at X, and the X where it reaches a limit of Y.
    std::function<double(double)> yAt;
    std::function<double(double)> xAtLimit;
    switch (graphType) {
        case 1: {
            // On type 1 the X axis is |j| on a log scale, so a zero cursor or axis bound would
            // take log10 of 0. The slope b is volts per decade, and the intercept is E at |j| = 1.
            if (x1 == 0 || x2 == 0 || axes.xmin == 0 || axes.xmax == 0) return line;
            const double b = (y1 - y2) / (std::log10(std::fabs(x1)) - std::log10(std::fabs(x2)));
            line.slope = b;
            line.intercept = y1 - b * std::log10(std::fabs(x1));
            yAt = [=](double X) {
                return y1 + b * (std::log10(std::fabs(X)) - std::log10(std::fabs(x1)));
            };
            if (b != 0)
                xAtLimit = [=](double Y) {
                    return std::pow(10.0, (Y - y1) / b + std::log10(std::fabs(x1)));
                };
            break;
        }
        case 3: {
            // On type 3 the slope s is decades per volt, taken from log10 of the two Y cursors,
            // which must not be 0.
            if (y1 == 0 || y2 == 0) return line;
            const double s = (std::log10(std::fabs(y1)) - std::log10(std::fabs(y2))) / (x1 - x2);
            line.slope = s;
            line.intercept = std::log10(std::fabs(y1)) - x1 * s;
            yAt = [=](double X) {
                return std::pow(10.0, std::log10(std::fabs(y1)) + (X - x1) * s);
            };
            if (s != 0)
                xAtLimit = [=](double Y) {
                    return x1 + (std::log10(std::fabs(Y)) - std::log10(std::fabs(y1))) / s;
                };
            break;
        }
        case 2:
        case 4: {
            // Types 2 and 4 already plot log|j|, so the line is straight in graph coordinates.
            const double s = (y1 - y2) / (x1 - x2);
            const double a = y1 - x1 * s;
            line.slope = s;
            line.intercept = a;
            yAt = [=](double X) { return a + s * X; };
            if (s != 0) xAtLimit = [=](double Y) { return (Y - a) / s; };
            break;
        }
        default:
            return line;
    }
    auto end = [&](double X, double& outX, double& outY) {
        double Y = yAt(X);
        // An end outside the Y range is pulled back to the limit along the line; a flat line has
        // no xAtLimit and keeps its ends.
        if (xAtLimit && (Y < axes.ymin || Y > axes.ymax)) {
            Y = Y < axes.ymin ? axes.ymin : axes.ymax;
            X = xAtLimit(Y);
        }
        outX = X;
        outY = Y;
    };
    end(axes.xmin, line.segment.x1, line.segment.y1);
    end(axes.xmax, line.segment.x2, line.segment.y2);
    line.valid = true;
    return line;
}

std::optional<TafelResult> manualIntersection(int graphType, const ManualLine& an, double x1,
                                              double y1, const ManualLine& ca, double x3,
                                              double y3) {
    // Zero slopes or parallel lines have no single crossing.
    if (an.slope == 0.0 || ca.slope == 0.0 || an.slope == ca.slope) return std::nullopt;
    TafelResult r;
    r.analysisType = TAFEL_MANUAL;
    r.graphType = graphType;
    const double s1 = an.slope, s2 = ca.slope, a1 = an.intercept, a2 = ca.intercept;
    switch (graphType) {
        case 1: {
            if (x1 == 0 || x3 == 0) return std::nullopt;
            // Sets y1 + s1 (L - log|x1|) equal to y3 + s2 (L - log|x3|) and solves for L = log10
            // Jkor; Ekor then comes from the anodic line.
            const double L =
                ((y3 - y1) + s1 * std::log10(std::fabs(x1)) - s2 * std::log10(std::fabs(x3))) /
                (s1 - s2);
            r.Jkor = std::pow(10.0, L);
            if (r.Jkor == 0.0) return std::nullopt;
            r.Ekor = y1 + s1 * (std::log10(std::fabs(r.Jkor)) - std::log10(std::fabs(x1)));
            r.Ba = std::fabs(s1);
            r.Bc = std::fabs(s2);
            break;
        }
        case 2: {
            // Example: anodic E = 0.5 + 0.12 L and cathodic E = -0.82 - 0.1 L meet at L = 1.32 /
            // -0.22 = -6, giving Ekor = -0.22 V, Jkor = 1e-6, Ba = 0.12 and Bc = 0.1.
            const double L = (a1 - a2) / (s2 - s1);
            r.Ekor = a2 + s2 * L;
            r.Jkor = std::pow(10.0, L);
            r.Ba = std::fabs(s1);
            r.Bc = std::fabs(s2);
            break;
        }
        case 3: {
            if (y1 == 0 || y3 == 0) return std::nullopt;
            // This solves log|y1| + s1 (E - x1) = log|y3| + s2 (E - x3) for E. Because the slopes
            // are decades per volt, Ba and Bc are their reciprocals.
            r.Ekor = (x1 * s1 + (std::log10(std::fabs(y3)) - std::log10(std::fabs(y1))) - x3 * s2) /
                     (s1 - s2);
            r.Jkor = std::pow(10.0, (r.Ekor - x1) * s1 + std::log10(std::fabs(y1)));
            r.Ba = 1.0 / std::fabs(s1);
            r.Bc = 1.0 / std::fabs(s2);
            break;
        }
        case 4: {
            r.Ekor = (a1 - a2) / (s2 - s1);
            r.Jkor = std::pow(10.0, a2 + s2 * r.Ekor);
            r.Ba = 1.0 / std::fabs(s1);
            r.Bc = 1.0 / std::fabs(s2);
            break;
        }
        default:
            return std::nullopt;
    }
    // The Stern-Geary relation Rpol = Ba*Bc / (2.303 (Ba + Bc) Jkor), taken as an absolute value.
    r.Rpol = std::fabs(r.Ba * r.Bc / ((r.Ba + r.Bc) * r.Jkor * 2.303));
    return r;
}

}  // namespace quellon
