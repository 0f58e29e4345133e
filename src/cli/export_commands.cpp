// quellon-cli export: a data file's columns written as the export window
// writes them, with a saved list of columns or a list given on the line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/program_dir.h"
#include "core/export/column_export.h"
#include "core/export/export_macro.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"

namespace quellon::cli {

namespace {

// Prints a message on stderr as "title: text", converted from Windows-1252 to UTF-8, and the
// export still goes on.
void warn(const Message& m) {
    std::cerr << cp1252ToUtf8(m.title) << ": " << cp1252ToUtf8(m.text) << "\n";
}

// Parsed export options: adHoc is true when --columns was given; headerGiven tells an empty
// --header apart from none; cycle 0 is accepted by unknownCycle without a check against the file.
struct ExportOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file, out;
    std::string macro;
    std::vector<ExportColumn> columns;
    bool adHoc = false;
    std::string separator = " ";
    std::string header;
    bool headerGiven = false;
    int cycle = 0;
};

// "space" and "tab" by name, any other text as it is.
std::string separatorArgument(const std::string& text) {
    if (text == "space") return " ";
    if (text == "tab") return "\t";
    return text;
}

// A saved list of the family: the exact name first, else the name in any case.
const ExportMacro* findList(const std::vector<ExportMacro>& lists, const std::string& name) {
    // First pass: byte-exact name match, so an exact name wins over a case-insensitive one.
    auto it = std::find_if(lists.begin(), lists.end(),
                           [&](const ExportMacro& m) { return m.name == name; });
    if (it == lists.end())
        it = std::find_if(lists.begin(), lists.end(), [&](const ExportMacro& m) {
            // Equal lengths plus a match at offset 0 make this a whole-name comparison that
            // ignores case, e.g. "nyquist" finds "Nyquist" but not "Nyquist2".
            return m.name.size() == name.size() && findNoCase(m.name, name) == 0;
        });
    // The pointer refers into lists and is valid only while that vector lives.
    return it == lists.end() ? nullptr : &*it;
}

// Gives no message for cycle 0 or a listed cycle; otherwise gives a warning worded by whether the
// file has any cycles at all.
std::optional<Message> unknownCycle(const std::vector<int>& cycles, int cycle) {
    if (cycle == 0 || std::find(cycles.begin(), cycles.end(), cycle) != cycles.end())
        return std::nullopt;
    return Message{"Warning",
                   cycles.empty()
                       ? formatC("This file has no cycles to choose from (cycle %d).", cycle)
                       : formatC("This file has no cycle %d.", cycle)};
}

int runExport(const ExportOptions& o) {
    // Checked before reading, so an export can never overwrite its own source file.
    if (isSameFile(o.file, o.out)) return refuse(kOutputIsInput);
    ReadResult r = readDataFile(o.file, o.family);
    if (!r.data) return refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
    const DataSet& data = *r.data;
    // The file's available cycles; both --cycle and each column's own cycle are checked against
    // this list.
    const std::vector<int> cycles = exportCycles(data);
    if (auto m = unknownCycle(cycles, o.cycle)) return refuse(*m);

    ExportMacro list;
    // Each ad-hoc column must name a quantity the data set has and a cycle that exists; the first
    // bad column refuses before anything is written.
    if (o.adHoc) {
        for (const ExportColumn& c : o.columns) {
            if (!exportQuantityName(data, c.code))
                return refuse(Message{
                    "Warning", formatC("This data set has no quantity with code %d.", c.code)});
            if (auto m = unknownCycle(cycles, c.cycle)) return refuse(*m);
        }
        list.columns = o.columns;
        list.separator = o.separator;
        // A new list's header is its generated line; given text goes above it.
        list.header = o.headerGiven ? o.header + "\n" : std::string();
    } else {
        // Saved lists come from the config in the program directory; a missing config gives an
        // empty vector, so the lookup refuses with the config path in its message.
        const std::string dir = programDir();
        const auto bytes = readConfig(dir);
        const std::vector<ExportMacro> saved =
            bytes ? familyExportMacros(*bytes, o.family) : std::vector<ExportMacro>{};
        const ExportMacro* found = findList(saved, o.macro);
        if (!found)
            return refuse(Message{"Warning", "There is no list of columns named \"" + o.macro +
                                                 "\" for this file family in " + configPath(dir) +
                                                 "."});
        list = *found;
    }

    // Resolves the list against the data, with a flag for whether the header is ZView style; a
    // warning is printed, but the export continues with the columns that result.
    const ListedColumns listed = listColumns(data, list, isZViewHeader(list.header));
    if (listed.warning) warn(*listed.warning);
    ExportJob job;
    job.columns = listed.columns;
    job.separator = list.separator;
    job.cycle = o.cycle;
    job.target = o.out;
    // The final header is the list's header joined with a generated line built from the resolved
    // columns, the separator, the current time and the source path.
    job.header = withGeneratedLine(
        list.header, generatedHeaderLine(job.columns, job.separator, currentDateTime(), data.path));
    const ExportOutcome outcome = writeColumnExport(data, job);
    if (!outcome.done) return refuse(outcome.message);
    return 0;
}

}  // namespace

void addExportCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<ExportOptions>();  // lives as long as the callback that holds it
    // Raw texts of --columns and --separator, parsed only in the callback after all options are
    // known, so that a bad list becomes a CLI11 validation error.
    auto columnsText = std::make_shared<std::string>();
    auto separatorText = std::make_shared<std::string>();

    auto* exp = app.add_subcommand(
        "export",
        "Write chosen quantities of a data file as a text table (one line per row, the "
        "separator after every value), with a saved list of columns or a list given here.");
    exp->add_option("--family", o->family, "File family of FILE")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    exp->add_option("FILE", o->file, "Data file")->required();
    exp->add_option("OUT", o->out, "Output file")->required();
    auto* macro = exp->add_option("--macro", o->macro,
                                  "Name of a saved list of columns of the family (config.ini)");
    auto* columns = exp->add_option(
        "--columns", *columnsText,
        "Quantity codes CODE[:CYCLE],...: table column numbers, 218-233 impedance quantities");
    auto* separator = exp->add_option("--separator", *separatorText,
                                      "Separator of --columns: space (default), tab, or the text");
    auto* header = exp->add_option("--header", o->header,
                                   "Header text of --columns, above the generated line");
    exp->add_option("--cycle", o->cycle, "Only rows of this cycle (for columns without their own)")
        ->check(CLI::NonNegativeNumber);
    // These rules cover pairs of options only; the callback also refuses when neither --macro nor
    // --columns is given.
    macro->excludes(columns);
    separator->needs(columns);
    header->needs(columns);
    exp->callback([o, columnsText, separatorText, macro, columns, separator, header, &exitCode] {
        // The sum is 0 when neither option is given; both together are already rejected by
        // excludes.
        if (macro->count() + columns->count() != 1)
            throw CLI::RequiredError("--macro or --columns");
        o->adHoc = columns->count() > 0;
        if (o->adHoc) {
            std::string error;
            auto parsed = parseColumnList(*columnsText, error);
            if (!parsed) throw CLI::ValidationError("--columns", error);
            o->columns = std::move(*parsed);
        }
        // The files and config.ini hold Windows-1252 text.
        if (separator->count() > 0) o->separator = utf8ToCp1252(separatorArgument(*separatorText));
        o->headerGiven = header->count() > 0;
        // Header and macro name are converted to Windows-1252 so that they compare byte for byte
        // with names read from config.ini in findList.
        o->header = utf8ToCp1252(o->header);
        o->macro = utf8ToCp1252(o->macro);
        exitCode = runExport(*o);
    });
}

}  // namespace quellon::cli
