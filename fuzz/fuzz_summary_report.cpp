// libFuzzer target: the summary report's reader of mean value reports on any
// bytes. What it accepts has data, finite values and a bounded name; the
// summary built from it has finite statistics, an axis range and its text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/stats/summary_report.h"
#include "fuzz_checks.h"

using quellon::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quellon::ReportRead read = quellon::parseMeanValueReport(bytes, "/fuzz/report.txt");
    check(read.data.has_value() != read.message.has_value(), "either data or a message");
    if (!read.data) return 0;
    const quellon::MeanValueReportData& d = *read.data;
    check(!d.values.empty(), "data without values");
    check(!d.xName.empty() && d.xName.size() <= 55, "X name out of bounds");
    for (double v : d.values) check(std::isfinite(v), "a value not finite");
    for (double v : {d.mean, d.stdDev, d.min, d.max})
        check(std::isfinite(v), "a statistic not finite");

    quellon::SummaryReport summary;
    for (int i = 0; i < 3; ++i) check(summary.add("/fuzz/report.txt", d).slot == i, "not added");
    summary.removeColumn(2);
    const quellon::Statistics all = summary.overall();
    check(std::isfinite(all.mean) && std::isfinite(all.stdDev), "overall statistics not finite");
    const auto [lo, hi] = quellon::summaryYRange(std::min(0.0, d.mean), std::max(0.0, d.mean));
    check(std::isfinite(lo) && std::isfinite(hi) && lo < hi, "no Y range");
    check(summary.reportLines().size() > 10, "no summary text");
    return 0;
}
