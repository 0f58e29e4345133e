// quellon-cli commands of the corrosion analyses: tafel, epr, coulometry.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "core/analysis/corrosion_params.h"
#include "core/analysis/coulometry.h"
#include "core/analysis/tafel_analysis.h"
#include "core/analysis/tafel_fit.h"
#include "core/common/number.h"
#include "core/formats/loader.h"

using nlohmann::ordered_json;

namespace quellon::cli {

namespace {

// Options of the tafel subcommand, filled by CLI11 before the callback hands them to runTafel. The
// --family transformer maps a name through families, so family holds the family code. Each unset
// optional falls back to a value taken from the opened data.
struct TafelOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    int analysis = TAFEL_ACTIVATION;
    std::optional<int> cycle;
    std::optional<double> emin, emax;
    std::string weighting = "none";
};

// Reads the file, opens it for Tafel analysis, cuts the chosen cycle's E window, fits it and
// prints the result as JSON on stdout. It returns 0, or refuse's exit code 1 at the first refusal.
int runTafel(const TafelOptions& o) {
    ReadResult read = readDataFile(o.file, o.family);
    // A failed read that carries no message of its own is still refused, with a generic bad-format
    // message.
    if (!read.data) return refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    TafelOpen opened = openTafel(*read.data);
    if (!opened.data) return refuse(*opened.refusal);
    const TafelData& data = *opened.data;

    // The cycle defaults to the first entry of data.cycles, and the E bounds default to the data's
    // initial window. Bounds given on the command line are narrowed from double to float for
    // tafelRange.
    const int cycle = o.cycle.value_or(data.cycles.front());
    const float emin = o.emin ? static_cast<float>(*o.emin) : data.initialEmin;
    const float emax = o.emax ? static_cast<float>(*o.emax) : data.initialEmax;
    TafelRangeResult range = tafelRange(data, cycle, emin, emax);
    if (range.refusal) return refuse(*range.refusal);
    // A window with no points is refused even when tafelRange gave no refusal.
    if (range.range.empty())
        return refuse(Message{"Error.", "There are no correct data in table."});

    // Only the fit is timed; reading the file and choosing the range are not part of elapsedMs.
    const auto started = std::chrono::steady_clock::now();
    const TafelFitSummary out = fitTafelRange(range.range.E, range.range.j, o.analysis, nullptr,
                                              tafelFitOptions(tafelWeightingFromName(o.weighting)));
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();

    // When the fit is not usable, every result value and standard error prints as null and
    // warnings as an empty array. status, points, iterations, sumOfSquares and elapsedMs print
    // either way. A missing result becomes a default TafelResult so the same lambda serves both
    // cases.
    const bool shown = out.usable();
    const TafelResult result = out.result.value_or(TafelResult{});
    auto value = [&](double v) { return shown ? ordered_json(v) : ordered_json(nullptr); };
    const bool diffusion = o.analysis == TAFEL_ACTIVATION_DIFFUSION;
    ordered_json json;
    json["status"] = static_cast<int>(out.status);
    json["Ekor"] = value(result.Ekor);
    json["Jkor"] = value(result.Jkor);
    json["Ba"] = value(result.Ba);
    json["Bc"] = value(result.Bc);
    // Jc and JLc belong to the diffusion analysis only; for the activation analysis they print as
    // 0, or as null when the fit is not usable.
    json["Jc"] = value(diffusion ? result.Jc : 0.0);
    json["JLc"] = value(diffusion ? result.JLc : 0.0);
    json["Rpol"] = value(result.Rpol);
    json["points"] = range.range.E.size();
    json["iterations"] = out.iterations;
    json["sumOfSquares"] = out.sumOfSquares;
    json["elapsedMs"] = elapsedMs;
    json["weighting"] = o.weighting;
    // Standard errors in the units of the values; null where there is none.
    const char* names[6] = {"Jkor", "Ba", "Bc", "Ekor", "Jc", "JLc"};
    ordered_json errors;
    for (const char* key : {"Ekor", "Jkor", "Ba", "Bc", "Jc", "JLc"}) {
        const std::size_t k = static_cast<std::size_t>(
            std::find_if(names, names + 6, [&](const char* n) { return std::string(n) == key; }) -
            names);
        const double se = out.stdErrors[k];
        // Indices 0 to 3 are the four activation parameters; Jc and JLc (k = 4 and 5) count only
        // under diffusion. A negative se also prints as null.
        const bool used = diffusion || k < 4;
        errors[key] = shown && used && se >= 0.0 ? ordered_json(se) : ordered_json(nullptr);
    }
    json["stdErrors"] = errors;
    json["warnings"] = shown ? ordered_json(out.warnings) : ordered_json::array();
    std::cout << json.dump(2) << "\n";
    return 0;
}

// Options of the epr subcommand. lines holds the --lines numbers split at commas; the callback
// lets only 4 or 8 of them reach runEpr, and --current and --lines exclude each other.
struct EprOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    int cycle = 0;
    std::optional<double> current;
    std::vector<double> lines;
};

