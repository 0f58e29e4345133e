/*
 * Tests the mean-value analysis. sampleRows picks table rows from a start time at a fixed step.
 * MeanValueSource::compute takes columns A, B and C for those rows, derives X by a fixed choice or
 * an equation, and returns mean, standard deviation, min, max and Y = X − mean; describe computes
 * the statistics alone. MeanValueMacroList keeps named settings per file family in the config file
 * and preserves blocks it refuses. The report functions turn settings and a result into fixed text
 * lines and write them with CRLF endings.
 */
#include "core/stats/mean_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/config/config_file.h"
#include "core/data/family.h"
#include "core/stats/mean_value_macro.h"
#include "core/stats/mean_value_report.h"
#include "core/stats/x_equation.h"
#include "test_files.h"

#include "../common/close.h"

using namespace quellon;
using test::readBytes;
using test::TempDir;

namespace {

// Exposure fixture loaded again by each test that needs it. Its first row is at time 0, and rows
// come every 60 s (row 31 is at 1800 s, row 61 at 3600 s).
const std::string kExposure = test::fixture("vantorcorr/ocp_exposure.txt");

// The ASTM G69-97 macro: every 300 s from 1800 s, 7 samples, X = B (Uwe).
MeanValueSettings g69() {
    MeanValueSettings s;
    s.firstPoint = 1800.0;
    s.pointsTime = 300.0;
    s.pointsNumber = 7;
    s.xChoice = 2;
    return s;
}

}  // namespace

