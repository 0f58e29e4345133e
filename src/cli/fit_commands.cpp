// quellon-cli commands on circuit models: fit, models.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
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
#include "core/config/fit_model_list.h"
#include "core/config/program_dir.h"
#include "core/data/family.h"
#include "core/fitting/circuit.h"
#include "core/fitting/fit_engine.h"
#include "core/fitting/fit_spectrum.h"
#include "core/formats/loader.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

const Message kNoSpectrum{"Warning", "This file doasn't have valid spectrum."};

// The executable's directory when writable, else the per-user data folder;
// QUELLON_HOME wins over both.
std::string programDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string exeDir = ec ? std::string() : exe.parent_path().string();
    std::string userDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        userDir = std::string(xdg) + "/quellon";
    else if (const char* home = std::getenv("HOME"); home && *home)
        userDir = std::string(home) + "/.local/share/quellon";
    else
        userDir = ".";
    const std::string dir = resolveProgramDir(exeDir, userDir);
    std::string keptAs;
    ensureConfigFile(dir, &keptAs);
    if (!keptAs.empty()) {
        const Message m = keptConfigMessage(keptAs);
        std::cerr << cp1252ToUtf8(m.title) << ": " << cp1252ToUtf8(m.text) << "\n";
    }
    return dir;
}

class StderrLog : public LogSink {
  public:
    void line(const std::string& text) override { std::cerr << cp1252ToUtf8(text) << "\n"; }
};

struct StartValue {
    std::string name;
    double value = 0.0;
};

// "NAME=VALUE" items of --start; a malformed one is a usage error.
std::vector<StartValue> parseStart(const std::vector<std::string>& items) {
    std::vector<StartValue> out;
    for (const std::string& item : items) {
        const std::size_t eq = item.find('=');
        StartValue v;
        if (eq == std::string::npos || eq == 0)
            throw CLI::ValidationError("--start", "expected NAME=VALUE: " + item);
        v.name = item.substr(0, eq);
        const char* first = item.data() + eq + 1;
        const char* last = item.data() + item.size();
        const auto r = std::from_chars(first, last, v.value);
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v.value))
            throw CLI::ValidationError("--start", "not a number: " + item);
        out.push_back(std::move(v));
    }
    return out;
}

struct FitOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    std::string model;
    int modelIndex = -1;
    bool byIndex = false;
    int cycle = 0;
    bool cycleGiven = false;
    std::vector<StartValue> start;
    bool log = false;
    std::optional<int> maxIterations;
};

// The model to fit and the starting-value rule its list position gives.
struct ChosenModel {
    CircuitModel model;
    std::string name;
    int rule = -1;
    bool inList = false;
};

std::optional<Message> chooseModel(const FitOptions& o, const ModelList& list, ChosenModel& out) {
    const FitModel* stored = nullptr;
    int position = -1;
    if (o.byIndex) {
        if (o.modelIndex < 0 || o.modelIndex >= static_cast<int>(list.models.size()))
            return Message{"Warning", formatC("There is no model at position %d of the model list.",
                                              o.modelIndex)};
        position = o.modelIndex;
    } else {
        for (std::size_t i = 0; i < list.models.size() && position < 0; ++i)
            if (list.models[i].name == o.model) position = static_cast<int>(i);
        for (std::size_t i = 0; i < list.models.size() && position < 0; ++i)
            if (list.models[i].formula == o.model) position = static_cast<int>(i);
    }
    if (position >= 0) {
        stored = &list.models[static_cast<std::size_t>(position)];
        if (auto m = out.model.load(stored->formula, stored->elements)) return m;
        out.name = stored->name;
        out.rule = startRuleFor(position, stored->formula);
        out.inList = true;
        return std::nullopt;
    }
    if (auto m = out.model.setFormula(o.model)) return m;
    out.name = o.model;
    return std::nullopt;
}

// --start over the model's values: names must exist; a formula outside the
// list needs them all; a fit from stored values needs them positive.
std::optional<Message> applyStart(const FitOptions& o, ChosenModel& chosen) {
    if (chosen.rule >= 0 && !o.start.empty())
        return Message{
            "Warning",
            "The starting values of this model come from its own rule; --start does not apply."};
    std::vector<ModelParameter> params = chosen.model.parameters();
    std::vector<double> values = chosen.model.parameterValues();
    std::vector<bool> named(params.size(), false);
    for (const StartValue& s : o.start) {
        bool found = false;
        for (std::size_t k = 0; k < params.size(); ++k) {
            if (params[k].name == s.name) {
                values[k] = s.value;
                named[k] = found = true;
            }
        }
        if (!found) return Message{"Warning", "The model has no parameter " + s.name + "."};
    }
    if (!chosen.inList) {
        std::string missing;
        for (std::size_t k = 0; k < params.size(); ++k)
            if (!named[k]) missing += (missing.empty() ? "" : ", ") + params[k].name;
        if (!missing.empty())
            return Message{"Warning", "Give the starting values of " + missing + " with --start."};
    }
    chosen.model.setParameters(values);
    if (chosen.rule < 0) return nonPositiveStartingValue(chosen.model.parameters());
    return std::nullopt;
}