// Returns the data set that was read. On failure it returns null and stores refuse's exit code in
// code; on success code is left untouched, so callers start it at 0.
std::unique_ptr<DataSet> readOrRefuse(const std::string& file, int family, int& code) {
    ReadResult read = readDataFile(file, family);
    if (!read.data) code = refuse(read.message.value_or(Message{"Error!", "Bad file format."}));
    return std::move(read.data);
}

// For example, noCycle(3) gives "There is no cycle 3 in the data."
Message noCycle(int cycle) {
    return Message{"Error.", formatC("There is no cycle %d in the data.", cycle)};
}

int runEpr(const EprOptions& o) {
    int code = 0;
    std::unique_ptr<DataSet> set = readOrRefuse(o.file, o.family, code);
    if (!set) return code;
    CorrosionOpen opened = openCorrosionParams(*set);
    if (!opened.data) return refuse(*opened.refusal);
    // A warning from opening stops the command just as a refusal does: exit code 1, with the
    // warning printed on stderr.
    if (opened.warning) return refuse(*opened.warning);
    const CorrosionData& d = *opened.data;
    // The requested cycle is checked once here, before either branch uses it.
    if (!cycleRows(d.cycle, o.cycle)) return refuse(noCycle(o.cycle));

    ordered_json json;
    // With --current, the JSON holds the cycle's crossings with the constant current level (Epr,
    // Erp, Ia). Otherwise it holds the intersection point of the cursor lines.
    if (o.current) {
        const Crossings c = constantCurrentCrossings(d.E, d.I, d.cycle, o.cycle, *o.current);
        json["cycle"] = o.cycle;
        json["Epr"] = c.Epr;
        json["Erp"] = c.Erp;
        json["Ia"] = c.Ia;
    } else {
        const std::vector<double>& p = o.lines;
        // The segments are only drawn; the intersection needs no axis range.
        const AxisRanges axes{-1.0, 1.0, -1.0, 1.0};
        // Line A is built from the first four numbers, read as x1,y1,x2,y2. Line B comes from the
        // next four when eight were given; otherwise it is a default CursorLine.
        const CursorLine a = cursorLine(p[0], p[1], p[2], p[3], axes);
        const CursorLine b =
            p.size() == 8 ? cursorLine(p[4], p[5], p[6], p[7], axes) : CursorLine{};
        const auto [E, I] = lineIntersection(a, b);
        json["E"] = E;
        json["I"] = I;
    }
    std::cout << json.dump(2) << "\n";
    return 0;
}

struct CoulometryOptions {
    std::map<std::string, int> families = familyMap();
    int family = 0;
    std::string file;
    std::optional<int> cycle;
    std::optional<double> begin, end;
    std::vector<double> cursors;
    std::optional<double> area, density;
    std::string material;
    std::optional<double> k, M, n;
    std::string report;
};