// For each target time first + k·step, sampleRows takes the first row at or after it, searching
// only past the previous pick. So a step shorter than the spacing still advances one row: with
// targets 0, 10, 20 it gives rows 0, 1, 2. It also stops once a target passes the last time, so
// count is only an upper bound: {200, 1000, 5} yields just row 4.
TEST(MeanValue, SamplingWalk) {
    const std::vector<float> t{0, 60, 120, 180, 240, 300, 360};
    struct Case {
        double first, step;
        int count;
        std::vector<std::size_t> rows;
    };
    const Case cases[] = {
        {0, 120, 10, {0, 2, 4, 6}},
        {100, 120, 2, {2, 4}},  // the first row at or after each time
        {0, 10, 3, {0, 1, 2}},  // a short step takes consecutive rows
        {0, 0, 4, {0, 1, 2, 3}},
        {200, 1000, 5, {4}},  // beyond the last row: only the rows reached
        {400, 60, 3, {}},
        {0, 60, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleRows(t, c.first, c.step, c.count), c.rows)
            << c.first << " " << c.step << " " << c.count;
}

// Columns offered for A, B and C start at 2, so column 1 is never among them; KELMOD offers none.
// xChoiceFromText accepts a listed expression or its number up to 13. "B/C" and "13" both give 13,
// while "14" and an unlisted expression like "A+C" give nullopt.
TEST(MeanValue, ColumnsAndChoices) {
    const auto exposure = test::load(kExposure, FILE_VANTORCORR);
    ASSERT_TRUE(exposure);
    EXPECT_EQ(meanValueColumns(*exposure), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(meanValueTimeColumn(FILE_DUNMAR), 3);
    const auto pol = test::load(test::fixture("vantor99/curve.txp"), FILE_POL99);
    ASSERT_TRUE(pol);
    EXPECT_EQ(meanValueColumns(*pol), (std::vector<int>{2, 3, 4, 5}));
    const auto kelmod = test::load(test::fixture("kelmod/spectrum.txt"), FILE_KELMOD);
    ASSERT_TRUE(kelmod);
    EXPECT_TRUE(meanValueColumns(*kelmod).empty());

    EXPECT_EQ(xChoiceFromText("A+B"), 4);
    EXPECT_EQ(xChoiceFromText("13"), 13);
    EXPECT_EQ(xChoiceFromText("B/C"), 13);
    EXPECT_EQ(xChoiceFromText("14"), std::nullopt);
    EXPECT_EQ(xChoiceFromText("A+C"), std::nullopt);
    EXPECT_EQ(xChoiceLabel(8), "A-B-C");
}

// compute takes the A, B and C column numbers. With 60 s rows, sampling from 1800 s every 300 s
// picks table rows 31, 36 … 61, which is what the expected values recompute from column 4.
TEST(MeanValue, AstmMacroOnAnExposure) {
    const auto data = test::load(kExposure, FILE_VANTORCORR);
    ASSERT_TRUE(data);
    MeanValueSource source(*data);
    const MeanValueResult r = source.compute(2, 4, 6, g69());
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.samples(), 7);
    std::vector<double> uwe;
    for (int row = 31; row <= 61; row += 5) uwe.push_back(data->table.valueAt(row, 4));
    double sum = 0.0, lo = uwe[0], hi = uwe[0];
    for (double v : uwe) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double mean = sum / 7.0;
    double squares = 0.0;
    for (double v : uwe) squares += (v - mean) * (v - mean);
    EXPECT_PRED_FORMAT3(test::IsClose, r.mean, mean, 1e-12);
    // compute uses the k − 1 denominator: 7 samples divide the squared deviations by 6.
    EXPECT_PRED_FORMAT3(test::IsClose, r.stdDev, std::sqrt(squares / 6.0), 1e-12);  // k - 1
    EXPECT_EQ(r.min, lo);
    EXPECT_EQ(r.max, hi);
    EXPECT_EQ(r.a.front(), 1800.0);
    EXPECT_EQ(r.a.back(), 3600.0);
    // Y is each X minus the mean, checked on the fourth sample.
    EXPECT_PRED_FORMAT3(test::IsClose, r.y[3], r.x[3] - mean, 1e-12);

    // One sample: no spread.
    MeanValueSettings one = g69();
    // With a single sample the k − 1 denominator would be 0, so the spread is reported as 0 and
    // min = max = mean.
    one.pointsNumber = 1;
    const MeanValueResult single = source.compute(2, 4, 6, one);
    ASSERT_EQ(single.samples(), 1);
    EXPECT_EQ(single.stdDev, 0.0);
    EXPECT_DOUBLE_EQ(single.min, single.mean);
    EXPECT_DOUBLE_EQ(single.max, single.mean);
    EXPECT_EQ(single.y[0], 0.0);

    // No sample in range: no message, nothing computed.
    MeanValueSettings late = g69();
    // A start beyond the sampled times is not an error: the result is empty with zeroed statistics
    // and no message.
    late.firstPoint = 4000.0;
    const MeanValueResult none = source.compute(2, 4, 6, late);
    EXPECT_FALSE(none.error);
    EXPECT_EQ(none.samples(), 0);
    EXPECT_EQ(none.mean, 0.0);
}

// A failed evaluation leaves no samples and zeroed statistics. Cases are: a division by zero in a
// fixed choice (B/A with A = 0 at the first sample), unbalanced brackets, and a result that is not
// finite.
TEST(MeanValue, EvaluationErrorsLeaveNoResults) {
    const auto data = test::load(kExposure, FILE_VANTORCORR);
    ASSERT_TRUE(data);
    MeanValueSource source(*data);
    MeanValueSettings s = g69();
    s.firstPoint = 0.0;  // the first sample's time (A) is 0
    s.xChoice = 12;      // B/A
    MeanValueResult r = source.compute(2, 4, 6, s);
    EXPECT_EQ(r.error, kXDivisionError);
    EXPECT_EQ(r.samples(), 0);
    EXPECT_EQ(r.mean, 0.0);
    EXPECT_EQ(r.max, 0.0);

    s.xChoice = X_CHOICE_EQUATION;
    s.equation = "sqrt(A";
    EXPECT_EQ(source.compute(2, 4, 6, s).error, kXBracketsError);
    s.equation = "sqrt(B)";  // B is a negative potential
    // The message gives the 1-based number of the failing sample.
    EXPECT_EQ(source.compute(2, 4, 6, s).error,
              (Message{"Error!", "X of sample 1 is not a finite number."}));
    s.equation = "B*1000+500";
    r = source.compute(2, 4, 6, s);
    ASSERT_FALSE(r.error);
    // Equations are evaluated in double from the stored float cell, so the expected value widens
    // the float before scaling.
    EXPECT_PRED_FORMAT3(test::IsClose, r.x[0],
                        (static_cast<double>(data->table.valueAt(1, 4)) * 1000) + 500, 1e-12);
}

// compute(2, 4, 5) with X choice 1 returns the elapsed seconds of columns A, derived from the
// clock times. From 10 s every 7 s the targets are 10 and 17, which take the rows at 14 and 21 s;
// the mean is 17.5.
TEST(MeanValue, ElapsedTimeOfAPolFile) {
    // Rows at 10:20:30, :37, :44, :51, :58: elapsed 0, 7, 14, 21, 28 s.
    const auto data = test::load(test::fixture("vantor99/curve.txp"), FILE_POL99);
    ASSERT_TRUE(data);
    MeanValueSource source(*data);
    MeanValueSettings s;
    s.firstPoint = 10.0;
    s.pointsTime = 7.0;
    s.pointsNumber = 2;
    s.xChoice = 1;
    const MeanValueResult r = source.compute(2, 4, 5, s);
    ASSERT_EQ(r.samples(), 2);
    EXPECT_EQ(r.x, (std::vector<double>{14.0, 21.0}));
    EXPECT_DOUBLE_EQ(r.mean, 17.5);
}

// The second argument of describe picks the denominator: {1, 3} gives 1 with N and √2 with N − 1.
// Extreme inputs stay finite: two DBL_MAX average to DBL_MAX, and {−DBL_MAX, DBL_MAX, 0} gives
// DBL_MAX·√(2/3) rather than overflowing.
TEST(MeanValue, StatisticsStayFinite) {
    const std::vector<double> huge{DBL_MAX, DBL_MAX};
    Statistics s = describe(huge, true);
    EXPECT_DOUBLE_EQ(s.mean, DBL_MAX);
    EXPECT_EQ(s.stdDev, 0.0);
    const std::vector<double> spread{-DBL_MAX, DBL_MAX, 0.0};
    s = describe(spread, false);
    EXPECT_TRUE(std::isfinite(s.stdDev));
    EXPECT_PRED_FORMAT3(test::IsClose, s.stdDev, DBL_MAX * std::sqrt(2.0 / 3.0), 1e-9);
    const std::vector<double> two{1.0, 3.0};
    s = describe(two, false);
    EXPECT_DOUBLE_EQ(s.mean, 2.0);
    EXPECT_DOUBLE_EQ(s.stdDev, 1.0);  // N in the denominator
    EXPECT_PRED_FORMAT3(test::IsClose, describe(two, true).stdDev, std::sqrt(2.0), 1e-12);
}

// ------------------------------------------------------------------ macros

namespace {

// A temp directory holding a freshly written default config. config() returns the raw bytes so
// tests can check that refused edits change nothing.
struct Home {
    TempDir tmp;
    std::string dir = tmp.path().string();
    Home() { EXPECT_EQ(ensureConfigFile(dir), EnsureResult::Written); }
    std::string config() const { return readBytes(configPath(dir)); }
};

// The VantorCorr columns that meanValueColumns returns for the exposure fixture.
const std::vector<int> kColumns{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

// A fresh config holds three VantorCorr macros in slots 0–2, and load returns no message. A new
// macro takes the first free slot, 3. Its firstPoint is saved with four significant digits, so
// 123.456 reads back as 123.5.
TEST(MeanValueMacros, ShippedMacrosAndRoundTrip) {
    Home home;
    MeanValueMacroList list(home.dir, FILE_VANTORCORR, kColumns);
    EXPECT_FALSE(list.load());
    ASSERT_EQ(list.used(), (std::vector<int>{0, 1, 2}));
    const MeanValueMacro& g = *list.held()[2];
    EXPECT_EQ(g.name, "ASTM G69-12_30min");
    EXPECT_EQ(g.firstPoint, 1200.0);
    EXPECT_EQ(g.columnB, 4);
    EXPECT_EQ(g.xName, "E corr [V]");

    MeanValueMacro m;
    m.name = "drift";
    m.firstPoint = 123.456;  // written with four significant digits
    m.pointsTime = 7.0;
    m.pointsNumber = 9;
    m.columnA = 2;
    m.columnB = 3;
    m.columnC = 4;
    m.xChoice = X_CHOICE_EQUATION;
    m.yChoice = 1;
    m.xName = "E [mV]";
    m.equation = "B*1000";
    m.bottomAxis = 1;
    const MeanValueMacroList::Added added = list.add(m);
    EXPECT_FALSE(added.message);
    EXPECT_EQ(added.slot, 3);

    MeanValueMacroList again(home.dir, FILE_VANTORCORR, kColumns);
    again.load();
    const int slot = again.find("drift");
    ASSERT_EQ(slot, 3);
    EXPECT_DOUBLE_EQ(again.held()[3]->firstPoint, 123.5);
    EXPECT_EQ(again.held()[3]->equation, "B*1000");
    EXPECT_EQ(again.held()[3]->family, FILE_VANTORCORR);

    // Another family sees none of them.
    MeanValueMacroList pol(home.dir, FILE_POL99, {2, 3, 4, 5});
    pol.load();
    EXPECT_TRUE(pol.used().empty());

    // remove returns no message on success and rewrites the config; a third list reads the file
    // again to show the deletion persisted.
    EXPECT_FALSE(again.remove(0));
    MeanValueMacroList third(home.dir, FILE_VANTORCORR, kColumns);
    third.load();
    EXPECT_EQ(third.find("ASTM G69-97_60min"), -1);
    EXPECT_EQ(third.used().size(), 3u);
}

// Each refused name leaves the config bytes unchanged. The refused names are: empty, an existing
// name, or one containing " or ;, the characters the saved block uses around and after a name.
TEST(MeanValueMacros, NamesThatAreRefused) {
    Home home;
    MeanValueMacroList list(home.dir, FILE_VANTORCORR, kColumns);
    list.load();
    const std::string before = home.config();
    MeanValueMacro m = *list.held()[0];
    struct Case {
        std::string name;
        Message message;
    };
    const Case cases[] = {
        {"", {"Error.", "Enter the name."}},
        {"ASTM G69-12_60min", {"Error.", "\"ASTM G69-12_60min\" name already exists"}},
        {"a \"quoted\" name", {"Error.", "A macro name may not contain \" or ;."}},
        {"a;b", {"Error.", "A macro name may not contain \" or ;."}},
    };
    for (const Case& c : cases) {
        m.name = c.name;
        const MeanValueMacroList::Added added = list.add(m);
        EXPECT_EQ(added.slot, -1);
        EXPECT_EQ(added.message, c.message);
    }
    EXPECT_EQ(home.config(), before);

    // All slots used: nothing happens.
    for (int i = 0; list.firstFree() >= 0; ++i) {
        m.name = "m" + std::to_string(i);
        ASSERT_GE(list.add(m).slot, 0);
    }
    m.name = "one too many";
    const MeanValueMacroList::Added full = list.add(m);
    EXPECT_EQ(full.slot, -1);
    EXPECT_FALSE(full.message);
}

// A macro block with out-of-range values is inserted before the section end. load warns once and
// lists each bad field by name; the macro cannot be found or used, but refusedProblem still
// reports it.
TEST(MeanValueMacros, OutOfRangeMacrosAreRefusedAndKept) {
    Home home;
    std::string text = home.config();
    const std::string bad =
        " Begin macro\r\n  \"broken\";1\r\n  1.000E+02;-5.000E+00;0\r\n  57;4;6;42;1\r\n"
        "  \"\"\r\n  \"B\"\r\n  9\r\n End macro\r\n";
    text.insert(text.find("End mean value macro"), bad);
    ASSERT_TRUE(replaceConfig(home.dir, text));

    MeanValueMacroList list(home.dir, FILE_VANTORCORR, kColumns);
    const std::optional<Message> warning = list.load();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->title, "Warning");
    EXPECT_NE(warning->text.find("\"broken\": time between points, number of points 0, "
                                 "column A 57, X choice 42, graph axis 9"),
              std::string::npos)
        << warning->text;
    EXPECT_EQ(list.used().size(), 3u);
    EXPECT_EQ(list.find("broken"), -1);
    EXPECT_TRUE(list.refusedProblem("broken"));

    // Saving and deleting other macros keeps the refused block.
    MeanValueMacro m = *list.held()[1];
    m.name = "new one";
    // Saves rewrite the config from the held macros, yet the refused block's text survives
    // verbatim. The four parsed blocks are the two remaining shipped macros, the new one and the
    // refused one.
    ASSERT_EQ(list.add(m).slot, 3);
    ASSERT_FALSE(list.remove(0));
    const std::string after = home.config();
    EXPECT_NE(after.find(" Begin macro\r\n  \"broken\";1\r\n  1.000E+02;-5.000E+00;0\r\n"
                         "  57;4;6;42;1\r\n"),
              std::string::npos);
    EXPECT_EQ(parseMeanValueMacros(after).size(), 4u);
    // Its name stays taken.
    m.name = "broken";
    // A refused macro's name stays reserved.
    EXPECT_EQ(list.add(m).message, (Message{"Error.", "\"broken\" name already exists"}));
}

// ------------------------------------------------------------------ report

namespace {

// POL99 report fields with numeric texts already formatted, as fillSampleTexts produces them.
MeanValueReport sampleReport() {
    MeanValueReport r;
    r.family = FILE_POL99;
    r.path = "/lab/zinc.01.txp";
    r.date = "12-05-2003";
    r.material = "Zinc";
    r.environment = "tap water";
    r.area = "1.000";
    r.temperature = "21.0";
    r.electrode = "SCE";
    r.pH = "7.20";
    r.notes = "";
    r.firstPoint = 1800.0;
    r.pointsTime = 300.0;
    r.pointsNumber = 3;
    r.labelA = "time[s]";
    r.labelB = "E [V]";
    r.labelC = "j [A/cm2]";
    r.xName = "Name [unit]";
    r.expression = "B";
    return r;
}

// A hand-built, consistent result. The mean of −0.5 and −0.25 is −0.375, Y = X − mean, and stdDev
// = √(2·0.125² / 1) uses the k − 1 denominator.
MeanValueResult twoSamples() {
    MeanValueResult m;
    m.a = {1800, 2100};
    m.b = {-0.5, -0.25};
    m.c = {1e-6, 2e-6};
    m.x = {-0.5, -0.25};
    m.y = {-0.125, 0.125};
    m.mean = -0.375;
    m.stdDev = 0.1767766952966369;
    m.min = -0.5;
    m.max = -0.25;
    return m;
}

}  // namespace

// The placeholder xName "Name [unit]" counts as no name, so the table and statistics say just "X".
// Times and A–C values are printed as %.3E, X, Y and the statistics as %.5E, in right-aligned
// fixed-width columns. With the sign fields unset, the flags print 0 and Annotation, Date and Name
// print nothing after the colon.
TEST(MeanValueReport, LinesWithoutAName) {
    const std::vector<std::string> lines = meanValueReportLines(sampleReport(), twoSamples());
    const std::vector<std::string> expected = {
        "Quellon v2.24 - Base - Mathematical analysis report - Mean value",
        "",
        "File type : FILE_POL99",
        "File path : \"/lab/zinc.01.txp\"",
        "Date of sample : \"12-05-2003\"",
        "Material of sample : \"Zinc\"",
        "Environment : \"tap water\"",
        "Exposed area [cm^2] : 1.000",
        "Temperature [\xB0"
        "C] : 21.0",
        "Reference electrode : \"SCE\"",
        "pH : 7.20",
        "Notes : \"\"",
        "",
        "First point time [s] : 1.800E+03",
        "Time between points [s] : 3.000E+02",
        "Number of points : 3",
        "",
        "   index :          A = time[s] :            B = E [V] :        C = j [A/cm2] : "
        "                   X :          Y = X-Xmean",
        "       1 :            1.800E+03 :           -5.000E-01 :            1.000E-06 : "
        "        -5.00000E-01 :         -1.25000E-01",
        "       2 :            2.100E+03 :           -2.500E-01 :            2.000E-06 : "
        "        -2.50000E-01 :          1.25000E-01",
        "",
        "X = B",
        "",
        "mean X : -3.75000E-01",
        "Std dev. X : 1.76777E-01",
        "min X : -5.00000E-01",
        "max X : -2.50000E-01",
        "",
        "Authorization : 0",
        "Data valid : 0",
        "Annotation : ",
        "Date : ",
        "Name : ",
    };
    EXPECT_EQ(lines, expected);
}

TEST(MeanValueReport, NameAuthorizationAndFile) {
    MeanValueReport r = sampleReport();
    r.xName = "E corr [V]";
    r.authorization = true;
    r.dataValid = true;
    r.annotation = {"checked twice", "reference drifted"};
    r.signDate = "2024-06-04 10:15";
    r.signName = "A. Kowalska";
    const std::vector<std::string> lines = meanValueReportLines(r, twoSamples());
    ASSERT_GE(lines.size(), 12u);
    // A real X name moves into the table head, giving "X = E corr [V]", and replaces "X" in the
    // expression and statistics lines.
    EXPECT_EQ(lines[17].substr(lines[17].size() - 43),
              "      X = E corr [V] :          Y = X-Xmean");
    // With the sign fields set, annotation lines after the first are indented under the first
    // one's colon, and the date and name are quoted.
    const std::vector<std::string> tail(lines.end() - 13, lines.end());
    const std::vector<std::string> expected = {
        "X = E corr [V] = B",
        "",
        "mean E corr [V] : -3.75000E-01",
        "Std dev. E corr [V] : 1.76777E-01",
        "min E corr [V] : -5.00000E-01",
        "max E corr [V] : -2.50000E-01",
        "",
        "Authorization : 1",
        "Data valid : 1",
        "Annotation : \"checked twice\"",
        "           : \"reference drifted\"",
        "Date : \"2024-06-04 10:15\"",
        "Name : \"A. Kowalska\"",
    };
    EXPECT_EQ(tail, expected);

    r.annotation.clear();
    // With the sign fields set, an empty annotation prints as a quoted empty string. Dropping one
    // annotation line puts it at the old size − 4.
    EXPECT_EQ(meanValueReportLines(r, twoSamples())[lines.size() - 4], "Annotation : \"\"");

    TempDir tmp;
    const std::string target = tmp.file("zinc_mv_rep.txt");
    // writeMeanValueReport returns nothing on success and a value when the target directory does
    // not exist. Every line ends in CRLF, the last one included.
    ASSERT_FALSE(writeMeanValueReport(target, r, twoSamples()));
    const std::string bytes = readBytes(target);
    EXPECT_EQ(bytes.substr(0, 66),
              "Quellon v2.24 - Base - Mathematical analysis report - Mean value\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 22), "Name : \"A. Kowalska\"\r\n");
    EXPECT_TRUE(writeMeanValueReport(tmp.file("no/such/dir/r.txt"), r, twoSamples()));
}

// With false the extension is cut from the first dot of the file name, so "run.01.txt" becomes
// "run"; with true only from the last, so "a.b.txt" becomes "a.b". Dots in directory names are
// ignored, and a name without a dot just gets the suffix.
TEST(MeanValueReport, ProposedNames) {
    EXPECT_EQ(proposedReportPath("/lab/run.01.txt", "_mv_rep.txt", false), "/lab/run_mv_rep.txt");
    EXPECT_EQ(proposedReportPath("/lab/run", "_mv_rep.txt", false), "/lab/run_mv_rep.txt");
    EXPECT_EQ(proposedReportPath("C:\\lab\\a.b.txt", "_sum_rep.txt", true),
              "C:\\lab\\a.b_sum_rep.txt");
    EXPECT_EQ(proposedReportPath("/lab.d/report", "_sum_rep.jpg", true),
              "/lab.d/report_sum_rep.jpg");
}

// The head floats are written with fixed decimals: area with 3, temperature with 1 and pH with 2.
TEST(MeanValueReport, SampleTextsFromTheHeadData) {
    const auto data = test::load(kExposure, FILE_VANTORCORR);
    ASSERT_TRUE(data);
    MeanValueReport r;
    fillSampleTexts(*data, r);
    EXPECT_EQ(r.family, FILE_VANTORCORR);
    EXPECT_EQ(r.material, "S235");
    EXPECT_EQ(r.environment, "3.5% NaCl");
    EXPECT_EQ(r.electrode, "SCE");
    EXPECT_EQ(r.area, "1.000");
    EXPECT_EQ(r.temperature, "23.0");
    EXPECT_EQ(r.pH, "7.00");
}
