/*
 * Tests the coulometry analysis: opening a data set and splitting it into cycles, clamping and
 * indexing a time range, and finding t* from three cursors. It then checks how the charge up to t*
 * becomes mass, thickness and coating weight, and how the text report and its default file name
 * are made. stripping gives a record with a known voltage step and a constant current, so each
 * expected charge is time times current. vantorCorr builds a 12-column table with time in column 2
 * and the cycle number in column 12.
 */
#include "core/analysis/coulometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/family.h"
#include "test_files.h"

using namespace quellon;

namespace {

// A stripping record: E at -1.0 V until t = 10 s, then a step to -0.2 V;
// a constant 10 mA/cm2 current.
CoulometryCycle stripping() {
    CoulometryCycle c;
    for (int i = 0; i <= 20; ++i) {
        c.t.push_back(static_cast<float>(i));
        c.E.push_back(i <= 10 ? -1.0f : -0.2f);
        c.I.push_back(0.01f);
    }
    return c;
}

// Columns 1 and 12 hold integers and the rest hold floats. Row r gets time r-1 and the given
// cycle, and the head carries an exposed area of 2.
DataSet vantorCorr(const std::vector<int>& cycle) {
    DataSet d;
    d.family = FILE_VANTORCORR;
    d.path = "/lab/zinc.layer.txt";
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn(c == 2 ? "time[s]" : "c" + std::to_string(c),
                          (c == 1 || c == 12) ? CellType::Integer : CellType::Value);
    d.table.appendRows(static_cast<int>(cycle.size()));
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        d.table.setValue(r, 2, static_cast<float>(i));
        d.table.setInt(r, 12, cycle[i]);
    }
    d.head.exposedArea = 2.0f;
    d.head.material = "steel";
    return d;
}

}  // namespace

// The exponent is a multiple of three, so 12345 becomes 12.345000e+03 and 0.5 becomes
// 500.000000e-03. The digit count sets the decimals, and 1e305, NaN and infinity give an empty
// string.
TEST(Coulometry, FormatEngineering) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.00123, 6, "1.230000e-03"},
        {12345.0, 6, "12.345000e+03"},
        {0.5, 6, "500.000000e-03"},
        {0.0, 6, "0.000000e+00"},
        {-2.5e-7, 3, "-250.000e-09"},
        {1.0, 2, "1.00e+00"},
        {1e305, 6, ""},
        {std::numeric_limits<double>::quiet_NaN(), 6, ""},
        {std::numeric_limits<double>::infinity(), 6, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Format_engineering(c.value, c.digits), c.text) << c.value;
}

