// The summary report: up to 16 saved mean value reports, the X values of
// each, the statistics of their means (standard deviation with N in the
// denominator), and the "_sum_rep.txt" text report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/stats/mean_value.h"

namespace quellon {

// What a mean value report gives back.
struct MeanValueReportData {
    int declaredCount = 0;  // its "Number of points :"
    std::string xName = "X";
    double mean = 0.0, stdDev = 0.0, min = 0.0, max = 0.0;
    std::vector<double> values;  // X of every data row, in single precision
};

struct ReportRead {
    std::optional<MeanValueReportData> data;
    std::optional<Message> message;  // "No data in file %s." and the like
};

// Reads a report's bytes: after the line with "Number of points :", the line
// starting "X = " names X (N, "X" when none), the lines "mean N :",
// "Std dev. N :", "min N :" and "max N :" give the statistics (the number
// right after the matched text; the first such line counts), and every line
// that reads as "%d :%f :%f :%f :%f :%f" is a data row whose fifth field is
// X. All rows are kept, whatever "Number of points" says; a row whose X is
// not a finite single-precision number is not a data row. Without a data
// row: "No data in file %s." (title "Error.").
ReportRead parseMeanValueReport(std::string_view bytes, const std::string& path);
// The same from a file (regular files up to kMaxReportBytes).
ReportRead readMeanValueReport(const std::string& path);
constexpr std::size_t kMaxReportBytes = std::size_t{256} << 20;

constexpr int kSummarySlots = 16;
constexpr std::uint32_t kBarRed = 0xFF0000;

struct SummaryEntry {
    int column = 0;  // table column and bar position, from 1; 0: a free slot
    int count = 0;   // X values read
    std::string xName;
    double xMean = 0.0, xStdDev = 0.0, xMin = 0.0, xMax = 0.0;
    int plot = 0;                                            // the bar drawn for it
    std::uint32_t lineColor = kBarRed, fillColor = kBarRed;  // 24-bit RGB
    std::string legend;                                      // at most 49 characters
    std::string path;
    std::vector<double> values;
};

class SummaryReport {
  public:
    int count() const { return count_; }
    bool full() const { return count_ >= kSummarySlots; }
    const std::array<SummaryEntry, kSummarySlots>& entries() const { return slots_; }
    SummaryEntry& entry(int i) { return slots_[static_cast<std::size_t>(i)]; }

    struct Added {
        int slot = -1;
        std::optional<Message> message;
    };
    // A report read from `path` into the first free slot as the next column
    // (legend: the file name). "Too many open files" with 16 loaded.
    Added add(const std::string& path, MeanValueReportData data);
    // Reads the file and adds it.
    Added load(const std::string& path);

    // Removes the report of a table column; the columns after it move one to
    // the left. False when no report has that column.
    bool removeColumn(int column);
    int slotOfColumn(int column) const;  // -1 when none

    // Over the means of the loaded reports, in slot order (N in the
    // denominator); all 0 with none.
    Statistics overall() const;
    // Rows of the table: the longest report.
    int rowCount() const;

    // The "_sum_rep.txt" text.
    std::vector<std::string> reportLines() const;
    // Where the text or picture is proposed (`suffix` "_sum_rep.txt" or
    // "_sum_rep.jpg"): beside the first loaded report, its name cut at the
    // last "."; "summary_report.txt" / ".jpg" (from `fallback`) with none.
    std::string proposedPath(std::string_view suffix, std::string_view fallback) const;

  private:
    std::array<SummaryEntry, kSummarySlots> slots_{};
    int count_ = 0;
};

// The legend of a bar: "%d. %s" with the column and the entry's legend, cut
// to 30 characters.
std::string barLegend(const SummaryEntry& entry);
// The entry's legend from a legend the user edited: the text after "%d. "
// (a number 1 to 16) when it starts so, else the whole text; at most 49
// characters.
std::string legendFromEdited(std::string_view edited);
// The value written at the end of a bar: "%.03f".
std::string barValueText(double mean);

// The Y range of the bar graph from its autoscaled range: widened by a tenth
// of its span at each end, then rounded outwards to two significant digits.
std::pair<double, double> summaryYRange(double lo, double hi);

}  // namespace quellon
