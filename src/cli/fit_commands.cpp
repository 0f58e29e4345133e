// quellon-cli commands on circuit models: fit, simulate, models.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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

// Log sink that prints each progress line on stderr as UTF-8; runFit uses it only with --log.
class StderrLog : public LogSink {
  public:
    void line(const std::string& text) override { std::cerr << cp1252ToUtf8(text) << "\n"; }
};

// One NAME=VALUE pair from --start, --fix or --values.
struct StartValue {
    std::string name;
    double value = 0.0;
};

// Accepts text only if all of it parses and the value is finite: "1e-3" passes, while "1.5x", "",
// "+2" and "inf" fail; from_chars ignores the locale.
bool parseNumber(std::string_view text, double& value) {
    const char* last = text.data() + text.size();
    const auto r = std::from_chars(text.data(), last, value);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(value);
}

// "NAME=VALUE" items of --start, --fix or --values; a malformed one is a usage error.
std::vector<StartValue> parseStart(const std::vector<std::string>& items,
                                   const std::string& option = "--start") {
    std::vector<StartValue> out;
    for (const std::string& item : items) {
        const std::size_t eq = item.find('=');
        StartValue v;
        // Rejects an item with no '=' and one with an empty name such as "=5".
        if (eq == std::string::npos || eq == 0)
            throw CLI::ValidationError(option, "expected NAME=VALUE: " + item);
        // The name runs up to the first '=' and the value is all the rest, so "R1=2=3" fails as
        // not a number, and so does an empty value.
        v.name = item.substr(0, eq);
        if (!parseNumber(std::string_view(item).substr(eq + 1), v.value))
            throw CLI::ValidationError(option, "not a number: " + item);
        out.push_back(std::move(v));
    }
    return out;
}

// Bounds of one parameter; a side left empty keeps its default, so "R1=:100" gives lower 0 and
// upper 100.
struct BoundValue {
    std::string name;
    double lower = 0.0;
    double upper = std::numeric_limits<double>::infinity();
};

// "NAME=LO:HI" items of --bounds; either side may be left empty (no bound).
std::vector<BoundValue> parseBounds(const std::vector<std::string>& items) {
    std::vector<BoundValue> out;
    for (const std::string& item : items) {
        const std::size_t eq = item.find('=');
        // The colon is searched from the '=' onward, so a colon inside the name is never taken as
        // the separator; "R1=1e-3:5" gives lo "1e-3" and hi "5".
        const std::size_t colon = item.find(':', eq == std::string::npos ? 0 : eq);
        if (eq == std::string::npos || eq == 0 || colon == std::string::npos)
            throw CLI::ValidationError("--bounds", "expected NAME=LO:HI: " + item);
        BoundValue b;
        b.name = item.substr(0, eq);
        // The part between '=' and ':', whose length is colon - eq - 1; "R1=:5" gives an empty lo.
        const std::string_view lo = std::string_view(item).substr(eq + 1, colon - eq - 1);
        const std::string_view hi = std::string_view(item).substr(colon + 1);
        if ((!lo.empty() && !parseNumber(lo, b.lower)) ||
            (!hi.empty() && !parseNumber(hi, b.upper)))
            throw CLI::ValidationError("--bounds", "not a number: " + item);
        out.push_back(std::move(b));
    }
    return out;
}

// Options of fit and of simulate, each subcommand having its own instance; cycleGiven tells an
// explicit --cycle 0 apart from an absent one, and byIndex says whether modelIndex or model picks
// the model.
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
    std::vector<StartValue> fix;
    std::vector<BoundValue> bounds;
    FitWeighting weighting = FitWeighting::kModulus;
    bool plainStart = false;
    // simulate
    std::vector<double> frequencies;
    bool fromFile = false;
};

// The model to fit and the starting-value rule its list position gives.
struct ChosenModel {
    CircuitModel model;
    std::string name;
    int rule = -1;
    bool inList = false;
};

