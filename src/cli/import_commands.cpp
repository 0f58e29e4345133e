// quellon-cli import: another maker's file written as a family's file.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <new>

#include "cli/commands.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/import/import_format.h"

namespace quellon::cli {

namespace {

// Plain storage for the import options; family stays 0 unless --to is given, area stays 0.0 unless
// --area is given, and map stays empty unless --map is given.
struct ImportCliOptions {
    std::string from, file, out, map;
    int family = 0;
    double area = 0.0;
};

// importedDataSet prints its own errors and sets status, so that status is returned as it is; the
// data set is then written with the current date and time, and a failed write returns 1.
int runImport(const ImportCliOptions& o) {
    int status = 0;
    std::unique_ptr<DataSet> data =
        importedDataSet(o.from, o.file, o.map, o.family, o.area, status);
    if (!data) return status;
    const ImportSaveResult saved = writeImportedDataSet(*data, o.out, currentDateTime());
    if (!saved.ok) return refuse(saved.message);
    return 0;
}

}  // namespace

// Gives the key of each known import format in the order importFormats lists them, with "auto"
// added last; the same list builds the --from help text and its IsMember check.
std::vector<std::string> importFormatKeys() {
    std::vector<std::string> keys;
    for (const ImportFormat* f : importFormats()) keys.emplace_back(f->key());
    keys.emplace_back("auto");
    return keys;
}

// Returns null after printing the reason: status becomes 2 for a misused --map and 1 for a refused
// file or lack of memory. On success status is left as the caller set it.
std::unique_ptr<DataSet> importedDataSet(const std::string& from, const std::string& file,
                                         const std::string& map, int family, double area,
                                         int& status) {
    ImportOptions options;
    options.family = family;
    // The area is narrowed to float to fit ImportOptions.
    options.area = static_cast<float>(area);
    if (!map.empty()) {
        // A column mapping is accepted only for csv or auto input; for example, any other --from
        // value together with --map ends with status 2.
        if (from != "csv" && from != "auto") {
            std::cerr << "--map applies to --from csv.\n";
            status = 2;
            return nullptr;
        }
        std::string error;
        // An empty result means the text could not be parsed; error then holds the reason that is
        // printed.
        options.mapping = parseColumnMapping(map, error);
        if (!options.mapping) {
            std::cerr << "--map: " << error << "\n";
            status = 2;
            return nullptr;
        }
    }
    try {
        ImportResult r = importFile(from, file, options);
        if (!r.data) status = refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
        return std::move(r.data);
    } catch (const std::bad_alloc&) {
        status = refuse(Message{"Error!", "Not enough memory to import this file."});
        return nullptr;
    }
}

void addImportCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<ImportCliOptions>();
    static const std::map<std::string, int> kTargets = {{"vantorcorr", FILE_VANTORCORR},
                                                        {"vantor0961", FILE_VANTOR0961}};
    auto* imp = app.add_subcommand(
        "import",
        "Read another maker's instrument file and write it as a VantorCorr or Vantor 0961 file.");
    std::string list;
    // Joins the keys with "|" for the help text, with no separator before the first key.
    for (const std::string& k : importFormatKeys()) list += (list.empty() ? "" : "|") + k;
    imp->add_option("--from", o->from, "Format of FILE: " + list)
        ->required()
        ->check(CLI::IsMember(importFormatKeys()));
    imp->add_option("FILE", o->file, "File to import")->required();
    imp->add_option("OUT", o->out, "File to write (never FILE itself)")->required();
    imp->add_option("--to", o->family, "Family to write (default: the one whose table fits)")
        ->transform(CLI::CheckedTransformer(kTargets));
    imp->add_option("--map", o->map,
                    "Delimited text: source columns (from 1) of the quantities, with optional "
                    "units, e.g. time=1,E=2:mV,I=3:mA (quantities time, E, I, freq, ReZ, -ImZ, "
                    "ImZ, cycle)");
    imp->add_option("--area", o->area, "Exposed area in cm2 (default: the file's, or 1)")
        ->check(CLI::PositiveNumber);
    imp->callback([o, &exitCode] { exitCode = runImport(*o); });
}

}  // namespace quellon::cli