TEST(Coulometry, OpeningRefusalsColumnsAndCycles) {
    DataSet empty = vantorCorr({});
    // Refusal titles and texts here end with a full stop.
    EXPECT_EQ(openCoulometry(empty).refusal, (Message{"Error.", "No data in file."}));
    DataSet battery = vantorCorr({1});
    battery.family = FILE_VANTOR0961;
    EXPECT_EQ(openCoulometry(battery).refusal, (Message{"Error.", "Bad file type"}));

    // Cycles are listed in order of first appearance without repeats, so 3, 3, 1, 1, 3 gives 3 and
    // then 1.
    CoulometryOpen ok = openCoulometry(vantorCorr({3, 3, 1, 1, 3}));
    ASSERT_TRUE(ok.data);
    EXPECT_EQ(ok.data->cycles, (std::vector<int>{3, 1}));
    EXPECT_EQ(ok.data->tLabel, "time[s]");
    EXPECT_FLOAT_EQ(ok.data->head.exposedArea, 2.0f);
    // A cycle is its first consecutive run only.
    CoulometryCycle three = coulometryCycle(*ok.data, 3);
    // Rows 0 and 1 give times 0 and 1. Row 4 is also cycle 3 but is left out, and an unknown cycle
    // gives no points.
    EXPECT_EQ(three.t, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(coulometryCycle(*ok.data, 9).count(), 0u);
}

TEST(Coulometry, ElapsedSecondsOfDateTimeColumn) {
    // This file's time column holds date and time, which become seconds since the first row: 0, 7
    // and 14 here.
    std::unique_ptr<DataSet> pol = test::load(test::fixture("vantor99/curve.txp"), FILE_POL99);
    ASSERT_TRUE(pol);
    CoulometryOpen ok = openCoulometry(*pol);
    ASSERT_TRUE(ok.data);
    ASSERT_GE(ok.data->t.size(), 3u);
    EXPECT_FLOAT_EQ(ok.data->t[0], 0.0f);
    EXPECT_FLOAT_EQ(ok.data->t[1], 7.0f);
    EXPECT_FLOAT_EQ(ok.data->t[2], 14.0f);
}

TEST(Coulometry, DunmarExperimentMustBeSingle) {
    DataSet d;
    d.family = FILE_DUNMAR;
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn("c", c <= 6 ? CellType::Integer : CellType::Value);
    d.table.appendRows(2);
    // Column 5 holds the experiment number, and two different values refuse the set.
    d.table.setInt(1, 5, 1);
    d.table.setInt(2, 5, 2);
    EXPECT_EQ(openCoulometry(d).refusal,
              (Message{"Error.", "The results don`t come from a single experiment."}));
}

TEST(Coulometry, TimeRange) {
    const CoulometryCycle c = stripping();
    // The begin time is clamped between 0 and the end time. The end time is clamped between the
    // begin time and the last time, 20.
    EXPECT_FLOAT_EQ(clampBeginTime(c, -5.0f, 12.0f), 0.0f);
    EXPECT_FLOAT_EQ(clampBeginTime(c, 15.0f, 12.0f), 12.0f);  // beyond the end: set to the end
    EXPECT_FLOAT_EQ(clampEndTime(c, 3.0f, 99.0f), 20.0f);
    EXPECT_FLOAT_EQ(clampEndTime(c, 3.0f, 1.0f), 3.0f);

    // 2.5 lies in the pair (2,3), so first is 2, and 7.5 lies in the pair (7,8), so last is 8.
    const TimeRange r = timeRangeIndices(c, 2.5f, 7.5f, {0, 20});
    EXPECT_EQ(r.first, 2u);
    EXPECT_EQ(r.last, 8u);
    // On a point, the last pair that holds it wins.
    const TimeRange exact = timeRangeIndices(c, 3.0f, 7.0f, {0, 20});
    EXPECT_EQ(exact.first, 3u);
    EXPECT_EQ(exact.last, 8u);
}

TEST(Coulometry, TransitionAndResults) {
    const CoulometryCycle c = stripping();
    // Time 0 to 20 is padded on each side by a tenth of its span, which gives -2 to 22.
    const AxisRanges axes = coulometryDefaultView(c, {0, 20});
    EXPECT_DOUBLE_EQ(axes.xmin, -2.0);
    EXPECT_DOUBLE_EQ(axes.xmax, 22.0);
    EXPECT_NEAR(axes.ymin, -1.1, 1e-6);
    EXPECT_NEAR(axes.ymax, -0.12, 1e-6);

    // Line 1 on the lower plateau, cursor 3 on the upper one: the middle line
    // lies at -0.6 V and the curve crosses it between t = 10 and 11.
    const Transition tr = coulometryTransition(c, {2.0, -1.0, 6.0, -1.0, 15.0, -0.2}, axes);
    ASSERT_TRUE(tr.lines);
    EXPECT_NEAR(tr.middleIntercept, -0.6, 1e-12);
    EXPECT_FLOAT_EQ(tr.tStar, 10.0f);
    EXPECT_FLOAT_EQ(tr.iStar, 0.01f);
    EXPECT_DOUBLE_EQ(tr.perpendicular.x1, 15.0);  // vertical for a horizontal line 1

    CoulometryInputs in;
    in.tStar = tr.tStar;
    in.iStar = tr.iStar;
    in.range = {0, 20};
    in.exposedArea = 2.0f;
    in.area = 1.0f;
    in.density = kZinc.density;
    in.k = kZinc.k;
    CoulometryResults r = coulometryResults(c, in);
    // Q covers t = 0 to 10 at 0.01, which gives 0.1, times exposed area 2, which gives 0.2. Mass
    // is Q*k, thickness is mass/density*10, and coating is Q*k*1e4 for area 1.
    EXPECT_NEAR(r.Q, 10.0 * 0.01 * 2.0, 1e-6);
    EXPECT_NEAR(r.mass, 0.2 * 0.0003388, 1e-9);
    EXPECT_NEAR(r.thicknessMm, 0.2 * 0.0003388 / 7.134 * 10.0, 1e-9);
    EXPECT_NEAR(r.coating, 0.2 * 3.388, 1e-5);
    EXPECT_EQ(r.annCurrent, "Current = 10.000000e-03 [A/cm^2]");

    // M/(nF) instead of k; n = 0, area 0 and density 0 give 0, not a division.
    in.useK = false;
    in.useMn = true;
    in.M = kZincMolarMass;
    in.n = kZincValence;
    // 0.2 C at M = 65.38 and n = 2 gives Q*M/(n*96485.33).
    EXPECT_NEAR(coulometryResults(c, in).mass, 0.2 * 65.38 / (2.0 * 96485.33), 1e-9);
    in.n = 0.0f;
    EXPECT_EQ(coulometryResults(c, in).mass, 0.0f);
    in.n = 2.0f;
    in.area = 0.0f;
    CoulometryResults noArea = coulometryResults(c, in);
    EXPECT_EQ(noArea.thicknessMm, 0.0f);
    EXPECT_EQ(noArea.coating, 0.0f);

    // Cursors 1 and 2 at the same X: no transition.
    EXPECT_FALSE(coulometryTransition(c, {4.0, -1.0, 4.0, -0.9, 15.0, -0.2}, axes).lines);
}

TEST(Coulometry, ChargeIntegrationLimits) {
    const CoulometryCycle c = stripping();
    CoulometryInputs in;
    in.exposedArea = 1.0f;
    in.area = 1.0f;
    in.density = 1.0f;
    in.k = 1.0f;
    // t* after the end of the range: the whole range only.
    in.tStar = 18.0f;
    in.range = {2, 5};
    // Range 2 to 5 spans 3 s at 0.01, which gives 0.03.
    EXPECT_NEAR(coulometryResults(c, in).Q, 3.0 * 0.01, 1e-7);
    // t* before the second point: (t* - t_first) * I of the second point.
    in.tStar = 1.5f;
    // t* lies before the start of the range, so the charge comes out negative, -0.005.
    EXPECT_NEAR(coulometryResults(c, in).Q, (1.5 - 2.0) * 0.01, 1e-7);
    // t* = 0: nothing found, all 0.
    in.tStar = 0.0f;
    EXPECT_EQ(coulometryResults(c, in).Q, 0.0f);

    // Zinc, 1 C with the k method, area 1 cm2.
    CoulometryCycle one;
    one.t = {0.0f, 1.0f};
    one.E = {0.0f, 0.0f};
    one.I = {0.0f, 1.0f};
    in = CoulometryInputs{};
    in.tStar = 5.0f;
    in.range = {0, 1};
    in.exposedArea = 1.0f;
    in.area = 1.0f;
    in.density = kZinc.density;
    in.k = kZinc.k;
    CoulometryResults zinc = coulometryResults(one, in);
    // For 1 C the mass equals k, the coating is k*1e4, and the thickness is 0.0003388/7.134*10,
    // about 0.000475.
    EXPECT_NEAR(zinc.mass, 0.0003388, 1e-10);
    EXPECT_NEAR(zinc.thicknessMm, 0.000475, 1e-6);
    EXPECT_NEAR(zinc.coating, 3.388, 1e-5);

    // A point without a number adds nothing and leaves no NaN.
    one.t = {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f};
    one.E.assign(4, 0.0f);
    one.I = {1.0f, 1.0f, 1.0f, std::numeric_limits<float>::infinity()};
    in.range = {0, 3};
    CoulometryResults bad = coulometryResults(one, in);
    EXPECT_TRUE(std::isfinite(bad.Q));
    // Only the step from t = 0 to 1 counts and adds 1. The steps that touch the NaN time or the
    // infinite current are skipped.
    EXPECT_NEAR(bad.Q, 1.0, 1e-6);
}

TEST(Coulometry, ReportLinesAndFile) {
    const CoulometryCycle c = stripping();
    CoulometryReport rep;
    rep.sample = "zinc coated steel";
    rep.cycle = 2;
    rep.begin = 1.0;
    rep.end = 3.0;
    rep.material = "Zinc";
    rep.area = 1.0f;
    rep.density = kZinc.density;
    rep.k = kZinc.k;
    rep.M = kZincMolarMass;
    rep.n = kZincValence;
    rep.results.Q = 2.0f;
    rep.results.thicknessMm = 0.5f;
    rep.points = &c;
    rep.range = {1, 3};
    const std::vector<std::string> l = coulometryReportLines(rep);
    ASSERT_EQ(l.size(), 39u);
    EXPECT_EQ(l[0], "Quellon v2.24 - Base - Coulometry report");
    EXPECT_EQ(l[3], "Material of sample: zinc coated steel");
    EXPECT_EQ(l[11], "Mode: Manual");
    EXPECT_EQ(l[12], "Cycle = 2");
    EXPECT_EQ(l[13], "Begin time = 1.000000e+00 [s]");
    EXPECT_EQ(l[19], "Density = 7.134000e+00 [g/cm^2]");
    EXPECT_EQ(l[20], "Active");
    EXPECT_EQ(l[21], "\tk = 3.388000e-04 [g/C]");
    EXPECT_EQ(l[22], "Inactive");
    EXPECT_EQ(l[24], "\tn = 2");
    EXPECT_EQ(l[29], "Thickness = 5.000000e-02 [cm]");  // mm converted to cm
    EXPECT_EQ(l[34], "     Index;        Time [s];           E [V];           I [A];");
    EXPECT_EQ(l[35], "         1;    1.000000e+00;   -1.000000e+00;    1.000000e-02;");
    EXPECT_EQ(l[37], "         3;    3.000000e+00;   -1.000000e+00;    1.000000e-02;");
    EXPECT_EQ(l[38], "");

    test::TempDir dir;
    const std::string path = dir.file("r_coulometry.txt");
    // The call returns no message on success. The file ends its lines with CRLF, so its first 42
    // bytes are the 40-character title and \r\n.
    EXPECT_FALSE(writeCoulometryReport(path, rep));
    const std::string bytes = test::readBytes(path);
    EXPECT_EQ(bytes.substr(0, 42), "Quellon v2.24 - Base - Coulometry report\r\n");
    // A folder that does not exist: a message, no file.
    const std::string bad = dir.file("missing/r.txt");
    EXPECT_TRUE(writeCoulometryReport(bad, rep));
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST(Coulometry, ReportDefaultNames) {
    // The default name is the file name without its last extension, followed by _coulometry and
    // the given extension. The directory keeps its trailing separator, backslash paths are split
    // as well, and an empty path gives only coulometry and the extension.
    EXPECT_EQ(coulometryReportDefault("/lab/zinc.layer.txt", ".txt").name,
              "zinc.layer_coulometry.txt");
    EXPECT_EQ(coulometryReportDefault("/lab/zinc.layer.txt", ".txt").directory, "/lab/");
    EXPECT_EQ(coulometryReportDefault("C:\\lab\\run", ".jpg").name, "run_coulometry.jpg");
    EXPECT_EQ(coulometryReportDefault("", ".txt").name, "coulometry.txt");
}
