/*
 * Samples rows of a data set at time points, evaluates the X choice or X equation on three chosen
 * columns for each sample, and reports mean, sample standard deviation, minimum, maximum and a Y
 * series. MeanValueSource limits the columns to those the family offers, caches each column's
 * values by number, and hands the time column and the three columns to computeMeanValue. That
 * walks the time column with walkSamples and evaluates the expression through XProgram, while
 * describe keeps its results finite when sums or squares overflow.
 */
#include "core/stats/mean_value.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/common/number.h"
#include "core/data/family.h"
#include "core/quantities/quantities.h"
#include "core/stats/x_equation.h"

namespace quellon {

namespace {

// The labels are both the texts matched by xChoiceFromText and the expressions handed to XProgram.
constexpr std::array<XChoice, 14> kXChoices{{
    {1, "A"},
    {2, "B"},
    {3, "C"},
    {4, "A+B"},
    {5, "A+B+C"},
    {6, "A-B"},
    {7, "B-A"},
    {8, "A-B-C"},
    {9, "A*B"},
    {10, "A*B*C"},
    {11, "A/B"},
    {12, "B/A"},
    {13, "B/C"},
    {X_CHOICE_EQUATION, "X equation"},
}};

// First and last offered column of a family (0, 0: none).
std::pair<int, int> offeredRange(int family) {
    // Families without an entry offer no columns.
    switch (family) {
        case FILE_VANTORCORR:
            return {2, 12};
        case FILE_POL99:
            return {2, 5};
        case FILE_VANTOR0961:
            return {3, 23};
        case FILE_DUNMAR:
            return {3, 24};
        default:
            return {0, 0};
    }
}

// NaN becomes 0 and infinities become plus or minus DBL_MAX.
double clampFinite(double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -DBL_MAX, DBL_MAX);
}

}  // namespace

std::vector<int> meanValueColumns(const DataSet& data) {
    const auto [first, last] = offeredRange(data.family);
    std::vector<int> out;
    // first > 0 stops the loop for families with no range, and the table's column count caps the
    // last column.
    for (int c = first; first > 0 && c <= std::min(last, data.table.columnCount()); ++c)
        out.push_back(c);
    return out;
}

int meanValueTimeColumn(int family) {
    switch (family) {
        case FILE_VANTORCORR:
        case FILE_POL99:
            return 2;
        case FILE_VANTOR0961:
        case FILE_DUNMAR:
            return 3;
        default:
            return 0;
    }
}

std::span<const XChoice> xChoices() { return kXChoices; }

bool isXChoice(int value) { return !xChoiceLabel(value).empty(); }

std::string_view xChoiceLabel(int value) {
    for (const XChoice& c : kXChoices)
        if (c.value == value) return c.label;
    return {};
}

std::optional<int> xChoiceFromText(std::string_view text) {
    for (const XChoice& c : kXChoices)
        if (c.label == text) return c.value;
    // After the label search only one to three decimal digits are parsed, so "13" gives 13 while
    // "-1" or "1000" give nothing.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    const int v = parseIntPrefix(text);
    if (isXChoice(v)) return v;
    return std::nullopt;
}

std::string meanValueExpression(const MeanValueSettings& s) {
    if (s.xChoice == X_CHOICE_EQUATION) return s.equation;
    return std::string(xChoiceLabel(s.xChoice));
}

namespace {

// The sampling walk: `take(row)` for each row taken, in order.
template <typename Take>
void walkSamples(std::span<const float> t, double firstPoint, double pointsTime, int pointsNumber,
                 Take take) {
    // A zero or negative count takes no row.
    if (pointsNumber <= 0) return;
    const std::size_t wanted = static_cast<std::size_t>(pointsNumber);
    std::size_t k = 0;
    double next = firstPoint;
    for (std::size_t i = 0; i < t.size() && k < wanted; ++i) {
        // A row is taken once its time reaches the next target, and targets grow as firstPoint + k
        // * pointsTime. Example: times 0..5, firstPoint 0.5, pointsTime 2, three points take rows
        // 1, 3 and 5. One row serves one target, so a gap spanning several targets moves the later
        // ones to the following rows.
        if (next <= static_cast<double>(t[i])) {
            take(i);
            ++k;
            next = firstPoint + static_cast<double>(k) * pointsTime;
        }
    }
}

}  // namespace

std::vector<std::size_t> sampleRows(std::span<const float> t, double firstPoint, double pointsTime,
                                    int pointsNumber) {
    std::vector<std::size_t> rows;
    walkSamples(t, firstPoint, pointsTime, pointsNumber, [&](std::size_t i) { rows.push_back(i); });
    return rows;
}