int runFit(const FitOptions& o) {
    const std::string dir = programDir();
    const ModelList list = readModels(dir);
    for (const Message& w : list.warnings)
        std::cerr << cp1252ToUtf8(w.title) << ": " << cp1252ToUtf8(w.text) << "\n";
    ChosenModel chosen;
    if (auto m = chooseModel(o, list, chosen)) return refuse(*m);
    if (auto m = applyStart(o, chosen)) return refuse(*m);

    if (!spectrumColumns(o.family)) return refuse(kNoSpectrum);
    ReadResult r = readDataFile(o.file, o.family);
    if (!r.data) return refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
    const std::vector<int> cycles = spectrumCycles(*r.data);
    if (cycles.empty()) return refuse(kNoSpectrum);
    const int cycle = o.cycleGiven ? o.cycle : cycles.front();
    if (std::find(cycles.begin(), cycles.end(), cycle) == cycles.end())
        return refuse(Message{"Warning", formatC("Cycle %d has no spectrum points.", cycle)});
    const Spectrum spectrum = cycleSpectrum(*r.data, cycle);

    StderrLog stderrLog;
    LogSink* log = o.log ? &stderrLog : nullptr;
    if (log) {
        log->line("Model: " + chosen.name);
        log->line("Start analysing file ...");
        log->line(r.data->path);
    }
    FitEngine engine(chosen.model);
    engine.prepare(spectrum.frequency, spectrum.zre, spectrum.zim);
    FitRequest request;
    request.cycle = cycle;
    request.startRule = chosen.rule;
    if (o.maxIterations) request.maxIterations = *o.maxIterations;
    const auto t0 = std::chrono::steady_clock::now();
    const int status = engine.fit(request, log);
    const auto t1 = std::chrono::steady_clock::now();
    if (log) {
        log->line("");
        log->line(fitStatusLine(status));
    }

    ordered_json out;
    out["status"] = status;
    out["iterations"] = engine.iterations();
    out["sumOfSquares"] = engine.sumOfSquares();
    out["points"] = engine.pointCount();
    out["elapsedMs"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    ordered_json params = ordered_json::array();
    const std::vector<ModelParameter> fitted = chosen.model.parameters();
    const auto errors = engine.errors();
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        params.push_back({{"name", cp1252ToUtf8(fitted[k].name)},
                          {"value", fitted[k].value},
                          {"stdError", k < errors.size() ? errors[k] : 0.0},
                          {"unit", cp1252ToUtf8(fitted[k].unit)}});
    }
    out["parameters"] = params;
    std::cout << out.dump(2) << "\n";
    return 0;
}

int runModels() {
    const std::string dir = programDir();
    const ModelList list = readModels(dir);
    for (const Message& w : list.warnings)
        std::cerr << cp1252ToUtf8(w.title) << ": " << cp1252ToUtf8(w.text) << "\n";
    ordered_json out = ordered_json::array();
    for (std::size_t i = 0; i < list.models.size(); ++i) {
        const FitModel& m = list.models[i];
        ordered_json params = ordered_json::array();
        for (const CircuitElement& e : m.elements) {
            params.push_back({{"name", cp1252ToUtf8(e.name1)},
                              {"value", e.value1},
                              {"unit", cp1252ToUtf8(e.unit1)}});
            if (elementParameterCount(e.type) == 2)
                params.push_back({{"name", cp1252ToUtf8(e.name2)},
                                  {"value", e.value2},
                                  {"unit", cp1252ToUtf8(e.unit2)}});
        }
        out.push_back({{"index", i},
                       {"name", cp1252ToUtf8(m.name)},
                       {"formula", cp1252ToUtf8(m.formula)},
                       {"picture", cp1252ToUtf8(m.storedPicture)},
                       {"parameters", params}});
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}

}  // namespace

void addFitCommands(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<FitOptions>();  // lives as long as the callbacks that hold it
    auto startItems = std::make_shared<std::vector<std::string>>();

    auto* fit = app.add_subcommand("fit",
                                   "Fit a circuit model to one series of a data file's impedance "
                                   "spectrum and print the result as JSON.");
    fit->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    fit->add_option("FILE", o->file, "Data file")->required();
    auto* model = fit->add_option("--model", o->model,
                                  "Name or formula of a model of the list, or a new formula");
    auto* index =
        fit->add_option("--model-index", o->modelIndex, "Position in the model list, from 0");
    model->excludes(index);
    auto* cycle = fit->add_option("--cycle", o->cycle, "Series to fit (default: the first)");
    fit->add_option("--max-iterations", o->maxIterations, "Iteration limit (default: 1000)")
        ->check(CLI::Range(1, 1000000));
    fit->add_option("--start", *startItems, "Starting values NAME=VALUE,...")->delimiter(',');
    fit->add_flag("--log", o->log, "Print the progress lines on stderr");
    fit->callback([o, startItems, model, index, cycle, &exitCode] {
        if (model->count() + index->count() != 1)
            throw CLI::RequiredError("--model or --model-index");
        o->byIndex = index->count() > 0;
        o->cycleGiven = cycle->count() > 0;
        o->start = parseStart(*startItems);
        exitCode = runFit(*o);
    });

    auto* models = app.add_subcommand("models", "Print the model list of config.ini as JSON.");
    models->callback([&exitCode] { exitCode = runModels(); });
}

}  // namespace quellon::cli
