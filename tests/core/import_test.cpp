// Other makers' files: every real export imports with the source's own
// numbers in the family's table; a spectrum imported from ZPlot fits as the
// converted file does; the delimited-text guess and mapping; the refusals;
// saving an imported data set as a file of its family.
#include "core/formats/import/import_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/data/series.h"
#include "core/fitting/fit_engine.h"
#include "core/fitting/fit_spectrum.h"
#include "core/formats/loader.h"
#include "core/formats/vantor0961.h"
#include "same_table.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {

// Every fixture of this file sits in the import folder of the shared fixture directory.
std::string importFixture(const std::string& name) { return fixture("import/" + name); }

// ------------------------------------------------------------------ the source's own numbers

// Reads the source file without the importer: the lines `first` to `last`
// (from 1), split at `delimiter`, one field read by strtod (or as h:mm:ss).
struct SourceColumns {
    // One vector of raw field strings per kept line, in file order.
    std::vector<std::vector<std::string>> rows;

    SourceColumns(const std::string& path, int first, int last, char delimiter) {
        // The whole file is read into memory and split with getline, so a CRLF line arrives with
        // its CR, which is stripped below.
        std::istringstream in(readBytes(path));
        std::string line;
        // n counts lines from 1. Lines before first are skipped and the loop ends after last, so a
        // long enough file gives last - first + 1 rows.
        for (int n = 1; std::getline(in, line) && n <= last; ++n) {
            if (n < first) continue;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            std::vector<std::string> fields;
            std::size_t start = 0;
            // Empty fields are kept, so a line starting with a tab yields an empty field 1 and the
            // source column numbers stay aligned with the file, as the kGamryZ map needs.
            for (;;) {
                const std::size_t at = line.find(delimiter, start);
                fields.push_back(
                    line.substr(start, at == std::string::npos ? std::string::npos : at - start));
                if (at == std::string::npos) break;
                start = at + 1;
            }
            rows.push_back(fields);
        }
    }
    // Field `column` (from 1) of data row `row` (from 1).
    double number(int row, int column, bool clock) const {
        const std::string& f =
            rows.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
        // Clock fields read as h:mm:ss into seconds; for example 1:02:03 gives 3600 + 120 + 3 =
        // 3723.
        if (clock) {
            int h = 0, m = 0, s = 0;
            EXPECT_EQ(std::sscanf(f.c_str(), "%d:%d:%d", &h, &m, &s), 3) << f;
            return h * 3600.0 + m * 60.0 + s;
        }
        char* end = nullptr;
        // Commas become points so decimal-comma sources read with strtod, and the copy leaves f
        // intact for the failure message.
        std::string copy = f;
        for (char& c : copy)
            if (c == ',') c = '.';
        const double v = std::strtod(copy.c_str(), &end);
        // end stays at the start only when strtod read nothing, which marks a field that is not a
        // number.
        EXPECT_NE(end, copy.c_str()) << "not a number: '" << f << "'";
        return v;
    }
};

// A table column filled from a source column times a factor; `clock` reads
// "h:mm:ss"; an integer table column gets the number cut to an integer.
struct Mapped {
    // Both column numbers count from 1, as in the table accessors and in SourceColumns::number.
    int tableColumn;
    int sourceColumn;
    // scale multiplies the source number; -1 flips the sign where the table's imaginary column has
    // the opposite sign to the source's.
    double scale = 1.0;
    bool clock = false;
};

// Describes one real export: the format key passed to importFile, an optional column mapping, the
// family the data must land in, and how to read the same data lines without the importer.
struct RealFile {
    const char* file;
    const char* format;
    const char* map;  // delimited text only
    int family;
    int firstLine, lastLine;  // the data lines of the source
    char delimiter;
    std::vector<Mapped> columns;
    int cycle = 1;  // the cycle of every point when the source numbers none (0: it does)
};

// Where each quantity lands.
constexpr int kTime = 2, kI = 3, kE = 4, kFreq = 9, kReZ = 10, kImZ = 11, kCycle = 12;
// The kB constants are column numbers of the 23-column family's table; the ones on the line above
// are for the 12-column family.
constexpr int kBSumTime = 3, kBCycle = 4, kBStep = 5, kBStepTime = 6, kBU = 7, kBI = 8, kBQ = 9;

// Shared by every entry whose source has frequency, Re Z, Im Z and time in columns 1, 5, 6 and 4,
// including the comma-separated variant.
const std::vector<Mapped> kZPlot = {{kFreq, 1}, {kReZ, 5}, {kImZ, 6, -1.0}, {kTime, 4}};
// Gamry rows start with a tab: field 1 is empty.
const std::vector<Mapped> kGamryZ = {{kTime, 3},      {kFreq, 4}, {kReZ, 5},
                                     {kImZ, 6, -1.0}, {kI, 10},   {kE, 11}};
// Current is scaled by 1e-3 into the table and cycle numbers come from source column 11, which is
// why the entries using this map set cycle to 0.
const std::vector<Mapped> kBioLogic = {{kFreq, 1}, {kReZ, 2},     {kImZ, 3},   {kTime, 6},
                                       {kE, 7},    {kI, 8, 1e-3}, {kCycle, 11}};