Statistics describe(std::span<const double> values, bool sample) {
    Statistics s;
    const std::size_t n = values.size();
    // An empty input leaves every field at its default.
    if (n == 0) return s;
    const double count = static_cast<double>(n);
    double sum = 0.0, lo = values[0], hi = values[0];
    for (double v : values) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    double mean = sum / count;
    // Summing v / count avoids the overflowed total, at the cost of rounding each share.
    if (!std::isfinite(mean)) {  // the sum overflowed: add the shares instead
        mean = 0.0;
        for (double v : values) mean += v / count;
    }
    s.mean = mean;
    s.min = lo;
    s.max = hi;
    // A single value has no sample deviation, so stdDev keeps its default.
    if (n == 1 && sample) return s;
    const double denominator = sample ? count - 1.0 : count;
    double squares = 0.0;
    for (double v : values) squares += (v - mean) * (v - mean);
    if (std::isfinite(squares)) {
        s.stdDev = std::sqrt(std::max(0.0, squares) / denominator);
    } else {
        // Halves keep the differences finite; the largest one scales the squares.
        double scale = 0.0;
        // Since v - mean equals 2 * (v/2 - mean/2), dividing by the largest half difference and
        // multiplying back by 2 * scale gives the same deviation without squaring huge numbers.
        for (double v : values) scale = std::max(scale, std::fabs(v / 2.0 - mean / 2.0));
        double scaled = 0.0;
        if (scale > 0.0)
            for (double v : values) {
                const double h = (v / 2.0 - mean / 2.0) / scale;
                scaled += h * h;
            }
        s.stdDev = clampFinite(2.0 * scale * std::sqrt(scaled / denominator));
    }
    return s;
}

MeanValueResult computeMeanValue(std::span<const float> t, std::span<const float> a,
                                 std::span<const float> b, std::span<const float> c,
                                 const MeanValueSettings& settings) {
    MeanValueResult r;
    if (!isXChoice(settings.xChoice)) {
        r.error = kXFormatError;
        return r;
    }
    // Columns of unequal length are cut to the shortest.
    const std::size_t n = std::min({t.size(), a.size(), b.size(), c.size()});
    if (settings.pointsNumber > 0) {
        // Reserves at most one slot per row, however large pointsNumber is.
        const std::size_t room = std::min(n, static_cast<std::size_t>(settings.pointsNumber));
        r.a.reserve(room);
        r.b.reserve(room);
        r.c.reserve(room);
    }
    walkSamples(t.first(n), settings.firstPoint, settings.pointsTime, settings.pointsNumber,
                [&](std::size_t i) {
                    r.a.push_back(a[i]);
                    r.b.push_back(b[i]);
                    r.c.push_back(c[i]);
                });
    const std::size_t k = r.a.size();
    // When no row is sampled the result has empty vectors and no error.
    if (k == 0) return r;
    r.x.resize(k);
    const XProgram program(meanValueExpression(settings));
    std::optional<Message> error = program.evaluateAll(r.a, r.b, r.c, r.x);
    if (!error) {
        const auto bad =
            std::find_if(r.x.begin(), r.x.end(), [](double v) { return !std::isfinite(v); });
        if (bad != r.x.end())
            error = Message{"Error!", formatC("X of sample %d is not a finite number.",
                                              static_cast<int>(bad - r.x.begin()) + 1)};
    }
    if (error) {
        // On any error a fresh result carries only the message, dropping the sampled columns.
        MeanValueResult failed;
        failed.error = std::move(error);
        return failed;
    }
    const Statistics s = describe(r.x, true);
    r.mean = s.mean;
    r.stdDev = s.stdDev;
    r.min = s.min;
    r.max = s.max;
    r.y.reserve(k);
    const bool deviation = settings.yChoice == Y_CHOICE_DEVIATION;
    // With the deviation choice Y is each X minus the mean; otherwise Y is all zeros.
    for (double v : r.x) r.y.push_back(deviation ? clampFinite(v - r.mean) : 0.0);
    return r;
}

// ---------------------------------------------------------------- source

MeanValueSource::MeanValueSource(const DataSet& data)
    : data_(data), offered_(meanValueColumns(data)) {}

bool MeanValueSource::offers(int column) const {
    return std::find(offered_.begin(), offered_.end(), column) != offered_.end();
}

std::string MeanValueSource::label(int column) const {
    if (column < 1 || column > data_.table.columnCount()) return {};
    return data_.table.label(column);
}

const std::vector<float>& MeanValueSource::column(int column) {
    // Each column is read and converted once through its family code; later calls return the
    // cached vector.
    auto it = columns_.find(column);
    if (it == columns_.end())
        it = columns_
                 .emplace(column, Get_quantity_values(data_, Get_column_code(data_.family, column)))
                 .first;
    return it->second;
}

const std::vector<float>& MeanValueSource::time() {
    return column(meanValueTimeColumn(data_.family));
}

MeanValueResult MeanValueSource::compute(int columnA, int columnB, int columnC,
                                         const MeanValueSettings& settings) {
    // A column the family does not offer gives an empty result without an error.
    if (!offers(columnA) || !offers(columnB) || !offers(columnC)) return {};
    const std::vector<float>& t = time();
    return computeMeanValue(t, column(columnA), column(columnB), column(columnC), settings);
}

}  // namespace quellon