// By index, the position must lie inside the list. By text, a model's name is matched first and
// its formula second. Text matching neither is parsed as a new formula. Any load or parse problem
// is returned as a message.
std::optional<Message> chooseModel(const FitOptions& o, const ModelList& list, ChosenModel& out) {
    const FitModel* stored = nullptr;
    int position = -1;
    if (o.byIndex) {
        if (o.modelIndex < 0 || o.modelIndex >= static_cast<int>(list.models.size()))
            return Message{"Warning", formatC("There is no model at position %d of the model list.",
                                              o.modelIndex)};
        position = o.modelIndex;
    } else {
        // The position < 0 condition stops each loop at the first match, so for duplicate names
        // the earlier entry wins, and a name match beats a formula match anywhere in the list.
        for (std::size_t i = 0; i < list.models.size() && position < 0; ++i)
            if (list.models[i].name == o.model) position = static_cast<int>(i);
        for (std::size_t i = 0; i < list.models.size() && position < 0; ++i)
            if (list.models[i].formula == o.model) position = static_cast<int>(i);
    }
    if (position >= 0) {
        stored = &list.models[static_cast<std::size_t>(position)];
        if (auto m = out.model.load(stored->formula, stored->elements)) return m;
        out.name = stored->name;
        // The starting rule depends on the list position and the stored formula; chooseModel keeps
        // whatever startRuleFor returns, and a negative value means no rule.
        out.rule = startRuleFor(position, stored->formula);
        out.inList = true;
        return std::nullopt;
    }
    // A model outside the list keeps rule -1 and inList false, so applyStart demands a value for
    // every parameter.
    if (auto m = out.model.setFormula(o.model)) return m;
    out.name = o.model;
    return std::nullopt;
}

// --start over the model's values: names must exist; a formula outside the
// list needs them all; a fit from stored values needs them positive.
std::optional<Message> applyStart(const FitOptions& o, ChosenModel& chosen,
                                  const char* option = "--start") {
    // A model with a starting rule takes no --start at all, even for names that exist.
    if (chosen.rule >= 0 && !o.start.empty())
        return Message{
            "Warning",
            "The starting values of this model come from its own rule; --start does not apply."};
    std::vector<ModelParameter> params = chosen.model.parameters();
    std::vector<double> values = chosen.model.parameterValues();
    std::vector<bool> named(params.size(), false);
    for (const StartValue& s : o.start) {
        bool found = false;
        // The loop does not stop at a match, so every parameter bearing the name is set; when a
        // name is given twice, the later item wins.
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
            return Message{
                "Warning",
                "Give the " +
                    std::string(option == std::string("--start") ? "starting values" : "values") +
                    " of " + missing + " with " + option + "."};
    }
    // The values are stored before the check below, so that check sees the values given by the
    // user.
    chosen.model.setParameters(values);
    // rule < 0 covers list models without a rule, new formulas and every call from simulate.
    if (chosen.rule < 0) return nonPositiveStartingValue(chosen.model.parameters());
    return std::nullopt;
}

// The limits of the fit: the default exponent bounds (not with
// --plain-start), then --bounds, then --fix; every name must exist.
std::optional<Message> buildLimits(const FitOptions& o, const CircuitModel& model,
                                   std::vector<ParameterLimit>& limits) {
    const std::vector<ModelParameter> params = model.parameters();
    // With --plain-start each parameter gets a default-constructed limit; otherwise defaultLimits
    // supplies the exponent bounds.
    limits = o.plainStart ? std::vector<ParameterLimit>(params.size()) : defaultLimits(model);
    auto find = [&](const std::string& name) {
        for (std::size_t k = 0; k < params.size(); ++k)
            if (params[k].name == name) return static_cast<int>(k);
        return -1;
    };
    // Bounds are applied before --fix, so a parameter named in both ends up held at its --fix
    // value; for a name repeated in one option, the last item wins.
    for (const BoundValue& b : o.bounds) {
        const int k = find(b.name);
        if (k < 0) return Message{"Warning", "The model has no parameter " + b.name + "."};
        limits[static_cast<std::size_t>(k)].lower = b.lower;
        limits[static_cast<std::size_t>(k)].upper = b.upper;
    }
    for (const StartValue& f : o.fix) {
        const int k = find(f.name);
        if (k < 0) return Message{"Warning", "The model has no parameter " + f.name + "."};
        limits[static_cast<std::size_t>(k)].fixed = true;
        limits[static_cast<std::size_t>(k)].value = f.value;
    }
    // badLimit has the last word over the combined limits and returns a message for any it
    // rejects.
    return badLimit(params, limits);
}

