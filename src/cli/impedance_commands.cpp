// quellon-cli commands on impedance spectra: the Kramers-Kronig test (kk) and
// one model fitted to every spectrum of a series (fit-series).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/fit_model_list.h"
#include "core/config/program_dir.h"
#include "core/fitting/fit_spectrum.h"
#include "core/fitting/kramers_kronig.h"
#include "core/fitting/series_fit.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Returns the wall time since t0 in milliseconds as a double, read from the steady clock so that a
// change of the system clock during the run cannot make it jump or go negative.
double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ---- kk

struct KkCliOptions {
    // Maps each family key to its family number; the --family option's CheckedTransformer turns
    // the key typed on the command line into the number stored in family.
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    // Stays 0 when --cycle is absent, so cycle alone cannot tell an explicit --cycle 0 from no
    // option at all; cycleGiven is what decides.
    int cycle = 0;
    // Set in the subcommand callback from the option's count; when false, readSpectrum gets
    // nullopt and falls back to the file's first spectrum cycle.
    bool cycleGiven = false;
    KkOptions test;
};

// Reads one cycle's spectrum, runs the test on it and prints the result as indented JSON on
// stdout. It returns readSpectrum's code when reading fails (that function has already printed
// why), 1 when the test reports a failure, and 0 otherwise.
int runKk(const KkCliOptions& o) {
    SpectrumInput in =
        readSpectrum(o.family, o.file, o.cycleGiven ? std::optional<int>(o.cycle) : std::nullopt);
    // An empty data pointer is readSpectrum's only sign of failure; code then already holds the
    // exit status.
    if (!in.data) return in.code;
    const Spectrum& s = in.spectrum;

    // The timer covers only the test, not the reading of the file.
    const auto t0 = std::chrono::steady_clock::now();
    const KkResult k = kramersKronig(s.frequency, s.zre, s.zim, o.test);
    const double ms = msSince(t0);
    if (!k.ok) return refuse(Message{"Warning", k.message});

    ordered_json out;
    out["M"] = k.m;
    out["mu"] = k.mu;
    // The verdict is held as CP1252 text; nlohmann's dump throws on invalid UTF-8 by default, so
    // it is converted before it is stored.
    out["verdict"] = cp1252ToUtf8(k.verdict);
    out["points"] = s.size();
    out["frequency"] = s.frequency;
    out["residualsRe"] = k.residualRe;
    out["residualsIm"] = k.residualIm;
    out["elapsedMs"] = ms;
    std::cout << out.dump(2) << "\n";
    return 0;
}

// ---- fit-series

struct SeriesCliOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::vector<std::string> files;
    std::string model;
    int modelIndex = -1;
    bool byIndex = false;
    bool allCycles = false;
    int maxIterations = 1000;
    std::string table;
};

// A model of the list by position, name or formula (with its starting-value
// rule), else a new formula, which needs no rule: its stored values are 0,
// so the caller refuses it as non-positive.
std::optional<Message> chooseModel(const SeriesCliOptions& o, const ModelList& list,
                                   CircuitModel& model, std::string& name, int& rule) {
    // Stays -1 until a model of the list is chosen; -1 afterwards means the text is taken as a new
    // formula.
    int position = -1;
    if (o.byIndex) {
        // An out-of-range index is refused; for example, with three stored models only 0, 1 and 2
        // are accepted.
        if (o.modelIndex < 0 || o.modelIndex >= static_cast<int>(list.models.size()))
            return Message{"Warning", formatC("There is no model at position %d of the model list.",
                                              o.modelIndex)};
        position = o.modelIndex;
    } else {
        // Name and formula are both compared; the loop stops at the first match, so an earlier
        // entry wins when several match.
        for (std::size_t i = 0; i < list.models.size() && position < 0; ++i)
            if (list.models[i].name == o.model || list.models[i].formula == o.model)
                position = static_cast<int>(i);
    }
    if (position < 0) {
        // setFormula returns a message when the text cannot be used as a formula, and that message
        // is passed back to be refused.
        if (auto m = model.setFormula(o.model)) return m;
        name = o.model;
        // -1 tells fitSeries that there is no starting-value rule.
        rule = -1;
        return nonPositiveStartingValue(model.parameters());
    }
    const FitModel& stored = list.models[static_cast<std::size_t>(position)];
    // The stored formula is loaded with its stored element values, which become the starting
    // values.
    if (auto m = model.load(stored.formula, stored.elements)) return m;
    name = stored.name;
    rule = startRuleFor(position, stored.formula);
    // A stored model without a rule must carry usable starting values of its own, so its values
    // are checked just as a new formula's are.
    if (rule < 0) return nonPositiveStartingValue(model.parameters());
    return std::nullopt;
}