// Each entry is imported once and compared with its own source lines. Entries that map a cycle
// column, or that use the 23-column family, set cycle to 0 so the one-cycle check is skipped.
const RealFile kRealFiles[] = {
    {"Circuit1_EIS_1.z", "zplot", "", FILE_VANTORCORR, 124, 171, '\t', kZPlot},
    {"Circuit1_EIS_2.z", "zplot", "", FILE_VANTORCORR, 124, 171, '\t', kZPlot},
    {"Circuit2_EIS_1.z", "zplot", "", FILE_VANTORCORR, 124, 179, '\t', kZPlot},
    {"Circuit2_EIS_2.z", "zplot", "", FILE_VANTORCORR, 124, 179, '\t', kZPlot},
    {"Circuit3_EIS_1.z", "zplot", "", FILE_VANTORCORR, 124, 176, '\t', kZPlot},
    {"Circuit3_EIS_2.z", "zplot", "", FILE_VANTORCORR, 124, 176, '\t', kZPlot},
    {"exampleDataZPlot.z", "zplot", "", FILE_VANTORCORR, 124, 144, '\t', kZPlot},
    {"exampleDataZPlot_noComments.z", "zplot", "", FILE_VANTORCORR, 11, 41, ',', kZPlot},
    {"exampleDataGamry.DTA", "gamry", "", FILE_VANTORCORR, 449, 520, '\t', kGamryZ},
    {"exampleDataGamryABORT.DTA", "gamry", "", FILE_VANTORCORR, 100, 171, '\t', kGamryZ},
    {"polcurvefit_example_gamry_600.DTA",
     "gamry",
     "",
     FILE_VANTORCORR,
     60,
     659,
     '\t',
     {{kTime, 3}, {kE, 4}, {kI, 5}}},
    {"exampleDataBioLogic.mpt", "biologic", "", FILE_VANTORCORR, 62, 104, '\t', kBioLogic, 0},
    {"ex1.mpt", "biologic", "", FILE_VANTORCORR, 62, 179, '\t', kBioLogic, 0},
    {"ex2.mpt", "biologic", "", FILE_VANTORCORR, 62, 179, '\t', kBioLogic, 0},
    {"exampleDataAutolab.txt", "autolab", "", FILE_VANTORCORR, 12, 52, ',', kZPlot},
    {"polcurvefit_example_nova.txt",
     "autolab",
     "",
     FILE_VANTORCORR,
     2,
     1593,
     ';',
     {{kE, 1}, {kTime, 2}, {kI, 3}}},
    {"exampleDataCHInstruments.txt",
     "chi",
     "",
     FILE_VANTORCORR,
     19,
     91,
     ',',
     {{kFreq, 1}, {kReZ, 2}, {kImZ, 3, -1.0}}},
    {"exampleDataParstat.txt",
     "parstat",
     "",
     FILE_VANTORCORR,
     2,
     813,
     '\t',
     {{kE, 1}, {kI, 2}, {kTime, 3}, {kFreq, 4}, {kReZ, 5}, {kImZ, 6, -1.0}}},
    {"exampleDataPowersuite.txt",
     "powersuite",
     "",
     FILE_VANTORCORR,
     2,
     31,
     '\t',
     {{kFreq, 1}, {kReZ, 2}, {kImZ, 3, -1.0}}},
    {"exampleDataVersaStudio.par",
     "versastudio",
     "",
     FILE_VANTORCORR,
     117,
     177,
     ',',
     {{kE, 3}, {kI, 4}, {kTime, 5}, {kFreq, 10}, {kReZ, 15}, {kImZ, 16, -1.0}}},
    {"exampleData.csv",
     "csv",
     "freq=1,ReZ=2,ImZ=3",
     FILE_VANTORCORR,
     1,
     66,
     ',',
     {{kFreq, 1}, {kReZ, 2}, {kImZ, 3, -1.0}}},
    {"polcurvefit_example_txt.txt",
     "csv",
     "E=1,I=2",
     FILE_VANTORCORR,
     2,
     3143,
     '\t',
     {{kE, 1}, {kI, 2}}},
    {"beep_maccor_600.078",
     "maccor",
     "",
     FILE_VANTOR0961,
     3,
     602,
     '\t',
     {{kBCycle, 2}, {kBStep, 3}, {kBSumTime, 4}, {kBStepTime, 5}, {kBQ, 6}, {kBI, 8}, {kBU, 9}},
     0},
    {"cellpy_neware_600.csv",
     "neware",
     "",
     FILE_VANTOR0961,
     2,
     601,
     ',',
     {{kBCycle, 2},
      {kBStep, 3},
      {kBStepTime, 5, 1.0, true},
      {kBSumTime, 6, 1.0, true},
      {kBI, 7},
      {kBU, 8},
      {kBQ, 9}},
     0},
};

// Integer cells go through float so the conditional has one type with the real cells; the result
// is then widened to double.
double cellValue(const DataTable& t, int row, int column) {
    return t.type(column) == CellType::Integer ? static_cast<float>(t.intAt(row, column))
                                               : t.valueAt(row, column);
}

}  // namespace

