// The mean value of an expression X of three columns A, B, C of a data set,
// sampled at regular times: the columns a family offers, the X choices, the
// sampling walk and the statistics (mean, standard deviation with k - 1 in
// the denominator, minimum, maximum).
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_set.h"

namespace quellon {

// The placeholder of an X name that was not given.
constexpr std::string_view kXNamePlaceholder = "Name [unit]";

// Table columns offered for A, B and C (in order), and the time column the
// samples are taken by (0: the family has none; its lists are empty).
std::vector<int> meanValueColumns(const DataSet& data);
int meanValueTimeColumn(int family);

// The X choices of the window: "A" 1 ... "B/C" 13, "X equation" 100.
constexpr int X_CHOICE_EQUATION = 100;
struct XChoice {
    int value;
    std::string_view label;
};
std::span<const XChoice> xChoices();
bool isXChoice(int value);
// The label of a choice ("A+B"); empty for an unknown value.
std::string_view xChoiceLabel(int value);
// A choice given as its value ("4") or its label ("A+B").
std::optional<int> xChoiceFromText(std::string_view text);

// The only Y choice: X - Xmean.
constexpr int Y_CHOICE_DEVIATION = 1;
constexpr std::string_view kYChoiceLabel = "X-Xmean";

struct MeanValueSettings {
    double firstPoint = 0.0;  // time of the first sample, s
    double pointsTime = 0.0;  // time between samples, s
    int pointsNumber = 1;     // samples wanted
    int xChoice = 1;
    int yChoice = Y_CHOICE_DEVIATION;
    std::string equation;  // used for X_CHOICE_EQUATION
};

// The expression evaluated: the choice's label, or the equation for 100.
std::string meanValueExpression(const MeanValueSettings& s);

// Rows (from 0) taken as samples: walking the rows in order, a row is sample
// k when firstPoint + k * pointsTime <= t(row); at most pointsNumber rows.
std::vector<std::size_t> sampleRows(std::span<const float> t, double firstPoint, double pointsTime,
                                    int pointsNumber);

struct MeanValueResult {
    // One entry per sample: the values of A, B, C, X and column 5 (X - Xmean).
    std::vector<double> a, b, c, x, y;
    double mean = 0.0, stdDev = 0.0, min = 0.0, max = 0.0;
    // A message of the evaluation; the samples are then empty and the
    // statistics 0.
    std::optional<Message> error;
    int samples() const { return static_cast<int>(x.size()); }
};

// Samples the columns (one value per row, all of the same length), evaluates
// X for each sample and computes the statistics. No sample: no message, the
// statistics stay 0.
MeanValueResult computeMeanValue(std::span<const float> t, std::span<const float> a,
                                 std::span<const float> b, std::span<const float> c,
                                 const MeanValueSettings& settings);

struct Statistics {
    double mean = 0.0, stdDev = 0.0, min = 0.0, max = 0.0;
};
// Mean, standard deviation with n - 1 (`sample`) or n in the denominator,
// minimum and maximum; all 0 for no value, deviation 0 for one value. The
// results of finite values are finite (computed scaled when the plain sums
// overflow).
Statistics describe(std::span<const double> values, bool sample);

// The columns of one data set as the window reads them: through their
// quantity codes, each read once and kept.
class MeanValueSource {
  public:
    explicit MeanValueSource(const DataSet& data);
    const DataSet& data() const { return data_; }
    const std::vector<int>& offered() const { return offered_; }
    bool offers(int column) const;
    // The label of a table column.
    std::string label(int column) const;
    // The values of a column (the time column too), one per row.
    const std::vector<float>& column(int column);
    const std::vector<float>& time();

    MeanValueResult compute(int columnA, int columnB, int columnC,
                            const MeanValueSettings& settings);

  private:
    const DataSet& data_;
    std::vector<int> offered_;
    std::map<int, std::vector<float>> columns_;
};

}  // namespace quellon
