// quellon-cli commands of the data view: values, quantities.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/common/text.h"
#include "core/formats/loader.h"
#include "core/quantities/quantities.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Reads the file for the given family; status is set (to 1, through refuse) only on failure, and
// then the returned pointer is null.
std::unique_ptr<DataSet> load(const std::string& path, int family, int& status) {
    ReadResult r = readDataFile(path, family);
    if (!r.data) status = refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
    return std::move(r.data);
}

int runValues(int family, int code, const std::string& path) {
    int status = 0;
    auto data = load(path, family, status);
    if (!data) return status;
    std::string out;
    char buf[32];
    for (float v : Get_quantity_values(*data, code)) {
        // %.9g prints nine significant digits, enough to read each float back exactly; for example
        // 0.1f prints as 0.100000001.
        const int n = std::snprintf(buf, sizeof buf, "%.9g\n", static_cast<double>(v));
        out.append(buf, static_cast<std::size_t>(n));
    }
    // The whole output is built first and written in one piece.
    std::cout << out;
    return 0;
}

ordered_json listJson(const std::vector<QuantityItem>& items) {
    ordered_json list = ordered_json::array();
    for (const QuantityItem& q : items)
        list.push_back({{"code", q.code}, {"name", cp1252ToUtf8(q.name)}});
    return list;
}

int runQuantities(int family, const std::string& path) {
    int status = 0;
    auto data = load(path, family, status);
    if (!data) return status;
    ordered_json out;
    out["x"] = listJson(Fill_X_list(*data));
    out["y"] = listJson(Fill_Y_list(*data));
    std::cout << out.dump(2) << "\n";
    return 0;
}

}  // namespace

void addViewCommands(CLI::App& app, int& exitCode) {
    // One Options instance is shared by both subcommands; main requires exactly one subcommand, so
    // only one of them fills it in a given run.
    struct Options {
        std::map<std::string, int> families = familyMap();
        int family = 0, code = 0;
        std::string file;
    };
    auto o = std::make_shared<Options>();

    auto* values =
        app.add_subcommand("values", "Print a quantity of every row of a data file, one a line.");
    values->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    // Only codes 1 to 233 are accepted; anything else is a parse error with exit code 2.
    values->add_option("--code", o->code, "Quantity code (1-233)")
        ->required()
        ->check(CLI::Range(1, 233));
    values->add_option("FILE", o->file, "Data file")->required();
    values->callback([o, &exitCode] { exitCode = runValues(o->family, o->code, o->file); });

    auto* quantities = app.add_subcommand(
        "quantities", "Print the X and Y quantities a data file offers as JSON.");
    quantities->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    quantities->add_option("FILE", o->file, "Data file")->required();
    quantities->callback([o, &exitCode] { exitCode = runQuantities(o->family, o->file); });
}

}  // namespace quellon::cli