TEST(ImportRealFiles, PointsAndValuesAsTheSourceWritesThem) {
    for (const RealFile& f : kRealFiles) {
        SCOPED_TRACE(f.file);
        ImportOptions options;
        // An empty map string means the format reads its own column names; only the delimited-text
        // entries give a mapping.
        if (*f.map) {
            std::string error;
            options.mapping = parseColumnMapping(f.map, error);
            ASSERT_TRUE(options.mapping) << error;
        }
        const ImportResult r = importFile(f.format, importFixture(f.file), options);
        // On failure the message text, if there is one, is printed to explain the assertion.
        ASSERT_TRUE(r.data) << (r.message ? r.message->text : "");
        const DataSet& d = *r.data;
        EXPECT_EQ(d.family, f.family);
        // importedFrom holds the format's display name, not the key passed to importFile.
        EXPECT_EQ(d.importedFrom, importFormat(f.format)->name());
        EXPECT_EQ(d.path, importFixture(f.file));
        const DataTable& t = d.table;
        // The expected numbers come from the source bytes, read without the importer's own
        // parsing.
        const SourceColumns source(importFixture(f.file), f.firstLine, f.lastLine, f.delimiter);
        const int rows = f.lastLine - f.firstLine + 1;
        // Both counts must equal the number of source data lines, so no line is dropped or
        // duplicated.
        ASSERT_EQ(static_cast<int>(source.rows.size()), rows);
        ASSERT_EQ(t.rowCount(), rows);
        for (const Mapped& m : f.columns) {
            // Only the first, middle and last rows are checked; for 48 rows these are rows 1, 24
            // and 48.
            for (int row : {1, (rows + 1) / 2, rows}) {
                const double expected = source.number(row, m.sourceColumn, m.clock) * m.scale;
                const double got = cellValue(t, row, m.tableColumn);
                // An integer column must hold the source number truncated toward zero. A real
                // column must hold it rounded to float, compared exactly.
                if (t.type(m.tableColumn) == CellType::Integer)
                    EXPECT_EQ(got, std::trunc(expected))
                        << "row " << row << " column " << m.tableColumn;
                else
                    EXPECT_EQ(got, static_cast<float>(expected))
                        << "row " << row << " column " << m.tableColumn;
            }
        }
        // What the source does not carry is 0, and one cycle when it numbers none.
        if (f.family == FILE_VANTORCORR) {
            EXPECT_EQ(t.columnCount(), 12);
            // No map fills columns 5 to 8 of the 12-column table, so their last row must read 0.
            for (int c : {5, 6, 7, 8}) EXPECT_EQ(t.valueAt(rows, c), 0.0f) << c;
            // Column 1 numbers the points from 1 up to the row count.
            EXPECT_EQ(t.intAt(1, 1), 1);
            EXPECT_EQ(t.intAt(rows, 1), rows);
            if (f.cycle) {
                EXPECT_EQ(t.intAt(rows, kCycle), f.cycle);
            }
        } else {
            EXPECT_EQ(t.columnCount(), 23);
            // Columns 10 to 23 of the 23-column table are mapped by no entry and must be 0.
            for (int c = 10; c <= 23; ++c) EXPECT_EQ(cellValue(t, rows, c), 0.0) << c;
        }
    }
}

