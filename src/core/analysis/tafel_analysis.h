// The Tafel window's logic: which columns a family gives, the polarisation
// run of a cycle cut to an E window, the axes of the four graph types, the
// Tafel lines of a fit and the manual construction from two cursor pairs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/tafel_fit.h"
#include "core/common/status.h"
#include "core/data/data_set.h"

namespace quellon {

// Columns read for the analysis (0 = none: its values count as 0).
struct TafelColumns {
    int E = 0, j = 0, experiment = 0, cycle = 0;
};
std::optional<TafelColumns> tafelColumns(int family);

// All rows of the current data set, read once when the window opens.
struct TafelData {
    std::vector<float> E, j;
    std::vector<int> experiment, cycle;
    std::string fileName;     // the window title
    std::string eLabel;       // label of the E column, an axis title
    std::vector<int> cycles;  // distinct cycle numbers in order of appearance
    float initialEmin = 0.0f, initialEmax = 0.0f;
};

struct TafelOpen {
    std::optional<TafelData> data;
    std::optional<Message> refusal;
};
// The checks and reads of opening the window.
TafelOpen openTafel(const DataSet& data);

// Points of the fitting range.
struct TafelRange {
    std::vector<float> E, j, absJ, logJ;
    bool empty() const { return E.empty(); }
};

// log10|j| with a zero current read as 1e-15.
float logAbs(float j);

// The range of one cycle: the polarisation run from its most negative
// cathodic point to its most positive anodic point, cut to [Emin, Emax].
// Refused (message) when Emax <= Emin; empty when there is no usable run.
struct TafelRangeResult {
    TafelRange range;
    std::optional<Message> refusal;
};
TafelRangeResult tafelRange(const TafelData& data, int cycle, float Emin, float Emax);

// Axes of a graph type (1 to 4).
struct TafelAxes {
    bool xIsE = false;     // types 3, 4
    bool logAxis = false;  // |j| on a logarithmic axis: types 1 (X) and 3 (Y)
    std::string xTitle, yTitle;
};
std::optional<TafelAxes> tafelAxes(int graphType, const std::string& eLabel);

// X and Y values of points (E, j) on a graph type.
void tafelPoints(int graphType, const std::vector<float>& E, const std::vector<float>& j,
                 std::vector<double>& x, std::vector<double>& y);

// The fixed range of an axis from its autoscaled range.
std::pair<double, double> tafelAxisRange(double low, double high, bool logarithmic);

// A straight segment in graph coordinates.
struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct AxisRanges {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The anodic and cathodic Tafel lines through the fitted Ekor, Jkor (base
// units) drawn up to the high end of the current axis, clipped to the E axis.
std::pair<Segment, Segment> tafelLines(int graphType, const TafelResult& r, const AxisRanges& axes);

// One manual line through two cursor positions.
struct ManualLine {
    double slope = 0.0, intercept = 0.0;  // slope 0: no line
    Segment segment;
    bool valid = false;  // false: the cursors give no line on this graph type
};
ManualLine manualLine(int graphType, double x1, double y1, double x2, double y2,
                      const AxisRanges& axes);

// Intersection of the anodic line (through cursor 1 at (x1, y1)) and the
// cathodic line (through cursor 3 at (x3, y3)): Ekor, Jkor, Ba, Bc, Rpol in
// base units; nothing when the lines do not cross.
std::optional<TafelResult> manualIntersection(int graphType, const ManualLine& anodic, double x1,
                                              double y1, const ManualLine& cathodic, double x3,
                                              double y3);

// Corrosion rate in g/(m2*year) from the electrochemical equivalent k [g/C]
// and the corrosion current density [A/cm2]; k from M/(nF).
constexpr double kFaraday = 96486.0;
inline double equivalentFromMolarMass(double M, int n) { return M / (n * kFaraday); }
inline double corrosionRate(double k, double Jkor) { return 3.1536e11 * (k * Jkor); }

}  // namespace quellon
