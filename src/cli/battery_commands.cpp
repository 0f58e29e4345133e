// quellon-cli commands of the battery analyses: cycles.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/analysis/cyclic_charge.h"
#include "core/formats/loader.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Options of the cycles subcommand: type is the plot type from 1 to kPlotTypes, sequence is the K
// of --sequence, and report is an optional output path.
struct CyclesOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    int type = 1;
    std::optional<int> sequence;
    std::optional<std::string> report;
};

// Reads the file, builds the cyclic charge data, checks the sequence, draws the series, optionally
// writes the report, and prints the points as JSON.
int runCycles(const CyclesOptions& o) {
    ReadResult read = readDataFile(o.file, o.family);
    if (!read.data) return refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    const CyclicChargeData data = readCyclicCharge(*read.data);
    // The data set is released once readCyclicCharge has built its result; everything after this
    // point uses only data.
    read.data.reset();
    if (!data.supported) return refuse(cyclicChargeBadFileType());

    // K counts the sequence items after "ALL"; without it all rows.
    const int choice = o.sequence.value_or(0);
    if (o.sequence) {
        // The first sequence item is "ALL", so available counts one fewer. For example, {ALL, S1,
        // S2} allows 0 to 2, and an empty list allows only 0. An out-of-range value exits with
        // code 2 as a usage error, not through refuse.
        const int available =
            data.sequences.empty() ? 0 : static_cast<int>(data.sequences.size()) - 1;
        if (*o.sequence < 0 || *o.sequence > available) {
            std::cerr << "--sequence: " << *o.sequence << " is not one of the file's " << available
                      << " sequences\n";
            return 2;
        }
    }
    const CyclicChargeDraw draw = cyclicChargeDraw(data, choice, o.type);
    if (draw.refusal) return refuse(*draw.refusal);
    const std::string_view label = plotTypeLabel(o.type);

    // The report is written before the JSON; if the write fails, the command refuses with code 1
    // and prints no points.
    if (o.report) {
        if (std::optional<Message> failed =
                writeCyclicChargeReport(*o.report, label, draw.series.cycle, draw.series.value))
            return refuse(*failed);
    }
    ordered_json json;
    json["label"] = std::string(label);
    ordered_json points = ordered_json::array();
    // Each point becomes an object {"cycle", "value"}, with the cycle number printed as an
    // integer.
    for (std::size_t i = 0; i < draw.series.size(); ++i)
        points.push_back({{"cycle", static_cast<long long>(draw.series.cycle[i])},
                          {"value", draw.series.value[i]}});
    json["points"] = std::move(points);
    std::cout << json.dump(2) << "\n";
    return 0;
}

}  // namespace

void addBatteryCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<CyclesOptions>();
    auto* cycles = app.add_subcommand(
        "cycles", "Charge per cycle of a battery record (cyclic charge), printed as JSON.");
    cycles->add_option("--family", o->family, "File family (vantor0961 or dunmar)")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    cycles->add_option("FILE", o->file, "Data file")->required();
    cycles
        ->add_option("--type", o->type,
                     "1 charge, 2 relative charge, 3 discharge, 4 relative discharge, "
                     "5 discharge/charge")
        ->required()
        ->check(CLI::Range(1, kPlotTypes));
    cycles->add_option("--sequence", o->sequence,
                       "DUNMAR: the K-th repetition sequence (1 = the first; default all rows)");
    cycles->add_option("--report", o->report, "Also write the text report to this file");
    cycles->callback([o, &exitCode] { exitCode = runCycles(*o); });
}

}  // namespace quellon::cli