TEST(ImportRealFiles, LabelsAndHeadData) {
    // The families' own column heads, as their readers set them.
    auto gamry = importFile("gamry", importFixture("exampleDataGamry.DTA"));
    ASSERT_TRUE(gamry.data);
    const ReadResult vantorCorr =
        readDataFile(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(vantorCorr.data);
    for (int c = 1; c <= 12; ++c) {
        EXPECT_EQ(gamry.data->table.label(c), vantorCorr.data->table.label(c)) << c;
        EXPECT_EQ(gamry.data->table.type(c), vantorCorr.data->table.type(c)) << c;
    }
    EXPECT_EQ(gamry.data->table.label(11), "ImZx[Ohm*cm2]");
    EXPECT_EQ(gamry.data->head.dateTime, "4/23/2018 16:43:15");
    EXPECT_EQ(gamry.data->head.name, "Potentiostatic EIS");
    EXPECT_EQ(gamry.data->head.notes, "-50mV +5.66X10^-4 D8; EOC -0.2919803 V");
    EXPECT_FLOAT_EQ(gamry.data->head.exposedArea, 1.0f);

    auto cv = importFile("gamry", importFixture("gamry_cv_two_curves.DTA"));
    ASSERT_TRUE(cv.data);
    EXPECT_EQ(cv.data->table.rowCount(), 5);  // the OCVCURVE is not imported
    // The file's two curves give the rows cycle numbers up to 2, and row 4 already belongs to
    // cycle 2.
    EXPECT_EQ(seriesEntries(*cv.data).size(), 3u);
    EXPECT_EQ(cv.data->table.intAt(4, kCycle), 2);
    EXPECT_FLOAT_EQ(cv.data->head.exposedArea, 0.5f);
    EXPECT_EQ(cv.data->head.notes, "S235 steel, 3.5% NaCl; aerated; EOC -0.6512 V");

    auto biologic = importFile("biologic", importFixture("exampleDataBioLogic.mpt"));
    ASSERT_TRUE(biologic.data);
    // The area is taken from the file's head as written.
    EXPECT_FLOAT_EQ(biologic.data->head.exposedArea, 0.001f);
    EXPECT_EQ(biologic.data->head.dateTime, "02/04/2018 10:02:46");
    EXPECT_EQ(biologic.data->head.name, "Potentio Electrochemical Impedance Spectroscopy");

    // Two cycles of 59 frequencies each.
    auto ex1 = importFile("biologic", importFixture("ex1.mpt"));
    ASSERT_TRUE(ex1.data);
    EXPECT_EQ(spectrumCycles(*ex1.data), (std::vector<int>{1, 2}));
    // cycleSpectrum picks the rows of one cycle; cycle 2 must hold all 59 frequencies.
    EXPECT_EQ(cycleSpectrum(*ex1.data, 2).size(), 59u);

    auto maccor = importFile("maccor", importFixture("beep_maccor_600.078"));
    ASSERT_TRUE(maccor.data);
    const DataTable& b = maccor.data->table;
    std::string labels;
    // The 23 labels joined by tabs must equal the family's column head text exactly.
    for (int c = 1; c <= 23; ++c) labels += (c > 1 ? "\t" : "") + b.label(c);
    EXPECT_EQ(labels, std::string(vantor0961ColumnHead()));
    // Columns 1 and 2 are text columns holding each record's date and clock time.
    EXPECT_EQ(b.textAt(1, 1), "2019-08-13");
    EXPECT_EQ(b.textAt(1, 2), "19:17:53");
    EXPECT_EQ(maccor.data->head.name, "xTESLADIAG_000038.078");
    EXPECT_EQ(maccor.data->head.notes, "EXP, SOH 30 cyc 4.3V 1C");

    auto neware = importFile("neware", importFixture("cellpy_neware_600.csv"));
    ASSERT_TRUE(neware.data);
    EXPECT_EQ(neware.data->table.textAt(600, 1), "2022-05-19");
    EXPECT_EQ(neware.data->head.dateTime, "2022-05-18 16:27:52");
}

TEST(ImportRealFiles, FormatsWrittenFromTheirLayouts) {
    auto nova = importFile("autolab", importFixture("nova_impedance.txt"));
    ASSERT_TRUE(nova.data) << nova.message->text;
    EXPECT_EQ(nova.data->table.rowCount(), 4);
    EXPECT_FLOAT_EQ(nova.data->table.valueAt(2, kFreq), 10000.0f);
    EXPECT_FLOAT_EQ(nova.data->table.valueAt(2, kImZ), 41.9f);  // -Z'' as written
    EXPECT_FLOAT_EQ(nova.data->table.valueAt(4, kTime), 9.95f);

    auto comma = importFile("biologic", importFixture("biologic_no_header_decimal_comma.mpt"));
    ASSERT_TRUE(comma.data) << comma.message->text;
    // A decimal-comma file without a header must still yield plain numbers.
    EXPECT_FLOAT_EQ(comma.data->table.valueAt(1, kE), -0.65f);
    EXPECT_FLOAT_EQ(comma.data->table.valueAt(1, kI), -1.25e-5f);
    EXPECT_EQ(comma.data->table.intAt(3, kCycle), 2);

    auto chi = importFile("chi", importFixture("chi_tafel.txt"));
    ASSERT_TRUE(chi.data) << chi.message->text;
    EXPECT_EQ(chi.data->table.rowCount(), 3);
    EXPECT_FLOAT_EQ(chi.data->table.valueAt(3, kI), 5.678e-5f);
    EXPECT_EQ(chi.data->head.name, "Tafel Plot");

    // European delimited text: minutes, mV and mA into s, V and A; the area given.
    ImportOptions options;
    std::string error;
    // A unit after the column number scales that field: min by 60, mV and mA by 1e-3. So a time of
    // 1 min in row 3 becomes 60.
    options.mapping = parseColumnMapping("time=1:min,E=2:mV,I=3:mA,cycle=4", error);
    // The area passed in the options becomes the head's exposed area.
    options.area = 0.785f;
    auto csv = importFile("csv", importFixture("semicolon_decimal_comma.csv"), options);
    ASSERT_TRUE(csv.data) << csv.message->text;
    const DataTable& t = csv.data->table;
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_FLOAT_EQ(t.valueAt(3, kTime), 60.0f);
    EXPECT_FLOAT_EQ(t.valueAt(3, kE), -0.63025f);
    EXPECT_FLOAT_EQ(t.valueAt(1, kI), -1.25e-5f);
    EXPECT_EQ(t.intAt(3, kCycle), 2);
    EXPECT_FLOAT_EQ(csv.data->head.exposedArea, 0.785f);
}

TEST(ImportFit, ZPlotSpectrumFitsAsTheConvertedFile) {
    auto fit = [](const DataSet& d) {
        const Spectrum s = cycleSpectrum(d, 1);
        EXPECT_EQ(s.size(), 48u);
        CircuitModel m;
        EXPECT_FALSE(m.setFormula("Rs(P1,R1)"));
        FitEngine engine(m);
        engine.prepare(s.frequency, s.zre, s.zim);
        FitRequest request;
        // Both fits use the same start rule, so their results are comparable.
        request.startRule = 2;
        EXPECT_EQ(engine.fit(request).status, FitStatus::kConverged);
        // Parameters and their errors are returned as a pair and unpacked by structured bindings
        // below.
        return std::make_pair(engine.parameters(), engine.errors());
    };
    const ImportResult imported = importFile("zplot", importFixture("Circuit1_EIS_1.z"));
    ASSERT_TRUE(imported.data);
    const ReadResult converted =
        readDataFile(fixture("vantorcorr/real_dummy_randles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(converted.data);
    const auto [p, e] = fit(*imported.data);
    const auto [q, f] = fit(*converted.data);
    ASSERT_EQ(p.size(), q.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        // Parameters must agree to a relative 1e-9 and errors to 1e-6; a parameter of 100 may
        // differ by at most 1e-7.
        EXPECT_NEAR(p[k], q[k], 1e-9 * std::fabs(q[k])) << "parameter " << k;
        EXPECT_NEAR(e[k], f[k], 1e-6 * std::fabs(f[k])) << "error " << k;
    }
}

TEST(ImportDetect, EveryRealFileByItsContent) {
    const std::pair<const char*, const char*> cases[] = {
        {"Circuit2_EIS_1.z", "zplot"},
        {"exampleDataZPlot_noComments.z", "zplot"},
        {"exampleDataGamry.DTA", "gamry"},
        {"gamry_cv_two_curves.DTA", "gamry"},
        {"ex2.mpt", "biologic"},
        {"biologic_no_header_decimal_comma.mpt", "biologic"},
        {"exampleDataAutolab.txt", "autolab"},
        {"polcurvefit_example_nova.txt", "autolab"},
        {"exampleDataCHInstruments.txt", "chi"},
        {"exampleDataParstat.txt", "parstat"},
        {"exampleDataPowersuite.txt", "powersuite"},
        {"exampleDataVersaStudio.par", "versastudio"},
        {"beep_maccor_600.078", "maccor"},
        {"cellpy_neware_600.csv", "neware"},
        {"exampleData.csv", "csv"},
        {"semicolon_decimal_comma.csv", "csv"},
    };
    for (const auto& [file, key] : cases) {
        // Detection sees only the bytes, not the file name or its extension.
        const ImportFormat* f = detectImportFormat(readBytes(importFixture(file)));
        ASSERT_TRUE(f) << file;
        EXPECT_EQ(f->key(), key) << file;
    }
    // A text file of no known format and an empty input both give nullptr.
    EXPECT_EQ(detectImportFormat(readBytes(importFixture("README.md"))), nullptr);
    EXPECT_EQ(detectImportFormat(""), nullptr);

    // "auto" reads with the format it detects; a file of none is refused.
    const ImportResult r = importFile("auto", importFixture("ex1.mpt"));
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->importedFrom, "BioLogic EC-Lab text");
    EXPECT_EQ(importFile("auto", importFixture("README.md")).message,
              (Message{"Error!", "The format of this file was not recognised."}));
}

TEST(ImportRefusals, TheFormatsNameAndTheReasonAndNothingHalfRead) {
    struct Case {
        const char* format;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"gamry", "exampleDataBioLogic.mpt",
         "Cannot import the file as Gamry DTA: No ZCURVE or CURVE table found."},
        {"biologic", "exampleDataBioLogic_MissingFreq.mpt",
         "Cannot import the file as BioLogic EC-Lab text: Re(Z)/Ohm and -Im(Z)/Ohm columns but no "
         "freq/Hz column found."},
        {"zplot", "exampleDataGamry.DTA",
         "Cannot import the file as ZPlot / ZView: Line 1 is neither \"ZPLOT2 ASCII\" nor a ZView "
         "data file title."},
        {"versastudio", "versastudio_cut.par",
         "Cannot import the file as VersaStudio: <Segment1> has no end </Segment1>: the file is "
         "cut."},
        {"neware", "beep_maccor_600.078",
         "Cannot import the file as Neware CSV: Line 1 names no Cycle Index, Voltage or Current "
         "column."},
        {"maccor", "cellpy_neware_600.csv",
         "Cannot import the file as Maccor text: No \"Rec#  Cyc#  Step ...\" line of column names "
         "found."},
        {"parstat", "exampleDataGamry.DTA",
         "Cannot import the file as Parstat text: Line 1 names neither Potential (V) and Current "
         "(A) "
         "nor Frequency (Hz), Zre (ohms) and Zim (ohms)."},
        {"chi", "exampleDataParstat.txt",
         "Cannot import the file as CH Instruments text: No line of column names (Freq/Hz, "
         "Z'/ohm... "
         "or Potential/V, Current/A) found."},
        {"csv", "exampleData.csv",
         "Cannot import the file as Delimited text: The column names do not tell which column is "
         "which: give a column mapping (for example time=1,E=2,I=3)."},
        {"gamry", "no_such_file.DTA", "File does not exist."},
    };
    // Each refusal gives the format's display name and the reason, and returns no data at all.
    for (const Case& c : cases) {
        const ImportResult r = importFile(c.format, importFixture(c.file));
        EXPECT_FALSE(r.data) << c.file;
        EXPECT_EQ(r.message, (Message{"Error!", c.text})) << c.file;
    }

    // A bad number in the middle refuses the whole file, with its place.
    TempDir dir;
    // CRLF lines; the E field of the third data row is not a number.
    const std::string bad =
        dir.write("bad.csv", "t,E,I\r\n0,-0.5,1e-6\r\n1,-0.4,2e-6\r\n2,oops,3e-6\r\n");
    ImportOptions options;
    std::string error;
    options.mapping = parseColumnMapping("time=1,E=2,I=3", error);
    EXPECT_EQ(importFile("csv", bad, options).message,
              (Message{"Error!",
                       "Cannot import the file as Delimited text: Line 4, column 2: \"oops\" "
                       "is not a number."}));
    options.mapping = parseColumnMapping("time=1,E=2,I=7", error);
    EXPECT_EQ(importFile("csv", bad, options).message->text,
              "Cannot import the file as Delimited text: Line 2 has no column 7.");
    // Every format refuses an empty file and binary bytes.
    const std::string empty = dir.write("empty.txt", "");
    // The length 7 is given explicitly so the string keeps the embedded zero byte.
    const std::string binary = dir.write("binary.bin", std::string("\x00\xff\x01\x02\r\n\x7f", 7));
    // Every registered format is tried with its own key on both files.
    for (const ImportFormat* f : importFormats()) {
        EXPECT_FALSE(importFile(f->key(), empty).data) << f->key();
        EXPECT_FALSE(importFile(f->key(), binary).data) << f->key();
    }
    // An impedance spectrum has no place in the battery table.
    options = {};
    // Asking for the 23-column family for an impedance spectrum is refused with a message naming
    // the family to use instead.
    options.family = FILE_VANTOR0961;
    EXPECT_EQ(
        importFile("zplot", importFixture("Circuit1_EIS_1.z"), options).message->text,
        "An impedance spectrum has no place in the Vantor 0961 table; import it as VantorCorr.");
    // Polarisation and battery records fit either table when asked.
    options.family = FILE_VANTOR0961;
    auto pol = importFile("autolab", importFixture("polcurvefit_example_nova.txt"), options);
    ASSERT_TRUE(pol.data);
    EXPECT_EQ(pol.data->family, FILE_VANTOR0961);
    // The polarisation potential lands in the 23-column table's kBU column.
    EXPECT_FLOAT_EQ(pol.data->table.valueAt(1, kBU), -1.19888305664063f);
    options.family = FILE_VANTORCORR;
    auto battery = importFile("maccor", importFixture("beep_maccor_600.078"), options);
    ASSERT_TRUE(battery.data);
    // The battery voltage lands in the 12-column table's kE column.
    EXPECT_FLOAT_EQ(battery.data->table.valueAt(1, kE), 3.45807584f);
}

TEST(ImportFields, DurationsUnitsAndNumbers) {
    // 144 × 3600 + 60 + 18 = 518478 seconds; hours are not limited to 24.
    EXPECT_EQ(fieldDuration("144:01:18"), 518478.0);
    // A day count before the dot: 1 day and 2 h give 86400 + 7200 = 93600.
    EXPECT_EQ(fieldDuration("1.02:00:00"), 93600.0);
    // Fractional seconds are kept.
    EXPECT_EQ(fieldDuration("00:01:00.5"), 60.5);
    // A plain number is taken as seconds.
    EXPECT_EQ(fieldDuration("12.5"), 12.5);
    // Too many parts, letters, a negative value or empty parts each give an empty result.
    for (const char* bad : {"", "1:2:3:4", "a:00:00", "-1:00:00", "1::"})
        EXPECT_FALSE(fieldDuration(bad)) << bad;

    // Surrounding spaces and quotes are dropped before the number is read.
    EXPECT_EQ(fieldNumber(" \"1.5e3\" "), 1500.0);
    // With ',' as the decimal mark, "-0,25" reads as -0.25.
    EXPECT_EQ(fieldNumber("-0,25", ','), -0.25);
    // Trailing text, infinities, NaN, out-of-range exponents, several commas and a bare hex prefix
    // are all refused.
    for (const char* bad : {"", "1.5x", "inf", "nan", "1e999", "1,2,3", "0x"})
        EXPECT_FALSE(fieldNumber(bad, ',')) << bad;

    const std::tuple<Quantity, const char*, double> units[] = {{Quantity::E, "mV", 1e-3},
                                                               {Quantity::I,
                                                                "\xC2\xB5"
                                                                "A",
                                                                1e-6},
                                                               {Quantity::I, "uA", 1e-6},
                                                               {Quantity::Time, "min", 60.0},
                                                               {Quantity::Time, "h", 3600.0},
                                                               {Quantity::ReZ, "\xCE\xA9", 1.0},
                                                               {Quantity::ReZ, "kOhm", 1e3},
                                                               {Quantity::Frequency, "kHz", 1e3},
                                                               {Quantity::Charge, "mAh", 1e-3},
                                                               {Quantity::Frequency, "mHz", 1e-3}};
    // Each unit must give its exact factor for that quantity.
    for (const auto& [q, unit, scale] : units) EXPECT_EQ(unitScale(q, unit), scale) << unit;
    // A unit that belongs to another quantity gives no scale.
    EXPECT_FALSE(unitScale(Quantity::E, "mA"));
    // nameUnit returns the unit written after the name, in parentheses or after a slash; a name
    // followed by other words gives none.
    EXPECT_EQ(nameUnit("Current (mA)", "Current"), "mA");
    EXPECT_EQ(nameUnit("<I>/mA", "<I>"), "mA");
    EXPECT_EQ(nameUnit("Current range", "Current"), std::nullopt);
}

TEST(ImportDelimited, GuessOfLayoutAndColumns) {
    struct Case {
        std::string text;
        DelimitedLayout layout;
        int columns;
        std::string mapping;
    };
    // The layout holds the delimiter, the decimal mark, the number of header lines and the line
    // holding the column names, 0 for none. The commented second case has 2 and 2.
    const Case cases[] = {
        {"Time (s),Potential (V),Current (mA)\r\n0,-0.5,1.5\r\n1,-0.4,2.5\r\n",
         {',', '.', 1, 1},
         3,
         "time=1,E=2,I=3:mA"},
        {"# run 5\n# Frequency (Hz);Z' (Ohm);Z'' (Ohm)\n1000,5;12,5;-3,25\n100,5;13,5;-4,25\n",
         {';', ',', 2, 2},
         3,
         "freq=1,ReZ=2,ImZ=3"},
        {"f\tZre\t-Zim\n10\t1\t2\n1\t3\t4\n\n", {'\t', '.', 1, 1}, 3, "freq=1,ReZ=2,-ImZ=3"},
        {"1 2 3\n4  5   6\n", {' ', '.', 0, 0}, 3, ""},
        {"E;I;cycle\n-0.5;1e-6;1\n", {';', '.', 1, 1}, 3, "E=1,I=2,cycle=3"},
    };
    for (const Case& c : cases) {
        const DelimitedGuess g = guessDelimited(c.text);
        EXPECT_EQ(g.layout, c.layout) << c.text;
        EXPECT_EQ(g.columns, c.columns) << c.text;
        // Names map by their common spellings, and a unit in the name, such as (mA), becomes a
        // unit in the mapping; unnamed columns map to nothing.
        EXPECT_EQ(formatColumnMapping(guessColumnMapping(g.names)), c.mapping) << c.text;
    }
    // Text without numeric columns gives 0 columns.
    EXPECT_EQ(guessDelimited("just some words\nand more\n").columns, 0);
    EXPECT_EQ(guessDelimited(readBytes(importFixture("semicolon_decimal_comma.csv"))).layout,
              (DelimitedLayout{';', ',', 3, 3}));

    // The preview splits lines at the delimiter but keeps decimal commas as written.
    const auto preview = previewLines("a;b\r\n1,5;2\r\n", {';', ',', 1, 1}, 10);
    EXPECT_EQ(preview, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1,5", "2"}}));
    // Each layout must survive a round trip through its text form.
    for (const DelimitedLayout& l :
         {DelimitedLayout{';', ',', 3, 2}, DelimitedLayout{'\t', '.', 0, 0},
          DelimitedLayout{' ', '.', 12, 0}, DelimitedLayout{',', '.', 1, 1}})
        EXPECT_EQ(parseLayout(formatLayout(l)), l);
    // An unknown delimiter word makes parseLayout fail.
    EXPECT_FALSE(parseLayout("delimiter=x;decimal=point;header=0;names=0"));
}

TEST(ImportDelimited, MappingTextAndItsChecks) {
    std::string error;
    // Spaces around a pair are tolerated, and a unit follows the column after a colon.
    const auto m = parseColumnMapping("time=2,E=3,I=4:mA,-ImZ=7:kOhm, cycle = 9", error);
    ASSERT_TRUE(m) << error;
    // Formatting writes the pairs back in the given order without the spaces.
    EXPECT_EQ(formatColumnMapping(*m), "time=2,E=3,I=4:mA,-ImZ=7:kOhm,cycle=9");
    // An empty string from checkColumnMapping means the mapping is usable.
    EXPECT_EQ(checkColumnMapping(*m), "");
    // These fail in parseColumnMapping itself, which fills error with the message.
    const std::pair<const char*, const char*> bad[] = {
        {"E", "\"E\" is not QUANTITY=COLUMN."},
        {"X=1", "Unknown quantity \"X\" (use time, E, I, freq, ReZ, -ImZ, ImZ or cycle)."},
        {"E=0", "\"0\" is not a column number (1 to 4096)."},
        {"E=2x", "\"2x\" is not a column number (1 to 4096)."},
        {"I=2:mV", "Unknown unit \"mV\" of I."},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(parseColumnMapping(text, error)) << text;
        EXPECT_EQ(error, message);
    }
    // These parse but are refused by checkColumnMapping: no pair, one quantity twice, or both
    // signs of the imaginary part.
    const std::pair<const char*, const char*> unusable[] = {
        {"", "No column is mapped to a quantity (for example time=1,E=2,I=3)."},
        {"E=1,E=2", "E is mapped to two columns."},
        {"-ImZ=1,ImZ=2", "Map either -Im Z or Im Z, not both."},
    };
    for (const auto& [text, message] : unusable)
        EXPECT_EQ(checkColumnMapping(*parseColumnMapping(text, error)), message);
}

TEST(ImportSave, WritesTheFamilysFileAndNeverTheSource) {
    TempDir dir;
    const std::string source =
        dir.write("cv.DTA", readBytes(importFixture("gamry_cv_two_curves.DTA")));
    auto imported = importFile("gamry", source);
    ASSERT_TRUE(imported.data);
    DataSet& d = *imported.data;

    // The source itself is refused and stays as it was.
    const ImportSaveResult refused = writeImportedDataSet(d, source, {2026, 3, 9, 8, 5, 7, 0});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.text,
              "The source file of an imported data set is never written. Choose another file.");
    // The source bytes must be unchanged after the refusal.
    EXPECT_EQ(readBytes(source), readBytes(importFixture("gamry_cv_two_curves.DTA")));

    // The suggestion keeps the source's directory and stem and swaps the extension for .txt.
    EXPECT_EQ(importSaveSuggestion(d), dir.file("cv.txt"));
    const std::string out = dir.file("cv.txt");
    ASSERT_TRUE(writeImportedDataSet(d, out, {2026, 3, 9, 8, 5, 7, 0}).ok);
    const ReadResult back = readDataFile(out, FILE_VANTORCORR);
    ASSERT_TRUE(back.data);
    // Reading the written file back must give the same table, cell for cell.
    expectSameTable(back.data->table, d.table);
    EXPECT_FLOAT_EQ(back.data->head.exposedArea, 0.5f);
    EXPECT_EQ(back.data->head.dateTime, "3/9/2026 08:05:07");
    EXPECT_EQ(back.data->head.name, "Cyclic Voltammetry");
    EXPECT_EQ(back.data->head.notes, d.head.notes);

    // Battery records: the Vantor 0961 layout, read back into the same columns.
    auto maccor = importFile("maccor", importFixture("beep_maccor_600.078"));
    ASSERT_TRUE(maccor.data);
    const std::string battery = dir.file("battery.txt");
    // A default-built clock value is accepted here.
    ASSERT_TRUE(writeImportedDataSet(*maccor.data, battery, {}).ok);
    const ReadResult again = readDataFile(battery, FILE_VANTOR0961);
    ASSERT_TRUE(again.data);
    const DataTable& a = maccor.data->table;
    const DataTable& b = again.data->table;
    ASSERT_EQ(b.rowCount(), a.rowCount());
    // In rows 1, 300 and 600, text and integer columns must match exactly and real columns to a
    // relative 1e-3, as the written text may round them.
    for (int r : {1, 300, 600}) {
        for (int c : {1, 2}) EXPECT_EQ(b.textAt(r, c), a.textAt(r, c));
        for (int c : {4, 5, 6}) EXPECT_EQ(b.intAt(r, c), a.intAt(r, c));
        for (int c : {7, 8, 9})
            EXPECT_NEAR(b.valueAt(r, c), a.valueAt(r, c),
                        1e-3 * static_cast<double>(std::fabs(a.valueAt(r, c))) + 1e-9);
    }
    EXPECT_EQ(again.data->head.notes, "EXP, SOH 30 cyc 4.3V 1C");

    // A source named .txt gets another name.
    DataSet txt;
    txt.family = FILE_VANTORCORR;
    txt.path = "/data/run.TXT";
    // A source already ending in .txt, in any letter case, gets a family suffix on its stem so the
    // suggestion differs from the source.
    EXPECT_EQ(importSaveSuggestion(txt), "/data/run_vantorcorr.txt");
}

TEST(ImportWorkspace, OpensLikeAFileAndListsItsFormat) {
    Workspace w;
    const std::string path = importFixture("exampleDataGamry.DTA");
    // The import fills a workspace slot and makes it current.
    const LoadResult r = importIntoWorkspace(w, "gamry", path);
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(w.current(), r.slot);
    // The open-list label adds the format's display name in parentheses after two spaces; a data
    // set read from a file shows only its path.
    EXPECT_EQ(openListLabel(*w.currentDataSet()), path + "  (Gamry DTA)");
    // Importing a path that is already open is refused.
    EXPECT_EQ(importIntoWorkspace(w, "gamry", path).message,
              (Message{"Error!", "This file is already open."}));
    DataSet plain;
    plain.path = "/data/a.txt";
    EXPECT_EQ(openListLabel(plain), "/data/a.txt");
}