// Works in a fixed order: guard the output path, read the model list, choose the model, check that
// the family has spectra, read every file, fit, write the optional table and print JSON. Any
// refusal returns 1 before later steps run, so a failing input file means nothing is fitted or
// written.
int runSeries(const SeriesCliOptions& o) {
    // Checked before anything is read, so the table can never be written over one of the input
    // files.
    for (const std::string& f : o.files)
        if (!o.table.empty() && isSameFile(f, o.table)) return refuse(kOutputIsInput);
    const ModelList list = readModels(programDir());
    // Problems in the model list are only reported on stderr; they do not stop the command.
    for (const Message& w : list.warnings)
        std::cerr << cp1252ToUtf8(w.title) << ": " << cp1252ToUtf8(w.text) << "\n";
    CircuitModel model;
    std::string name;
    int rule = -1;
    if (auto m = chooseModel(o, list, model, name, rule)) return refuse(*m);
    if (!spectrumColumns(o.family)) return refuse(kNoSpectrum);

    std::vector<SeriesSpectrum> spectra;
    for (const std::string& file : o.files) {
        ReadResult r = readDataFile(file, o.family);
        if (!r.data) return refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
        std::vector<SeriesSpectrum> of = seriesSpectra(*r.data);
        if (of.empty()) return refuse(Message{"Warning", kNoSpectrum.text + " (" + file + ")"});
        // Every file has at least one spectrum here, so resize(1) keeps its first; for example, a
        // file with three cycles contributes one spectrum unless --all-cycles is given.
        if (!o.allCycles) of.resize(1);
        // Spectra are appended in file order and, within a file, in cycle order; this is the order
        // fitSeries works through them.
        for (SeriesSpectrum& s : of) spectra.push_back(std::move(s));
    }

    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<SeriesFitRow> rows = fitSeries(model, rule, spectra, o.maxIterations);
    const double ms = msSince(t0);

    // The table is written only when --table is given. Its whole text goes into the writer's
    // buffer and is committed once; a writer that did not open, or a failed commit, is refused,
    // with the read-only text when the error is ReadOnly.
    if (!o.table.empty()) {
        AtomicFileWriter w(o.table);
        w.buffer() = seriesFitTable(model, rows);
        if (!w.isOpen() || !w.commit())
            return refuse(Message{"Error!", w.error() == WriteError::ReadOnly
                                                ? std::string(kReadOnlyText)
                                                : "Cannot write " + o.table + "."});
    }

    // Parameter names and units come from the model; each row lists at most as many entries as
    // both the parameters and its values allow, and a missing standard error is printed as 0.0.
    const std::vector<ModelParameter> params = model.parameters();
    ordered_json out = ordered_json::array();
    for (const SeriesFitRow& row : rows) {
        ordered_json p = ordered_json::array();
        for (std::size_t k = 0; k < params.size() && k < row.values.size(); ++k)
            p.push_back({{"name", cp1252ToUtf8(params[k].name)},
                         {"value", row.values[k]},
                         {"stdError", k < row.errors.size() ? row.errors[k] : 0.0},
                         {"unit", cp1252ToUtf8(params[k].unit)}});
        ordered_json item;
        item["file"] = pathText(row.source);
        item["cycle"] = row.cycle;
        // The time key appears only for rows that carry one, so consumers must treat it as
        // optional.
        if (row.hasTime) item["time"] = row.elapsed;
        item["status"] = static_cast<int>(row.status);
        item["converged"] = row.converged();
        item["iterations"] = row.iterations;
        item["sumOfSquares"] = row.sumOfSquares;
        item["points"] = row.points;
        item["parameters"] = p;
        out.push_back(item);
    }
    // The count and timing go to stderr so that stdout holds nothing but the JSON array.
    std::cerr << formatC("%zu spectra fitted in %.1f ms", rows.size(), ms) << "\n";
    std::cout << out.dump(2) << "\n";
    return 0;
}

}  // namespace

