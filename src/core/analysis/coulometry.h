// Coulometric stripping: the transition time where the potential steps when
// the coating is used up, found from three cursors on E(t); the charge up to
// it, and the mass, thickness and mass per area of the coating.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/tafel_analysis.h"
#include "core/common/report_default.h"
#include "core/common/status.h"
#include "core/data/data_set.h"

namespace quellon {

// Faraday constant of the M/(nF) conversion.
constexpr double kCoulometryFaraday = 96485.33;

// The built-in material.
struct CoulometryMaterial {
    const char* name;
    float density;  // g/cm3
    float k;        // g/C
};
constexpr CoulometryMaterial kZinc{"Zinc", 7.134f, 0.0003388f};
// Zinc's molar mass and valence, the M/(nF) fields' initial values.
constexpr float kZincMolarMass = 65.38f;
constexpr float kZincValence = 2.0f;

// Columns of a family (0 = none: its values count as 0).
struct CoulometryColumns {
    int time = 0, E = 0, I = 0, experiment = 0, cycle = 0;
};
std::optional<CoulometryColumns> coulometryColumns(int family);

// All rows of the data set, read once on opening.
struct CoulometryData {
    std::vector<float> t, E, I;  // t in s (elapsed seconds for date-and-time columns)
    std::vector<int> cycle;
    std::vector<int> cycles;  // distinct numbers in order of first appearance
    std::string path;
    std::string tLabel, eLabel;
    HeadData head;
};
struct CoulometryOpen {
    std::optional<CoulometryData> data;
    std::optional<Message> refusal;
};
CoulometryOpen openCoulometry(const DataSet& data);

// The points of a cycle: the first consecutive run of rows carrying it.
struct CoulometryCycle {
    std::vector<float> t, E, I;
    std::size_t count() const { return t.size(); }
};
CoulometryCycle coulometryCycle(const CoulometryData& data, int cycle);

// An edited begin time kept within [first t, end time]; an edited end time
// within [begin time, last t].
float clampBeginTime(const CoulometryCycle& c, float begin, float end);
float clampEndTime(const CoulometryCycle& c, float begin, float end);

// Indices of the time range: first = the last i with t_i <= begin <= t_(i+1),
// last = i + 1 for the last i with t_i <= end <= t_(i+1); an index that no
// pair gives keeps its previous value.
struct TimeRange {
    std::size_t first = 0, last = 0;
};
TimeRange timeRangeIndices(const CoulometryCycle& c, float begin, float end, TimeRange previous);

// The default view of the drawn points: each axis widened by a tenth of its
// span on both sides and rounded outwards to two significant digits.
AxisRanges coulometryDefaultView(const CoulometryCycle& c, TimeRange range);

// Cursor positions (t, E).
struct CoulometryCursors {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// The transition: line 1 through cursors 1 and 2, the perpendicular through
// cursor 3, the middle line half-way between line 1 and cursor 3, and the
// first point where the curve crosses the middle line strictly.
struct Transition {
    bool lines = false;  // false: cursors 1 and 2 at the same X, no lines, no transition
    Segment line1, middle, perpendicular;
    double slope = 0.0, middleIntercept = 0.0;
    float tStar = 0.0f, iStar = 0.0f;  // t* = 0: not found
};
Transition coulometryTransition(const CoulometryCycle& c, const CoulometryCursors& k,
                                const AxisRanges& axes);

// Inputs of the evaluation as the window's controls hold them.
struct CoulometryInputs {
    float tStar = 0.0f, iStar = 0.0f;
    TimeRange range;
    float exposedArea = 0.0f;  // of the head data: scales the charge
    float area = 0.0f;         // of the control: thickness and coating
    float density = 0.0f;
    bool useK = true;
    float k = 0.0f;
    bool useMn = false;
    float M = 0.0f, n = 0.0f;
};
struct CoulometryResults {
    float Q = 0.0f, mass = 0.0f, thicknessMm = 0.0f, coating = 0.0f;
    std::string annThick, annCoating, annCurrent;  // annotation lines
};
// All in single precision; a quantity that would divide by zero, or that is
// not finite (a point without a number), is 0.
CoulometryResults coulometryResults(const CoulometryCycle& c, const CoulometryInputs& in);

// value * 10^-exponent with an exponent that is a multiple of 3:
// 0.00123 -> "1.230000e-03", 0.5 -> "500.000000e-03"; empty text for values
// beyond 1e300 or not finite.
std::string Format_engineering(double value, int digits);

// Everything the text report shows.
struct CoulometryReport {
    std::string sample, environment, electrode, date, id, notes;
    int mode = 1;
    int cycle = 0;
    double begin = 0.0, end = 0.0;
    std::string material;
    float area = 0.0f, density = 0.0f;
    bool kActive = true;
    float k = 0.0f;
    bool mnActive = false;
    float M = 0.0f, n = 0.0f;
    CoulometryResults results;
    float current = 0.0f;
    const CoulometryCycle* points = nullptr;
    TimeRange range;
};
std::vector<std::string> coulometryReportLines(const CoulometryReport& report);
// Written whole or not at all; the message when it could not be written.
std::optional<Message> writeCoulometryReport(const std::string& path,
                                             const CoulometryReport& report);

// Proposed report file: the data file's directory and its name cut at the
// last "." followed by "_coulometry" + extension ("coulometry" + extension
// when there is no name).
ReportDefault coulometryReportDefault(const std::string& path, const std::string& extension);

}  // namespace quellon
