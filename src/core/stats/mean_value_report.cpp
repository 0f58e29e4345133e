/*
 * Builds the text of the mean value report and writes it. reportLines produces the lines in a
 * fixed order: title, sample texts, sampling settings, one table row per sample, the X expression,
 * the four statistics and the authorization block. It hands each line to a callback, so
 * meanValueReportLines collects the lines in memory and writeMeanValueReport streams them into an
 * AtomicFileWriter. The statistic lines carry the X name, which the summary reader uses to find
 * them.
 */
#include "core/stats/mean_value_report.h"

#include <functional>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/version.h"
#include "core/data/family.h"

namespace quellon {

namespace {

using LineOut = std::function<void(std::string_view)>;

void reportLines(const MeanValueReport& r, const MeanValueResult& result, const LineOut& out) {
    // The placeholder counts as no name. N is then empty, so the table header and the expression
    // line show plain "X", and name falls back to "X" for the statistic lines.
    const std::string N = r.xName == kXNamePlaceholder ? std::string() : r.xName;
    const std::string name = N.empty() ? std::string("X") : N;
    const std::string version(kVersionText);
    out(formatC("Quellon v%s - Mathematical analysis report - Mean value", version.c_str()));
    out("");
    out(formatC("File type : %s", std::string(familyConstantName(r.family)).c_str()));
    out(formatC("File path : \"%s\"", r.path.c_str()));
    out(formatC("Date of sample : \"%s\"", r.date.c_str()));
    out(formatC("Material of sample : \"%s\"", r.material.c_str()));
    out(formatC("Environment : \"%s\"", r.environment.c_str()));
    out(formatC("Exposed area [cm^2] : %s", r.area.c_str()));
    out(
        formatC("Temperature [\xB0"
                "C] : %s",
                r.temperature.c_str()));
    out(formatC("Reference electrode : \"%s\"", r.electrode.c_str()));
    out(formatC("pH : %s", r.pH.c_str()));
    out(formatC("Notes : \"%s\"", r.notes.c_str()));
    out("");
    out(formatC("First point time [s] : %.3E", r.firstPoint));
    out(formatC("Time between points [s] : %.3E", r.pointsTime));
    out(formatC("Number of points : %d", r.pointsNumber));
    out("");
    std::string head = formatC("%8s : ", "index");
    head += formatC("%20s : ", ("A = " + r.labelA).c_str());
    head += formatC("%20s : ", ("B = " + r.labelB).c_str());
    head += formatC("%20s : ", ("C = " + r.labelC).c_str());
    head += formatC("%20s : ", N.empty() ? "X" : ("X = " + N).c_str());
    head += formatC("%20s", ("Y = " + r.yLabel).c_str());
    out(head);
    // There is one row per sample taken, not per point wanted. A, B and C get three decimals,
    // while X and Y get five.
    for (int i = 0; i < result.samples(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        out(formatC("%8d : %20.3E : %20.3E : %20.3E : %20.5E : %20.5E", i + 1, result.a[k],
                    result.b[k], result.c[k], result.x[k], result.y[k]));
    }
    out("");
    if (N.empty())
        out(formatC("X = %s", r.expression.c_str()));
    else
        out(formatC("X = %s = %s", N.c_str(), r.expression.c_str()));
    out("");
    out(formatC("mean %s : %.5E", name.c_str(), result.mean));
    out(formatC("Std dev. %s : %.5E", name.c_str(), result.stdDev));
    out(formatC("min %s : %.5E", name.c_str(), result.min));
    out(formatC("max %s : %.5E", name.c_str(), result.max));
    out("");
    out(formatC("Authorization : %d", r.authorization ? 1 : 0));
    // Without authorization the block still lists every field, with Data valid 0 and the rest
    // empty, so both cases end with the same field names.
    if (!r.authorization) {
        out("Data valid : 0");
        out("Annotation : ");
        out("Date : ");
        out("Name : ");
        return;
    }
    out(formatC("Data valid : %d", r.dataValid ? 1 : 0));
    if (r.annotation.empty()) out("Annotation : \"\"");
    // Each annotation line gets its own quoted line. Lines after the first are indented by ten
    // spaces, the width of "Annotation", so every " : " lines up.
    for (std::size_t i = 0; i < r.annotation.size(); ++i)
        out((i == 0 ? std::string("Annotation") : std::string(10, ' ')) + " : \"" +
            r.annotation[i] + "\"");
    out(formatC("Date : \"%s\"", r.signDate.c_str()));
    out(formatC("Name : \"%s\"", r.signName.c_str()));
}

}  // namespace

void fillSampleTexts(const DataSet& data, MeanValueReport& report) {
    const HeadData& h = data.head;
    report.family = data.family;
    report.path = data.path;
    report.date = h.dateTime;
    report.material = h.material;
    report.environment = h.environment;
    report.electrode = h.referenceElectrode;
    report.notes = h.notes;
    // Head numbers become texts with fixed decimals: an area of 1.5 gives "1.500" and a pH of 7
    // gives "7.00".
    report.area = formatC("%.3f", static_cast<double>(h.exposedArea));
    report.temperature = formatC("%.01f", static_cast<double>(h.temperature));
    report.pH = formatC("%.02f", static_cast<double>(h.pH));
}

std::vector<std::string> meanValueReportLines(const MeanValueReport& report,
                                              const MeanValueResult& result) {
    std::vector<std::string> lines;
    reportLines(report, result, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

std::optional<Message> writeMeanValueReport(const std::string& target,
                                            const MeanValueReport& report,
                                            const MeanValueResult& result) {
    AtomicFileWriter file(target);
    // If the file cannot be opened, no lines are written. A failed open and a failed commit both
    // give the same message.
    if (file.isOpen()) reportLines(report, result, [&](std::string_view l) { file.writeLine(l); });
    if (file.isOpen() && file.commit()) return std::nullopt;
    return Message{"Error.", formatC("The report %s could not be written.", target.c_str())};
}

std::optional<Message> writeReportLines(const std::string& target,
                                        const std::vector<std::string>& lines) {
    AtomicFileWriter file(target);
    if (file.isOpen())
        for (const std::string& l : lines) file.writeLine(l);
    if (file.isOpen() && file.commit()) return std::nullopt;
    return Message{"Error.", formatC("The report %s could not be written.", target.c_str())};
}

std::string proposedReportPath(std::string_view path, std::string_view suffix, bool cutAtLast) {
    // The directory part ends at the last '/' or '\' and is kept as it is, so dots in directory
    // names never cut the name.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(start);
    // With suffix "_mv_rep.txt", "/d/run.1.dat" gives "/d/run_mv_rep.txt" when cut at the first
    // dot and "/d/run.1_mv_rep.txt" when cut at the last. With no dot, substr with npos keeps the
    // whole name.
    const std::size_t dot = cutAtLast ? name.rfind('.') : name.find('.');
    std::string out(path.substr(0, start));
    out += name.substr(0, dot);
    out += suffix;
    return out;
}

}  // namespace quellon
