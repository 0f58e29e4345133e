// quellon-cli commands on data files: info, convert.
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/data/series.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Name of a column's cell type in the info JSON; the return after the switch gives "float" for any
// value outside the three enumerators.
std::string typeName(CellType t) {
    switch (t) {
        case CellType::Integer:
            return "int";
        case CellType::Text:
            return "text";
        case CellType::Value:
            return "float";
    }
    return "float";
}

// Head data as JSON: text fields are converted from Windows-1252 to UTF-8, and numbers are written
// through shortestDouble.
ordered_json headJson(const HeadData& h) {
    auto s = [](const std::string& v) { return cp1252ToUtf8(v); };
    return ordered_json{{"dateTime", s(h.dateTime)},
                        {"name", s(h.name)},
                        {"idSign", s(h.idSign)},
                        {"material", s(h.material)},
                        {"environment", s(h.environment)},
                        {"referenceElectrode", s(h.referenceElectrode)},
                        {"pH", shortestDouble(h.pH)},
                        {"exposedArea", shortestDouble(h.exposedArea)},
                        {"temperature", shortestDouble(h.temperature)},
                        {"notes", s(h.notes)}};
}

// Loads through the same path as the program's open commands.
std::unique_ptr<DataSet> load(const std::string& path, int family, int& status) {
    // On failure status receives refuse's result and a null pointer is returned; on success status
    // is left as it was, so callers start it at 0.
    ReadResult r = readDataFile(path, family);
    if (!r.data) status = refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
    return std::move(r.data);
}

// `from` set: the file is another maker's, imported as `import` reads it.
int runInfo(int family, const std::string& path, const std::string& from, const std::string& map) {
    int status = 0;
    // Without --from the file is read as the given family; otherwise importedDataSet is called
    // with 0 and 0.0 as its fourth and fifth arguments, and it reports failure through status.
    auto data = from.empty() ? load(path, family, status)
                             : importedDataSet(from, path, map, 0, 0.0, status);
    // A null data set returns the status that the loader that failed has set.
    if (!data) return status;
    ordered_json out;
    out["family"] = data->family;
    // importedFrom appears only for imported data, which leaves the key out for the program's own
    // files.
    if (!data->importedFrom.empty()) out["importedFrom"] = cp1252ToUtf8(data->importedFrom);
    out["path"] = pathText(data->path);
    out["rows"] = data->table.rowCount();
    ordered_json cols = ordered_json::array();
    // Table columns are numbered from 1 through columnCount inclusive, so a table of 3 columns is
    // read at 1, 2 and 3.
    for (int c = 1; c <= data->table.columnCount(); ++c)
        cols.push_back({{"label", cp1252ToUtf8(data->table.label(c))},
                        {"type", typeName(data->table.type(c))}});
    out["columns"] = cols;
    out["head"] = headJson(data->head);
    ordered_json series = ordered_json::array();
    // Each series entry gives its label and its start value from seriesEntries.
    for (const SeriesEntry& e : seriesEntries(*data))
        series.push_back({{"label", e.label}, {"start", e.start}});
    out["series"] = series;
    std::cout << out.dump(2) << "\n";
    return 0;
}

int runConvert(int family, int target, const std::string& path, const std::string& outPath) {
    // Refused before loading, so convert cannot overwrite its source.
    if (isSameFile(path, outPath)) return refuse(kOutputIsInput);
    int status = 0;
    auto data = load(path, family, status);
    if (!data) return status;
    // The loaded data is written in the target family's layout, stamped with the current date and
    // time.
    ExportResult r = exportDataSet(target, *data, outPath, currentDateTime());
    if (!r.ok) return refuse(r.message);
    return 0;
}

int runSave(int family, const std::string& path, const std::string& outPath) {
    int status = 0;
    auto data = load(path, family, status);
    if (!data) return status;
    // There is no same-file check here: saveFile receives both paths, and OUT equal to FILE is the
    // in-place save described in the help.
    SaveResult r = saveFile(*data, path, outPath);
    if (!r.ok) return refuse(r.message.value_or(Message{"Error.", "Can't write to file."}));
    return 0;
}

}  // namespace

void addFileCommands(CLI::App& app, int& exitCode) {
    // One Options object is bound by info, convert and save alike, so family, file and out hold
    // the values of whichever of those subcommands was parsed.
    struct Options {
        std::map<std::string, int> families = familyMap();
        int family = 0, target = 0;
        std::string file, out, from, map;
    };
    auto o = std::make_shared<Options>();  // lives as long as the callbacks that hold it

    auto* info = app.add_subcommand(
        "info", "Print a data file's table layout, head data and series as JSON.");
    // Not required for info: --from excludes it, and the callback refuses when neither of the two
    // is given.
    auto* family = info->add_option("--family", o->family, "File family")
                       ->transform(CLI::CheckedTransformer(o->families));
    auto* from =
        info->add_option("--from", o->from, "Another maker's format of FILE (as import reads it)")
            ->check(CLI::IsMember(importFormatKeys()))
            ->excludes(family);
    // --map is accepted only together with --from.
    info->add_option("--map", o->map,
                     "Delimited text: columns of the quantities (as import takes them)")
        ->needs(from);
    info->add_option("FILE", o->file, "Data file")->required();
    info->callback([o, &exitCode] {
        // family stays 0 when --family is absent; with --from also empty, the callback prints a
        // usage line, sets exit code 2 and reads nothing.
        if (o->family == 0 && o->from.empty()) {
            std::cerr << "info: --family or --from is required\n";
            exitCode = 2;
            return;
        }
        exitCode = runInfo(o->family, o->file, o->from, o->map);
    });

    auto* convert = app.add_subcommand("convert", "Write a data file in another family's layout.");
    convert->add_option("--family", o->family, "File family of FILE")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    convert->add_option("--to", o->target, "Family to write")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    convert->add_option("FILE", o->file, "Data file")->required();
    convert->add_option("OUT", o->out, "Output file")->required();
    convert->callback(
        [o, &exitCode] { exitCode = runConvert(o->family, o->target, o->file, o->out); });

    auto* save = app.add_subcommand(
        "save", "Load a data file and save it again (header copied, data rewritten).");
    save->add_option("--family", o->family, "File family of FILE")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    save->add_option("FILE", o->file, "Data file")->required();
    save->add_option("OUT", o->out, "Output file (FILE itself saves in place)")->required();
    save->callback([o, &exitCode] { exitCode = runSave(o->family, o->file, o->out); });
}

}  // namespace quellon::cli
