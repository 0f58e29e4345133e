// quellon-cli commands of the statistics: mean, summary.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/program_dir.h"
#include "core/formats/loader.h"
#include "core/stats/mean_value.h"
#include "core/stats/mean_value_macro.h"
#include "core/stats/mean_value_report.h"
#include "core/stats/summary_report.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

void print(const ordered_json& json) {
    // The replace handler substitutes invalid UTF-8 sequences instead of throwing, so stray bytes
    // in file texts cannot abort the output.
    std::cout << json.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
}

// Every setting is optional so that runMean can tell options that were given from defaults.
struct MeanOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    std::optional<std::string> macro;
    std::optional<double> first, step;
    std::optional<int> count;
    std::optional<int> a, b, c;
    std::optional<std::string> x, equation;
    std::optional<std::string> name;
    std::optional<std::string> report;
};

// Usage errors exit with 2, the same as command-line parse errors.
int usage(const std::string& text) {
    std::cerr << text << "\n";
    return 2;
}

// Builds a mean value macro either from config.ini (--macro) or from the command-line settings,
// samples the file with it, optionally writes the text report, and prints the statistics and every
// sample as JSON.
int runMean(const MeanOptions& o) {
    // The option rules already tie --first to --step and --count, so checking --first here is
    // enough to ensure all three are present.
    if (!o.macro && !o.first) return usage("Give --macro NAME, or --first, --step and --count.");
    if (!o.macro && !o.x && !o.equation) return usage("Give --x CHOICE or --equation EXPR.");
    std::optional<int> choice;
    if (o.x) {
        choice = xChoiceFromText(*o.x);
        // The equation choice cannot be picked through --x; a free equation is given with
        // --equation instead.
        if (!choice || *choice == X_CHOICE_EQUATION)
            return usage("--x: a choice 1 to 13 or its label (A, B, C, A+B, ..., B/C).");
    }

    ReadResult read = readDataFile(o.file, o.family);
    if (!read.data) return refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    const DataSet& data = *read.data;
    MeanValueSource source(data);
    const std::vector<int>& columns = source.offered();
    // At least three offered columns are needed, because A, B and C default to the first three.
    if (columns.size() < 3) return refuse(Message{"Error.", "Bad file type"});

    MeanValueMacro m;
    if (o.macro) {
        MeanValueMacroList list(programDir(), data.family, columns);
        list.load();
        // A negative slot means no usable macro; refusedProblem then tells apart a macro that
        // exists but is out of range from one that does not exist.
        const int slot = list.find(*o.macro);
        if (slot < 0) {
            if (auto problem = list.refusedProblem(*o.macro))
                return refuse(
                    Message{"Error.", "The macro \"" + *o.macro +
                                          "\" of config.ini is out of range: " + *problem + "."});
            return refuse(Message{"Error.", "No mean value macro \"" + *o.macro +
                                                "\" for this file type in config.ini."});
        }
        // The macro is copied, so the later --name override changes only this run, not the loaded
        // list.
        m = *list.held()[static_cast<std::size_t>(slot)];
    } else {
        m.name = "command line";
        m.family = data.family;
        m.firstPoint = *o.first;
        m.pointsTime = *o.step;
        m.pointsNumber = *o.count;
        m.columnA = o.a.value_or(columns[0]);
        m.columnB = o.b.value_or(columns[1]);
        m.columnC = o.c.value_or(columns[2]);
        // With no --x choice, --equation was given, so the equation choice applies.
        m.xChoice = choice.value_or(X_CHOICE_EQUATION);
        m.yChoice = Y_CHOICE_DEVIATION;
        m.equation = o.equation.value_or(std::string(xChoiceLabel(m.xChoice)));
        m.bottomAxis = 1;
        m.xName = std::string(kXNamePlaceholder);
        if (auto problem = macroProblem(m, columns))
            return refuse(Message{"Error.", "Out of range: " + *problem + "."});
    }
    // --name overrides the X name in both modes and is converted to CP1252, the encoding of the
    // other texts.
    if (o.name) m.xName = utf8ToCp1252(*o.name);

    MeanValueSettings s;
    s.firstPoint = m.firstPoint;
    s.pointsTime = m.pointsTime;
    s.pointsNumber = m.pointsNumber;
    s.xChoice = m.xChoice;
    s.yChoice = m.yChoice;
    s.equation = m.equation;
    const MeanValueResult r = source.compute(m.columnA, m.columnB, m.columnC, s);
    if (r.error) return refuse(*r.error);

    // The report is written before the JSON; a failed write returns 1 and nothing is printed on
    // stdout.
    if (o.report) {
        MeanValueReport report;
        fillSampleTexts(data, report);
        report.firstPoint = m.firstPoint;
        report.pointsTime = m.pointsTime;
        report.pointsNumber = m.pointsNumber;
        report.labelA = source.label(m.columnA);
        report.labelB = source.label(m.columnB);
        report.labelC = source.label(m.columnC);
        report.xName = m.xName;
        report.expression = meanValueExpression(s);
        if (auto failed = writeMeanValueReport(*o.report, report, r)) return refuse(*failed);
    }

    ordered_json json;
    json["samples"] = r.samples();
    json["mean"] = r.mean;
    json["stdDev"] = r.stdDev;
    json["min"] = r.min;
    json["max"] = r.max;
    ordered_json rows = ordered_json::array();
    for (std::size_t i = 0; i < r.x.size(); ++i)
        rows.push_back({r.a[i], r.b[i], r.c[i], r.x[i], r.y[i]});
    json["rows"] = std::move(rows);
    print(json);
    return 0;
}