// Model choice, starting values and limits are all checked before the data file is read, so a bad
// model or option refuses without touching the file.
int runFit(const FitOptions& o) {
    const std::string dir = programDir();
    const ModelList list = readModels(dir);
    for (const Message& w : list.warnings)
        std::cerr << cp1252ToUtf8(w.title) << ": " << cp1252ToUtf8(w.text) << "\n";
    ChosenModel chosen;
    if (auto m = chooseModel(o, list, chosen)) return refuse(*m);
    if (auto m = applyStart(o, chosen)) return refuse(*m);
    std::vector<ParameterLimit> limits;
    if (auto m = buildLimits(o, chosen.model, limits)) return refuse(*m);

    // The cycle is passed only when --cycle was given; otherwise readSpectrum chooses the series,
    // and a failed read returns its code as the exit status.
    SpectrumInput in =
        readSpectrum(o.family, o.file, o.cycleGiven ? std::optional<int>(o.cycle) : std::nullopt);
    if (!in.data) return in.code;
    // The cycle actually read, which goes into the fit request.
    const int cycle = in.cycle;
    const Spectrum& spectrum = in.spectrum;

    StderrLog stderrLog;
    // A null sink turns off both the progress lines here and those that engine.fit writes.
    LogSink* log = o.log ? &stderrLog : nullptr;
    if (log) {
        log->line("Model: " + chosen.name);
        log->line("Start analysing file ...");
        log->line(in.data->path);
    }
    FitEngine engine(chosen.model);
    // The spectrum is handed to the engine before fit runs on it.
    engine.prepare(spectrum.frequency, spectrum.zre, spectrum.zim);
    FitRequest request;
    request.cycle = cycle;
    // -1 here means that the model has no starting rule of its own.
    request.startRule = chosen.rule;
    // Without --max-iterations, FitRequest keeps its own default.
    if (o.maxIterations) request.maxIterations = *o.maxIterations;
    request.limits = limits;
    request.weighting = o.weighting;
    // --plain-start also turns off the search over several starts.
    request.searchStarts = !o.plainStart;
    // The timing covers engine.fit alone and is reported as elapsedMs.
    const auto t0 = std::chrono::steady_clock::now();
    const FitSummary summary = engine.fit(request, log);
    const auto t1 = std::chrono::steady_clock::now();
    if (log) {
        log->line("");
        log->line(fitStatusLine(summary.status));
    }

    ordered_json out;
    out["status"] = static_cast<int>(summary.status);
    out["iterations"] = summary.iterations;
    out["sumOfSquares"] = summary.sumOfSquares;
    out["chi2"] = engine.chiSquare();
    out["reducedChi2"] = engine.reducedChiSquare();
    out["weighting"] = std::string(weightingName(o.weighting));
    out["start"] = engine.startName();
    out["points"] = engine.pointCount();
    out["elapsedMs"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    ordered_json params = ordered_json::array();
    const std::vector<ModelParameter> fitted = chosen.model.parameters();
    const auto errors = engine.errors();
    // Parameters the engine does not report on (k >= count) get stdError 0 and are shown as
    // neither fixed nor at a bound.
    const int count = std::min(static_cast<int>(fitted.size()), engine.parameterCount());
    for (int k = 0; k < static_cast<int>(fitted.size()); ++k) {
        const auto uk = static_cast<std::size_t>(k);
        const double err = k < count ? errors[uk] : 0.0;
        params.push_back(
            {{"name", cp1252ToUtf8(fitted[uk].name)},
             {"value", fitted[uk].value},
             {"stdError", err},
             {"unit", cp1252ToUtf8(fitted[uk].unit)},
             {"fixed", k < count && engine.fixed(k)},
             {"atBound", k < count && engine.atBound(k)},
             {"ci95", {fitted[uk].value - 1.96 * err, fitted[uk].value + 1.96 * err}}});
    }
    out["parameters"] = params;
    ordered_json correlation = ordered_json::array();
    // A count × count correlation matrix, built row by row from engine.correlation.
    for (int k = 0; k < count; ++k) {
        ordered_json row = ordered_json::array();
        for (int l = 0; l < count; ++l) row.push_back(engine.correlation(k, l));
        correlation.push_back(row);
    }
    out["correlation"] = correlation;
    ordered_json warnings = ordered_json::array();
    // The engine's result warnings are listed only when the summary is usable; otherwise the array
    // stays empty.
    if (summary.usable())
        for (const std::string& w : engine.resultWarnings()) warnings.push_back(cp1252ToUtf8(w));
    out["warnings"] = warnings;
    std::cout << out.dump(2) << "\n";
    return 0;
}

// The model's impedance at the given frequencies or at those of a file's series.
int runSimulate(const FitOptions& o) {
    const std::string dir = programDir();
    const ModelList list = readModels(dir);
    for (const Message& w : list.warnings)
        std::cerr << cp1252ToUtf8(w.title) << ": " << cp1252ToUtf8(w.text) << "\n";
    ChosenModel chosen;
    if (auto m = chooseModel(o, list, chosen)) return refuse(*m);
    chosen.rule = -1;  // the values are the user's (or the stored ones), never a rule's
    if (auto m = applyStart(o, chosen, "--values")) return refuse(*m);

    // --frequencies and --from are exclusive, so with --from the series' frequencies replace the
    // empty option list.
    std::vector<double> frequencies = o.frequencies;
    if (o.fromFile) {
        SpectrumInput in = readSpectrum(o.family, o.file,
                                        o.cycleGiven ? std::optional<int>(o.cycle) : std::nullopt);
        if (!in.data) return in.code;
        frequencies = in.spectrum.frequency;
    }
    ordered_json f = ordered_json::array(), re = ordered_json::array(), im = ordered_json::array();
    for (double x : frequencies) {
        const Cplx z = chosen.model.impedance(x);
        f.push_back(x);
        // Non-finite impedance parts are written as JSON null, since a default ordered_json is
        // null, so every array keeps one entry per frequency.
        re.push_back(std::isfinite(z.re) ? ordered_json(z.re) : ordered_json());
        im.push_back(std::isfinite(z.im) ? ordered_json(z.im) : ordered_json());
    }
    ordered_json out;
    out["model"] = cp1252ToUtf8(chosen.model.formula());
    ordered_json params = ordered_json::array();
    for (const ModelParameter& p : chosen.model.parameters())
        params.push_back({{"name", cp1252ToUtf8(p.name)}, {"value", p.value}});
    out["parameters"] = params;
    out["f"] = f;
    out["re"] = re;
    out["im"] = im;
    std::cout << out.dump(2) << "\n";
    return 0;
}

// Lists the models of config.ini with index equal to their list position, the number that
// --model-index takes.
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
            // Elements with two parameters add a second entry, so the parameter list can be longer
            // than the element list.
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
    // Raw --start items, parsed only in the callback, so that a malformed item becomes a CLI11
    // validation error.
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
    // Only the pair is excluded here; the callback also refuses when neither option is given.
    model->excludes(index);
    auto* cycle = fit->add_option("--cycle", o->cycle, "Series to fit (default: the first)");
    fit->add_option("--max-iterations", o->maxIterations, "Iteration limit (default: 1000)")
        ->check(CLI::Range(1, 1000000));
    // Split on commas, so "--start R1=10,C1=1e-6" yields two items.
    fit->add_option("--start", *startItems, "Starting values NAME=VALUE,...")->delimiter(',');
    fit->add_flag("--log", o->log, "Print the progress lines on stderr");
    auto fixItems = std::make_shared<std::vector<std::string>>();
    auto boundItems = std::make_shared<std::vector<std::string>>();
    // The weighting name defaults to "modulus" and is limited by the check below to four names.
    auto weighting = std::make_shared<std::string>("modulus");
    fit->add_option("--fix", *fixItems, "Held parameters NAME=VALUE,...")->delimiter(',');
    fit->add_option("--bounds", *boundItems, "Bounds NAME=LO:HI,... (either side may be empty)")
        ->delimiter(',');
    fit->add_option("--weighting", *weighting,
                    "modulus (default), unit, proportional, calc-modulus")
        ->check(CLI::IsMember({"modulus", "unit", "proportional", "calc-modulus"}));
    fit->add_flag("--plain-start", o->plainStart,
                  "Only the model's own starting rule, no start search and no default bounds");
    fit->callback([o, startItems, fixItems, boundItems, weighting, model, index, cycle, &exitCode] {
        if (model->count() + index->count() != 1)
            throw CLI::RequiredError("--model or --model-index");
        o->byIndex = index->count() > 0;
        o->cycleGiven = cycle->count() > 0;
        o->start = parseStart(*startItems);
        o->fix = parseStart(*fixItems, "--fix");
        o->bounds = parseBounds(*boundItems);
        // The IsMember check already limits the name, so the fallback is kModulus.
        o->weighting = weightingFromName(*weighting).value_or(FitWeighting::kModulus);
        exitCode = runFit(*o);
    });

    // simulate has its own options object, so fields that fit sets in its callback never leak into
    // it.
    auto s = std::make_shared<FitOptions>();
    auto valueItems = std::make_shared<std::vector<std::string>>();
    auto* simulate = app.add_subcommand(
        "simulate",
        "Print a model's impedance (f, Re, Im with Im negative for a capacitive arc) as JSON "
        "for given parameter values, without fitting.");
    auto* sModel = simulate->add_option("--model", s->model,
                                        "Name or formula of a model of the list, or a new formula");
    auto* sIndex =
        simulate->add_option("--model-index", s->modelIndex, "Position in the model list, from 0");
    sModel->excludes(sIndex);
    simulate->add_option("--values", *valueItems, "Parameter values NAME=VALUE,...")
        ->delimiter(',');
    auto* freq =
        simulate->add_option("--frequencies", s->frequencies, "Frequencies in Hz F1,F2,...")
            ->delimiter(',')
            ->check(CLI::PositiveNumber);
    auto* from = simulate->add_option("--from", s->file, "The frequencies of a data file's series");
    freq->excludes(from);
    auto* sFamily = simulate->add_option("--family", s->family, "File family of --from")
                        ->transform(CLI::CheckedTransformer(s->families));
    auto* sCycle =
        simulate->add_option("--cycle", s->cycle, "Series of --from (default: the first)");
    // --family and --from go together, and --cycle is allowed only with --from.
    sFamily->needs(from);
    from->needs(sFamily);
    sCycle->needs(from);
    simulate->callback([s, valueItems, sModel, sIndex, freq, from, sCycle, &exitCode] {
        if (sModel->count() + sIndex->count() != 1)
            throw CLI::RequiredError("--model or --model-index");
        // Exactly one source of frequencies is needed; excludes already stops both, and this test
        // also catches neither.
        if ((freq->count() > 0) == (from->count() > 0))
            throw CLI::RequiredError("--frequencies or --from");
        s->byIndex = sIndex->count() > 0;
        s->cycleGiven = sCycle->count() > 0;
        s->fromFile = from->count() > 0;
        // --values items are applied by applyStart as starting values, named after "--values" in
        // its messages.
        s->start = parseStart(*valueItems, "--values");
        exitCode = runSimulate(*s);
    });

    auto* models = app.add_subcommand("models", "Print the model list of config.ini as JSON.");
    // The model list is read from config.ini on each run, and any read warnings go to stderr.
    models->callback([&exitCode] { exitCode = runModels(); });
}

}  // namespace quellon::cli
