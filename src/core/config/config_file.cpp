/*
 * Builds the default config.ini text and keeps the file on disk usable at start-up.
 * defaultConfigText renders the built-in models, export macros and mean value macros through the
 * block writers of the model list and macro section code, framing each section by its start line
 * and its "End ..." line. ensureConfigFile keeps a file whose first line has the banner words,
 * moves a foreign non-empty file aside, and otherwise writes the default text. replaceConfig is
 * the write path used here and by the editing code: it writes config.tmp and renames it over
 * config.ini only after every write step succeeded.
 */
#include "core/config/config_file.h"

#include <cstdio>
#include <filesystem>

#include "core/common/text.h"
#include "core/config/fit_model_list.h"
#include "core/config/macro_sections.h"
#include "core/data/family.h"
#include "core/fitting/circuit.h"

namespace fs = std::filesystem;

namespace quellon {

namespace {

// One built-in model. The value count must match the formula's parameters, taken element by
// element: "Rs(P1,R1)" has one value for Rs, two for P1 and one for R1, so four.
struct DefaultModel {
    std::string_view formula;
    std::vector<double> values;
};

// The models shipped in a new file, in list order; the first eight have
// their own starting-value rules in the fit engine.
const DefaultModel kDefaultModels[] = {
    {"P1R1", {1e-6, 1, 1e3}},
    {"P1,R1", {1e-6, 1, 1e4}},
    {"Rs(P1,R1)", {1e2, 1e-6, 1, 1e4}},
    {"Rs(P1,R1(P2,R2))", {1e2, 1e-9, 1, 1e3, 1e-6, 1, 1e4}},
    {"Rs(P1,R1T)", {1e2, 1e-6, 1, 1e4, 1e-3, 1}},
    {"Rs(P1,R1T,R2)", {1e2, 1e-6, 1, 1e3, 1, 1, 1e4}},
    {"Rs(P1R1,P2,R2)", {1e2, 1e-6, 1, 1e4, 1e-7, 1, 1e3}},
    {"Rs(P1,R1I,R2)", {1e2, 1e-7, 1, 1e3, 1e-6, 1, 1e4}},
    {"Rs(P1,P2R2W)", {1e2, 1e-6, 1, 1e-6, 1, 1e3, 1e-3}},
    {"Rs(P1,R1(P2,R2T))", {1e2, 1e-6, 1, 1e3, 1e-6, 1, 1e4, 1e-3, 1}},
    {"Rs(P1,R1(P2,R2W))", {1e2, 1e-6, 1, 1e3, 1e-6, 1, 1e4, 1e-3}},
    {"Rs(P1,R1W)", {1e2, 1e-6, 1, 1e3, 1e-3}},
    {"Rs(P1,R1W,R2)", {1e2, 1e-6, 1, 1e3, 1e-3, 1e4}},
    {"Rs(P1R1)(P2,R2)", {1e2, 1e-6, 1, 1e3, 1e-6, 1, 1e4}},
    {"Rs(P1R1,R3(P2,R2))", {1e2, 1e-6, 1, 1e3, 1e4, 1e-6, 1, 1e5}},
    {"Rs(R1,P2R2)", {1e2, 1e3, 1e-6, 1, 1e4}},
};

// A ZView header: the quoted title, nine empty lines and the titles line
// with its time stamp and the data file it was made from.
std::vector<std::string> zviewHeader(std::string_view titles, std::string_view stamp,
                                     std::string_view file) {
    // resize pads the single title line with nine empty ones, so the titles line comes eleventh;
    // it joins titles, stamp and file with three spaces and then two.
    std::vector<std::string> lines{"\"ZView Calculated Data File: Version 1.1\""};
    lines.resize(10);
    lines.push_back(std::string(titles) + "   " + std::string(stamp) + "  " + std::string(file));
    return lines;
}

// Each data family gets two macros. One is a three-column export separated by ';' with the
// one-line `bode` header. The other is a nine-column export separated by ",  " with the
// eleven-line header from zviewHeader. Each column triple becomes one "   a;b;c" line.
std::vector<ExportMacroBlock> defaultExportMacros() {
    const std::vector<std::string> bode{" Freq[Hz]; | Z | [Ohm]; Zphase [\xB0];"};
    // ",  " is none of the four coded separators, so separatorField writes it on the name line in
    // quotes, as "\",  \"".
    const std::string zview = ",  ";
    return {
        {"Bode data for VantorCorr05",
         FILE_VANTORCORR,
         ";",
         {{0, 9, 0}, {1, 219, 0}, {2, 220, 0}},
         bode},
        {"ZView for VantorCorr05",
         FILE_VANTORCORR,
         zview,
         {{0, 9, 0},
          {1, 4, 0},
          {2, 3, 0},
          {3, 2, 0},
          {4, 10, 0},
          {5, 11, 0},
          {6, 5, 0},
          {7, 1, 0},
          {8, 1, 0}},
         zviewHeader("Freq[Hz],  Uwe[V],  I[A],  time[s],  ReZx[Ohm/cm2],  ImZx[Ohm/cm2],  Uce[V], "
                     " index,  "
                     "index,",
                     "2008-4-3 12:16:50", "C:\\Quellon\\Data\\eis_sample.txt")},
        {"Bode data for 0441 KEL", FILE_KELMOD, ";", {{0, 3, 0}, {1, 219, 0}, {2, 220, 0}}, bode},
        {"ZView for 0441 KEL",
         FILE_KELMOD,
         zview,
         {{0, 3, 0},
          {1, 4, 0},
          {2, 5, 0},
          {3, 1, 0},
          {4, 6, 0},
          {5, 7, 0},
          {6, 3, 0},
          {7, 8, 0},
          {8, 8, 0}},
         zviewHeader("Frequency[Hz],  ReZ[Ohm],  ImZ[Ohm],  No,  ReZ[Ohm*cm2],  ImZ[Ohm*cm2],  "
                     "Frequency[Hz],  "
                     "STATUS,  STATUS,",
                     "2008-3-31 11:44:26", "C:\\Quellon\\Data\\eis_sample_kel.txt")},
        {"Bode data for IMP99", FILE_IMP99, ";", {{0, 2, 0}, {1, 219, 0}, {2, 220, 0}}, bode},
        {"ZView for IMP99",
         FILE_IMP99,
         zview,
         {{0, 2, 0},
          {1, 3, 0},
          {2, 4, 0},
          {3, 2, 0},
          {4, 3, 0},
          {5, 4, 0},
          {6, 2, 0},
          {7, 1, 0},
          {8, 1, 0}},
         zviewHeader(
             "Frequency [Hz],  Zx [OhmCm2],  jZy [OhmCm2],  Frequency [Hz],  Zx [OhmCm2],  jZy "
             "[OhmCm2],  Frequency [Hz],  Index,  Index,",
             "2008-4-4 08:22:25", "C:\\Quellon\\Data\\eis_sample.txi")},
    };
}

std::vector<MeanValueMacroBlock> defaultMeanValueMacros() {
    // All mean value macros built here share the family, a point time of 300, the columns, the
    // choices, the axis name, the equation and the axis; only the name, the first point and the
    // point count differ.
    auto astm = [](const char* name, double firstPoint, int pointsNumber) {
        MeanValueMacroBlock m;
        m.name = name;
        m.family = FILE_VANTORCORR;
        m.firstPoint = firstPoint;
        m.pointsTime = 300.0;
        m.pointsNumber = pointsNumber;
        m.columnA = 2;
        m.columnB = 4;
        m.columnC = 6;
        m.xChoice = 2;
        m.yChoice = 1;
        m.xName = "E corr [V]";
        m.equation = "B";
        m.bottomAxis = 1;
        return m;
    };
    // Written by meanValueMacroLines, the first macro's point line reads "
    // 1.800E+03;3.000E+02;7".
    return {astm("ASTM G69-97_60min", 1800.0, 7), astm("ASTM G69-12_60min", 3000.0, 3),
            astm("ASTM G69-12_30min", 1200.0, 3)};
}

}  // namespace

std::string configPath(const std::string& programDir) {
    return (fs::path(programDir) / "config.ini").string();
}

std::string defaultConfigText() {
    std::string out;
    putLine(out, "#Quellon config file ver. " + std::string(kConfigVersion));
    putLine(out, "");
    putLine(out, "Fitting models");
    // Each model is expanded before it is written: checkFormula gives its element list,
    // CircuitModel puts the starting values into those elements, and the filled elements replace
    // the empty ones.
    for (const DefaultModel& d : kDefaultModels) {
        FitModel m;
        m.name = "model " + std::string(d.formula);
        m.formula = std::string(d.formula);
        m.elements = checkFormula(d.formula).elements;
        CircuitModel values;
        values.load(m.formula, m.elements);
        values.setParameters(d.values);
        m.elements = values.elements();
        // The name is "model " plus the formula, and the picture line is relative to the program
        // directory, e.g. "Models\model P1R1.jpg".
        for (const std::string& line : modelBlockLines(m, "Models\\model " + m.formula + ".jpg"))
            putLine(out, line);
    }
    putLine(out, "End fitting models");
    putLine(out, "");
    putLine(out, "Export data macro");
    for (const ExportMacroBlock& m : defaultExportMacros())
        for (const std::string& line : exportMacroLines(m)) putLine(out, line);
    putLine(out, "End export data macro");
    putLine(out, "");
    putLine(out, "Mean value macro");
    for (const MeanValueMacroBlock& m : defaultMeanValueMacros())
        for (const std::string& line : meanValueMacroLines(m)) putLine(out, line);
    putLine(out, "End mean value macro");
    putLine(out, "");
    return out;
}

std::optional<std::string> readConfig(const std::string& programDir) {
    return readWholeFile(configPath(programDir));
}

bool replaceConfig(const std::string& programDir, std::string_view bytes) {
    const std::string temp = (fs::path(programDir) / "config.tmp").string();
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush and fclose stand left of `&& ok`, so both still run after a short write; the file is
    // always closed, and any failing step turns ok false.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // Only a completely written temp file is renamed; on any failure config.tmp is removed and
    // config.ini is not touched.
    if (ok) ok = std::rename(temp.c_str(), configPath(programDir).c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

EnsureResult ensureConfigFile(const std::string& programDir, std::string* keptAs) {
    const std::string path = configPath(programDir);
    std::error_code ec;
    // A readable file is judged by its first line alone; the banner words may stand anywhere in
    // that line, in any case.
    if (const auto bytes = readConfig(programDir)) {
        LineCursor lines(*bytes);
        std::string_view first;
        if (lines.next(first) && containsNoCase(first, kConfigBannerWords))
            return EnsureResult::Present;
        // Not ours, but perhaps the user's models in another form: kept aside.
        if (!bytes->empty()) {
            // Reached only for a non-empty file; an empty one is overwritten without a copy. Names
            // are tried as "config.ini.bad", then "config.ini.bad.2", ".3" and so on;
            // symlink_status makes a dangling link count as taken.
            std::string kept = path + ".bad";
            for (int n = 2; fs::exists(fs::symlink_status(kept, ec)); ++n)
                kept = path + ".bad." + std::to_string(n);
            // If the move fails, the foreign file stays where it is and no default is written.
            if (std::rename(path.c_str(), kept.c_str()) != 0) return EnsureResult::Failed;
            if (keptAs) *keptAs = kept;
        }
    } else if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_regular_file(path, ec)) {
        return EnsureResult::Failed;  // a folder or the like: left alone
    }
    // Reached for a missing file, an unreadable regular file, or an empty or moved-aside one. The
    // directory error is ignored here because replaceConfig reports any failure to write.
    fs::create_directories(programDir, ec);
    return replaceConfig(programDir, defaultConfigText()) ? EnsureResult::Written
                                                          : EnsureResult::Failed;
}

// Only the file name part of keptAs is shown, e.g. "config.ini.bad.2".
Message keptConfigMessage(const std::string& keptAs) {
    return Message{"Warning",
                   "config.ini was not a configuration file of this program. It was kept as \"" +
                       std::string(fileNameOf(keptAs)) + "\" and a new config.ini was written."};
}

}  // namespace quellon