struct SummaryOptions {
    std::vector<std::string> reports;
    std::optional<std::string> report;
};

// Loads the reports in the given order and stops at the first one that fails; it then optionally
// writes the summary report and prints each report's X statistics with the overall statistics as
// JSON.
int runSummary(const SummaryOptions& o) {
    SummaryReport summary;
    for (const std::string& path : o.reports) {
        const SummaryReport::Added added = summary.load(path);
        if (added.message) return refuse(*added.message);
    }
    if (o.report)
        if (auto failed = writeReportLines(*o.report, summary.reportLines()))
            return refuse(*failed);

    ordered_json reports = ordered_json::array();
    for (const SummaryEntry& e : summary.entries()) {
        // Entries whose column is 0 are left out of the per-report list.
        if (e.column == 0) continue;
        ordered_json entry;
        entry["file"] = e.path;
        entry["xName"] = cp1252ToUtf8(e.xName);
        entry["count"] = e.count;
        entry["mean"] = e.xMean;
        entry["stdDev"] = e.xStdDev;
        entry["min"] = e.xMin;
        entry["max"] = e.xMax;
        reports.push_back(std::move(entry));
    }
    const Statistics all = summary.overall();
    ordered_json json;
    json["reports"] = std::move(reports);
    json["mean"] = all.mean;
    json["stdDev"] = all.stdDev;
    json["min"] = all.min;
    json["max"] = all.max;
    print(json);
    return 0;
}

}  // namespace

void addStatsCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<MeanOptions>();
    auto* mean = app.add_subcommand(
        "mean",
        "Sample a data file at regular times, evaluate X of three columns and print "
        "its mean, standard deviation, minimum and maximum as JSON.");
    mean->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    mean->add_option("FILE", o->file, "Data file")->required();
    auto* macro = mean->add_option("--macro", o->macro, "A mean value macro of config.ini");
    auto* first = mean->add_option("--first", o->first, "Time of the first sample, s");
    auto* step = mean->add_option("--step", o->step, "Time between samples, s");
    auto* count = mean->add_option("--count", o->count, "Number of samples wanted");
    auto* a = mean->add_option("--a", o->a, "Table column of A (default: the first offered)");
    auto* b = mean->add_option("--b", o->b, "Table column of B (default: the second offered)");
    auto* c = mean->add_option("--c", o->c, "Table column of C (default: the third offered)");
    auto* x = mean->add_option("--x", o->x, "X choice: 1 to 13 or its label (A, A+B, B/C...)");
    auto* equation = mean->add_option("--equation", o->equation, "X equation of A, B and C");
    mean->add_option("--name", o->name, "Name and unit of X, \"N [unit]\"");
    mean->add_option("--report", o->report, "Write the text report to this file");
    // --macro rules out every manual setting; --first needs --step and --count, each of those
    // needs --first, and the column, choice and equation options are meaningful only with --first.
    for (CLI::Option* opt : {first, step, count, a, b, c, x, equation}) macro->excludes(opt);
    first->needs(step, count);
    step->needs(first);
    count->needs(first);
    for (CLI::Option* opt : {a, b, c, x, equation}) opt->needs(first);
    x->excludes(equation);
    mean->callback([o, &exitCode] { exitCode = runMean(*o); });

    auto s = std::make_shared<SummaryOptions>();
    auto* summary = app.add_subcommand(
        "summary",
        "Load mean value reports in order and print the statistics of their means "
        "as JSON.");
    // The reports are loaded in command-line order.
    summary->add_option("REPORT", s->reports, "Mean value reports (up to 16)")->required();
    summary->add_option("--report", s->report, "Write the summary text report to this file");
    summary->callback([s, &exitCode] { exitCode = runSummary(*s); });
}

}  // namespace quellon::cli
