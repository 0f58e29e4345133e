// quellon-cli commands of the corrosion analyses: tafel.
#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"
#include "core/formats/loader.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

struct TafelOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    int analysis = TAFEL_ACTIVATION;
    std::optional<int> cycle;
    std::optional<double> emin, emax;
};

int runTafel(const TafelOptions& o) {
    ReadResult read = readDataFile(o.file, o.family);
    if (!read.data) return refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    TafelOpen opened = openTafel(*read.data);
    if (!opened.data) return refuse(*opened.refusal);
    const TafelData& data = *opened.data;

    const int cycle = o.cycle.value_or(data.cycles.front());
    const float emin = o.emin ? static_cast<float>(*o.emin) : data.initialEmin;
    const float emax = o.emax ? static_cast<float>(*o.emax) : data.initialEmax;
    TafelRangeResult range = tafelRange(data, cycle, emin, emax);
    if (range.refusal) return refuse(*range.refusal);
    if (range.range.empty()) return refuse(Message{"Error.", "There are no correct data in table."});

    // The fit works in mV and uA/cm2.
    std::vector<float> E = range.range.E, j = range.range.j;
    for (float& v : E) v *= 1000.0f;
    for (float& v : j) v *= 1000000.0f;
    TafelResult result;
    result.analysisType = o.analysis;
    const auto started = std::chrono::steady_clock::now();
    const TafelFitOutcome out = Tafel_fit(E, j, result);
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    const bool shown = out.status == TAFEL_CONVERGED || out.status == TAFEL_ITERATION_LIMIT;
    auto value = [&](double v) { return shown ? ordered_json(v) : ordered_json(nullptr); };
    const bool diffusion = o.analysis == TAFEL_ACTIVATION_DIFFUSION;
    ordered_json json;
    json["status"] = out.status;
    json["Ekor"] = value(result.Ekor);
    json["Jkor"] = value(result.Jkor);
    json["Ba"] = value(result.Ba);
    json["Bc"] = value(result.Bc);
    json["Jc"] = value(diffusion ? result.Jc : 0.0);
    json["JLc"] = value(diffusion ? result.JLc : 0.0);
    json["Rpol"] = value(result.Rpol);
    json["points"] = range.range.E.size();
    json["iterations"] = out.iterations;
    json["sumOfSquares"] = out.sumOfSquares;
    json["elapsedMs"] = elapsedMs;
    std::cout << json.dump(2) << "\n";
    return 0;
}

}  // namespace

void addAnalysisCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<TafelOptions>();
    auto* tafel = app.add_subcommand("tafel", "Fit a polarisation curve (Tafel analysis) and print the result as JSON.");
    tafel->add_option("--family", o->family, "File family")->required()->transform(CLI::CheckedTransformer(o->families));
    tafel->add_option("FILE", o->file, "Data file")->required();
    tafel->add_option("--analysis", o->analysis, "1 activation, 2 activation + diffusion")
        ->required()
        ->check(CLI::IsMember({TAFEL_ACTIVATION, TAFEL_ACTIVATION_DIFFUSION}));
    tafel->add_option("--cycle", o->cycle, "Cycle number (default: the first)");
    auto* emin = tafel->add_option("--emin", o->emin, "Lower end of the E window, V");
    auto* emax = tafel->add_option("--emax", o->emax, "Upper end of the E window, V");
    emin->needs(emax);
    emax->needs(emin);
    tafel->callback([o, &exitCode] { exitCode = runTafel(*o); });
}

}  // namespace quellon::cli
