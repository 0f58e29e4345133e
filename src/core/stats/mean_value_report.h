// The text report of the mean value ("<data file>_mv_rep.txt"), which the
// summary report reads back, and where reports are proposed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/stats/mean_value.h"

namespace quellon {

struct MeanValueReport {
    int family = 0;
    std::string path;  // of the data file
    // The sample's texts as the window shows them.
    std::string date, material, environment, area, temperature, electrode, pH, notes;
    double firstPoint = 0.0, pointsTime = 0.0;
    int pointsNumber = 0;  // the count wanted
    std::string labelA, labelB, labelC;
    std::string xName;  // N: empty (or "Name [unit]") when not given
    std::string yLabel = std::string(kYChoiceLabel);
    std::string expression;
    // Authorization block.
    bool authorization = false;
    bool dataValid = false;
    std::vector<std::string> annotation;  // its lines
    std::string signDate, signName;
};

// The sample's texts of a data set as the window first shows them: the head
// data, the area with "%.3f", the temperature "%.01f", the pH "%.02f".
void fillSampleTexts(const DataSet& data, MeanValueReport& report);

// The report's lines (without line ends).
std::vector<std::string> meanValueReportLines(const MeanValueReport& report,
                                              const MeanValueResult& result);

// Writes the report with CR LF line ends through a temporary file; a message
// when it could not be written (the target is then unchanged).
std::optional<Message> writeMeanValueReport(const std::string& target,
                                            const MeanValueReport& report,
                                            const MeanValueResult& result);

// Where a report of `path` is proposed: its directory and its file name cut
// at the first "." (or the last, `cutAtLast`) followed by `suffix`; a name
// without "." takes the suffix after the whole name.
std::string proposedReportPath(std::string_view path, std::string_view suffix, bool cutAtLast);

// Writes text lines with CR LF through a temporary file (shared by the
// report writers); a message when it failed.
std::optional<Message> writeReportLines(const std::string& target,
                                        const std::vector<std::string>& lines);

}  // namespace quellon