// Follows the window's steps in order: cycle, time range, default view, transition from the
// cursors, material inputs, then results. The report, if asked for, is written before the JSON; a
// failed write refuses and prints no JSON.
int runCoulometry(const CoulometryOptions& o) {
    int code = 0;
    std::unique_ptr<DataSet> set = readOrRefuse(o.file, o.family, code);
    if (!set) return code;
    CoulometryOpen opened = openCoulometry(*set);
    if (!opened.data) return refuse(*opened.refusal);
    const CoulometryData& d = *opened.data;
    const int cycle = o.cycle.value_or(d.cycles.front());
    const CoulometryCycle points = coulometryCycle(d, cycle);
    // A cycle with no points is refused as missing, and this includes a --cycle that the data does
    // not contain.
    if (points.count() == 0) return refuse(noCycle(cycle));

    // The time range as the window's two fields set it: the whole run, then
    // the begin and the end as typed.
    float begin = points.t.front(), end = points.t.back();
    // The range starts as every point of the cycle, indices 0 to count - 1, and is passed to
    // timeRangeIndices as its starting range.
    TimeRange range{0, points.count() - 1};
    // The begin is clamped against the current end first; the end is then clamped against the
    // already clamped begin.
    if (o.begin) begin = clampBeginTime(points, static_cast<float>(*o.begin), end);
    if (o.end) end = clampEndTime(points, begin, static_cast<float>(*o.end));
    range = timeRangeIndices(points, begin, end, range);
    const AxisRanges axes = coulometryDefaultView(points, range);

    const std::vector<double>& c = o.cursors;
    // The six --cursors numbers go in the order t1,E1,t2,E2,t3,E3. The callback has already
    // checked that all six exist.
    const Transition tr = coulometryTransition(points, {c[0], c[1], c[2], c[3], c[4], c[5]}, axes);

    // The window's initial material: zinc with the k method.
    CoulometryInputs in;
    in.tStar = tr.tStar;
    in.iStar = tr.iStar;
    in.range = range;
    in.exposedArea = d.head.exposedArea;
    // The area defaults to the head data's exposed area, while exposedArea itself is always the
    // head's value.
    in.area = static_cast<float>(o.area.value_or(d.head.exposedArea));
    in.density = static_cast<float>(o.density.value_or(kZinc.density));
    in.k = o.k ? static_cast<float>(*o.k) : kZinc.k;
    in.M = o.M ? static_cast<float>(*o.M) : kZincMolarMass;
    in.n = o.n ? static_cast<float>(*o.n) : kZincValence;
    // Giving --m switches to the M/n method; otherwise the k method is used. Example: --m 65.38
    // --n 2 gives useMn true and useK false, and in.k keeps zinc's value.
    in.useMn = o.M.has_value();
    in.useK = !in.useMn;
    const CoulometryResults r = coulometryResults(points, in);

    if (!o.report.empty()) {
        CoulometryReport rep;
        rep.sample = d.head.material;
        rep.environment = d.head.environment;
        rep.electrode = d.head.referenceElectrode;
        rep.date = d.head.dateTime;
        rep.id = d.head.idSign;
        rep.notes = d.head.notes;
        rep.cycle = cycle;
        rep.begin = begin;
        rep.end = end;
        // The report names zinc only when neither --k nor --m was given; a custom k or M leaves
        // the material name empty.
        rep.material = o.k || o.M ? std::string() : std::string(kZinc.name);
        rep.area = in.area;
        rep.density = in.density;
        rep.kActive = in.useK;
        rep.k = in.k;
        rep.mnActive = in.useMn;
        rep.M = in.M;
        rep.n = in.n;
        rep.results = r;
        rep.current = in.iStar;
        // rep.points points at this function's local points, which stay alive through
        // writeCoulometryReport.
        rep.points = &points;
        rep.range = range;
        if (std::optional<Message> failed = writeCoulometryReport(o.report, rep))
            return refuse(*failed);
    }

    ordered_json json;
    json["tStar"] = tr.tStar;
    json["iStar"] = tr.iStar;
    json["charge"] = r.Q;
    json["mass"] = r.mass;
    json["thicknessMm"] = r.thicknessMm;
    json["coating"] = r.coating;
    json["first"] = range.first;
    json["last"] = range.last;
    std::cout << json.dump(2) << "\n";
    return 0;
}

}  // namespace

