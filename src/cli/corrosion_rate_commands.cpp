// quellon-cli commands of the corrosion rate: lpr (linear polarisation resistance).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/analysis/polarisation_resistance.h"
#include "core/analysis/tafel_analysis.h"
#include "core/common/number.h"
#include "core/formats/loader.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Options of the lpr subcommand, which CLI11 fills before runLpr runs; families maps each accepted
// family name to the number that --family stores in family.
struct LprOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    // When unset, runLpr uses the first entry of the data's cycle list.
    std::optional<int> cycle;
    double window = kLprDefaultWindow;
    // Tafel slopes in V/decade; the parser accepts both or neither, because each option needs the
    // other.
    std::optional<double> Ba, Bc;
};

int runLpr(const LprOptions& o) {
    ReadResult read = readDataFile(o.file, o.family);
    if (!read.data) return refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    TafelOpen opened = openTafel(*read.data);
    if (!opened.data) return refuse(*opened.refusal);
    const TafelData& data = *opened.data;
    // A cycle that does not appear in data.cycles is refused before any analysis, e.g. --cycle 7
    // on data with cycles 1 and 2.
    const int cycle = o.cycle.value_or(data.cycles.front());
    if (std::find(data.cycles.begin(), data.cycles.end(), cycle) == data.cycles.end())
        return refuse(Message{"Error.", formatC("There is no cycle %d in the data.", cycle)});
    const LprOutcome out = polarisationResistance(data, cycle, o.window, o.Ba, o.Bc);
    if (!out.result) return refuse(*out.refusal);
    const LprResult& r = *out.result;
    // A negative standard error is written as JSON null and any value of 0 or more as a number,
    // e.g. -1 becomes null and 0.0004 stays 0.0004.
    auto optional = [](double v) { return v >= 0.0 ? ordered_json(v) : ordered_json(nullptr); };
    ordered_json json;
    json["Ecorr"] = r.Ecorr;
    json["Rp"] = r.Rp;
    json["RpStdError"] = optional(r.RpStdError);
    json["points"] = r.E.size();
    // B and Jcorr appear in the output only when the result carries Tafel slopes.
    if (r.hasSlopes) {
        json["B"] = r.B;
        json["Jcorr"] = r.Jcorr;
    }
    std::cout << json.dump(2) << "\n";
    return 0;
}

}  // namespace

void addCorrosionRateCommands(CLI::App& app, int& exitCode) {
    // Held by a shared pointer so that the options outlive this function: the callback keeps a
    // copy of the pointer, and CLI11 writes parsed values into its fields.
    auto o = std::make_shared<LprOptions>();
    auto* lpr = app.add_subcommand("lpr",
                                   "Linear polarisation resistance around the corrosion potential "
                                   "(Stern-Geary with slopes), as JSON.");
    lpr->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    lpr->add_option("FILE", o->file, "Data file")->required();
    lpr->add_option("--cycle", o->cycle, "Cycle number (default: the first)");
    lpr->add_option("--window", o->window,
                    "Half width of the window around Ecorr, V (default 0.010)")
        ->check(CLI::PositiveNumber);
    auto* ba =
        lpr->add_option("--ba", o->Ba, "Anodic Tafel slope, V/decade")->check(CLI::PositiveNumber);
    auto* bc = lpr->add_option("--bc", o->Bc, "Cathodic Tafel slope, V/decade")
                   ->check(CLI::PositiveNumber);
    ba->needs(bc);
    bc->needs(ba);
    // exitCode is captured by reference, so the caller's variable must still exist when the parser
    // runs the callback.
    lpr->callback([o, &exitCode] { exitCode = runLpr(*o); });
}

}  // namespace quellon::cli