void addImpedanceCommands(CLI::App& app, int& exitCode) {
    // The options live in a shared_ptr captured by the callback, because they must outlive this
    // function until parsing runs the callback; exitCode is written through its reference.
    auto k = std::make_shared<KkCliOptions>();
    auto* kk = app.add_subcommand(
        "kk", "Kramers-Kronig test of one series of a data file's impedance spectrum (JSON).");
    kk->add_option("--family", k->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(k->families));
    kk->add_option("FILE", k->file, "Data file")->required();
    // The option pointer is kept so that the callback can tell from its count whether --cycle was
    // given.
    auto* cycle = kk->add_option("--cycle", k->cycle, "Series to test (default: the first)");
    const std::map<std::string, KkFit> fits{
        {"complex", KkFit::Complex}, {"real", KkFit::Real}, {"imag", KkFit::Imag}};
    kk->add_option("--fit", k->test.fit, "Parts fitted: complex (default), real or imag")
        ->transform(CLI::CheckedTransformer(fits));
    kk->add_flag("--capacitance", k->test.capacitance, "Add a series capacitance");
    kk->add_option("--cutoff", k->test.cutoff, "Stop at the first M with mu <= this (0.85)")
        ->check(CLI::Range(0.0, 1.0));
    kk->add_option("--max-m", k->test.maxM, "Largest number of RC elements (50)")
        ->check(CLI::Range(1, 1000));
    // CLI11 runs this callback only after the kk subcommand has been parsed, so every option value
    // is already stored.
    kk->callback([k, cycle, &exitCode] {
        k->cycleGiven = cycle->count() > 0;
        exitCode = runKk(*k);
    });

    auto s = std::make_shared<SeriesCliOptions>();
    auto* fs = app.add_subcommand(
        "fit-series",
        "Fit one circuit model to every spectrum of the files (the first series of each, or "
        "every series with --all-cycles), each from the previous result; JSON array.");
    fs->add_option("--family", s->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(s->families));
    fs->add_option("FILE", s->files, "Data files, fitted in this order")->required();
    auto* model = fs->add_option("--model", s->model, "Name or formula of a model of the list");
    auto* index =
        fs->add_option("--model-index", s->modelIndex, "Position in the model list, from 0");
    // Giving both options is a parse error; giving neither is caught in the callback below.
    model->excludes(index);
    fs->add_flag("--all-cycles", s->allCycles, "Every series of each file");
    fs->add_option("--max-iterations", s->maxIterations, "Iteration limit per fit (1000)")
        ->check(CLI::Range(1, 1000000));
    fs->add_option("--table", s->table, "Also write the table (tab-separated text) to this file");
    fs->callback([s, model, index, &exitCode] {
        // Exactly one of the two must be present; the RequiredError thrown here leaves parse like
        // any other parse error, and main turns it into exit code 2.
        if (model->count() + index->count() != 1)
            throw CLI::RequiredError("--model or --model-index");
        // A present --model-index selects by position; otherwise the --model text is looked up by
        // name or formula.
        s->byIndex = index->count() > 0;
        exitCode = runSeries(*s);
    });
}

}  // namespace quellon::cli