// Registers the epr, coulometry and tafel subcommands. Each callback captures its options through
// a shared_ptr, so they outlive this function while CLI11 parses. exitCode is captured by
// reference, so the caller's int must outlive parsing.
void addAnalysisCommands(CLI::App& app, int& exitCode) {
    auto e = std::make_shared<EprOptions>();
    auto* epr = app.add_subcommand("epr",
                                   "Corrosion parameters of a reactivation curve (Epr, Erp, Ia) or "
                                   "the crossing of two cursor lines, as JSON.");
    epr->add_option("--family", e->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(e->families));
    epr->add_option("FILE", e->file, "Data file")->required();
    epr->add_option("--cycle", e->cycle, "Cycle number")->required();
    auto* current = epr->add_option("--current", e->current, "Constant current level Ic");
    auto* lines =
        epr->add_option("--lines", e->lines, "x1,y1,x2,y2[,x3,y3,x4,y4]: line A (and line B)")
            ->delimiter(',');
    // CLI11 rejects giving both --current and --lines; giving neither is caught in the callback
    // with exit code 2.
    current->excludes(lines);
    epr->callback([e, &exitCode] {
        if (!e->current && e->lines.empty()) {
            std::cerr << "epr: give --current or --lines\n";
            exitCode = 2;
            return;
        }
        // runEpr reads p[0] to p[3] for line A and p[4] to p[7] for line B, so only 4 or 8 numbers
        // are accepted.
        if (!e->current && e->lines.size() != 4 && e->lines.size() != 8) {
            std::cerr << "epr: --lines takes 4 or 8 numbers\n";
            exitCode = 2;
            return;
        }
        exitCode = runEpr(*e);
    });

    auto c = std::make_shared<CoulometryOptions>();
    auto* cou = app.add_subcommand(
        "coulometry", "Coating thickness from a coulometric stripping record, as JSON.");
    cou->add_option("--family", c->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(c->families));
    cou->add_option("FILE", c->file, "Data file")->required();
    cou->add_option("--cycle", c->cycle, "Cycle number (default: the first)");
    cou->add_option("--begin", c->begin, "Begin of the time range, s");
    cou->add_option("--end", c->end, "End of the time range, s");
    cou->add_option("--cursors", c->cursors, "t1,E1,t2,E2,t3,E3")->required()->delimiter(',');
    cou->add_option("--area", c->area, "Area, cm2 (default: the exposed area of the head data)");
    cou->add_option("--density", c->density, "Density, g/cm3 (default: zinc's)");
    auto* material = cou->add_option("--material", c->material, "Built-in material")
                         ->check(CLI::IsMember({"zinc"}));
    auto* k = cou->add_option("--k", c->k, "Electrochemical equivalent, g/C");
    auto* M = cou->add_option("--m", c->M, "Molar mass, g/mol");
    auto* n = cou->add_option("--n", c->n, "Valence");
    // --m and --n must come together, --material excludes --k and --m, and --k excludes --m. So at
    // most one of a material, k, or the M/n pair is given.
    M->needs(n);
    n->needs(M);
    material->excludes(k)->excludes(M);
    k->excludes(M);
    cou->add_option("--report", c->report, "Write the text report to this file");
    cou->callback([c, &exitCode] {
        // delimiter only splits the values, so the count of six that runCoulometry's c[0] to c[5]
        // rely on is checked here.
        if (c->cursors.size() != 6) {
            std::cerr << "coulometry: --cursors takes 6 numbers\n";
            exitCode = 2;
            return;
        }
        exitCode = runCoulometry(*c);
    });

    auto o = std::make_shared<TafelOptions>();
    auto* tafel = app.add_subcommand(
        "tafel", "Fit a polarisation curve (Tafel analysis) and print the result as JSON.");
    tafel->add_option("--family", o->family, "File family")
        ->required()
        ->transform(CLI::CheckedTransformer(o->families));
    tafel->add_option("FILE", o->file, "Data file")->required();
    tafel->add_option("--analysis", o->analysis, "1 activation, 2 activation + diffusion")
        ->required()
        ->check(CLI::IsMember({TAFEL_ACTIVATION, TAFEL_ACTIVATION_DIFFUSION}));
    tafel->add_option("--cycle", o->cycle, "Cycle number (default: the first)");
    auto* emin = tafel->add_option("--emin", o->emin, "Lower end of the E window, V");
    auto* emax = tafel->add_option("--emax", o->emax, "Upper end of the E window, V");
    // --emin and --emax must come together; with neither, the data's initial E window is used.
    emin->needs(emax);
    emax->needs(emin);
    tafel->add_option("--weighting", o->weighting, "none (default), log or balanced")
        ->check(CLI::IsMember({"none", "log", "balanced"}));
    tafel->callback([o, &exitCode] { exitCode = runTafel(*o); });
}

}  // namespace quellon::cli
