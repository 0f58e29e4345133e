/*
 * Tests the export of data sets into the VantorCorr text layout: a fixed 107-line header from
 * vantorCorrExportHeader, then one semicolon-separated line of twelve fields per source row. Data
 * sets of the other families are built in memory with makeDataSet and written by exportDataSet
 * into a temporary directory. The written files are checked as raw lines, or read back through
 * readDataFile. The tests cover the header text, how each family's columns land in the twelve
 * fields, refusal of a VantorCorr source and of an unwritable path, and float precision over a
 * thousand rows.
 */
#include "core/formats/vantorcorr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {

// A fixed clock keeps the header's date line predictable: {2026, 3, 9, 8, 5, 7} is expected as
// "Date: 09-03-2026    Time: 08:05:07", day before month.
const DateTime kNow{2026, 3, 9, 8, 5, 7, 0};

// A data set of another family, built column by column.
DataSet makeDataSet(int family, const std::vector<std::pair<std::string, CellType>>& columns,
                    int rows) {
    DataSet d;
    d.family = family;
    // The path contains a space and is expected in full in the header's notes line, and again in
    // head.notes after reading the file back.
    d.path = "/data/source file.txt";
    // Columns go in before the rows are appended. Rows and columns are addressed from 1 in the
    // tests below, so setInt(1, 1, ...) is the first cell.
    for (const auto& [label, type] : columns) d.table.addColumn(label, type);
    d.table.appendRows(rows);
    return d;
}

}  // namespace

TEST(VantorCorrExport, HeaderIsExactly107LinesWithValuesInColumn31) {
    DataSet src = makeDataSet(FILE_IMP99, {{"Index", CellType::Integer}}, 0);
    const std::vector<std::string> h = vantorCorrExportHeader(src, kNow);
    // There are 106 header lines plus the column head at index 106, so data row r of a written
    // file sits at index 106 + r.
    ASSERT_EQ(h.size(), 107u);
    EXPECT_EQ(h[0], "Exported   VantorCorr05 ASCII");
    EXPECT_EQ(h[1], "Date: 09-03-2026    Time: 08:05:07");
    EXPECT_EQ(h[2], "");
    EXPECT_EQ(h[3], "Experiment number             1");
    EXPECT_EQ(h[7], "  Type of Experiment:         Potentiodynamic");
    EXPECT_EQ(h[15], "  Lower Voltage:              -10.000000");
    EXPECT_EQ(h[65], "  File Directory:             *");
    EXPECT_EQ(h[66], "Setup Device:                 ");
    EXPECT_EQ(h[67], "  Currenet Range:             1");
    EXPECT_EQ(h[75], "    Description Uext1:        default");
    EXPECT_EQ(h[80],
              "    Description Uext1:        default");  // sic: the Uext2 block repeats Uext1
    EXPECT_EQ(h[89], "  Banwidth Gstat:             1");
    EXPECT_EQ(h[90], "Experiment notes");
    EXPECT_EQ(h[93], "  data and time of run        01:01:2007  00:00:00");
    EXPECT_EQ(h[101], "  notes                       Data exported from /data/source file.txt");
    for (int i = 102; i < 106; ++i) EXPECT_EQ(h[i], "");
    EXPECT_EQ(h[106], kVantorCorrColumnHead);
    // Every labelled line is at least 30 characters long, so values begin in column 31. For
    // example, "Experiment number" has 17 characters and is followed by 13 spaces before the "1".
    for (int i = 3; i < 102; ++i) {
        if (h[i] != "Experiment notes") {
            EXPECT_GE(h[i].size(), 30u) << h[i];
        }
    }
}

TEST(VantorCorrExport, SourceColumnsOfEveryFamily) {
    const auto I = CellType::Integer, V = CellType::Value, T = CellType::Text;
    TempDir dir;

    // KELMOD: dates "month/day/year h:m:s" become seconds since row 1.
    DataSet kel = makeDataSet(FILE_KELMOD,
                              {{"No", I},
                               {"Time", T},
                               {"F", V},
                               {"ReZ", V},
                               {"ImZ", V},
                               {"ReZ2", V},
                               {"ImZ2", V},
                               {"STATUS", I}},
                              2);
    // Row 1 sets only "No", which becomes field 1. Row 2 leaves it unset, so its line starts with
    // 0.
    kel.table.setInt(1, 1, 7);
    // Times become seconds since row 1. From 23:59:30 on the last day of the year to 00:00:30 the
    // next day is 60 s, so row 2 expects 6.000000e+01 in field 2 and row 1 expects 0.
    kel.table.setText(1, 2, "12/31/2023 23:59:30");
    kel.table.setText(2, 2, "01/01/2024 00:00:30");
    // F, ReZ2, ImZ2 and STATUS of row 2 are expected in fields 9, 10, 11 and 12.
    kel.table.setValue(2, 3, 1000.0f);
    kel.table.setValue(2, 6, 12.5f);
    kel.table.setValue(2, 7, -3.25f);
    kel.table.setInt(2, 8, 4);

    // POL99: "day month year h m s".
    DataSet pol = makeDataSet(
        FILE_POL99, {{"Index", I}, {"Date and time", T}, {"j", V}, {"E", V}, {"Bypass", I}}, 2);
    // From 28 Feb to 1 Mar 2024 is two days because of 29 Feb. That is 172800 s, plus 1 s, giving
    // 172801, printed as 1.728010e+05. Column j lands in field 3, E in field 4 and Bypass in field
    // 12.
    pol.table.setText(1, 2, "28 2 2024 10 0 0");
    pol.table.setText(2, 2, "1 3 2024 10 0 1");
    pol.table.setValue(2, 3, 2e-6f);
    pol.table.setValue(2, 4, -0.5f);
    pol.table.setInt(2, 5, 3);

    DataSet v0961 = makeDataSet(FILE_VANTOR0961, {}, 0);
    // The 23 columns have text in 1 and 2, integers in 3 to 6, 20, 21 and 23, and values
    // elsewhere. The setters below must match these types.
    for (int c = 1; c <= 23; ++c)
        v0961.table.addColumn("c", c <= 2 ? T : (c <= 6 || c == 20 || c == 21 || c == 23) ? I : V);
    v0961.table.appendRows(2);
    // Column 3 (60) is expected in field 2. Column 4 (2) appears in both field 1 and field 12.
    // Columns 8, 7, 19 and 22 are expected in fields 3, 4, 6 and 7.
    v0961.table.setInt(2, 3, 60);
    v0961.table.setInt(2, 4, 2);
    v0961.table.setValue(2, 7, 12.0f);
    v0961.table.setValue(2, 8, -1.5f);
    v0961.table.setValue(2, 19, 25.0f);
    v0961.table.setValue(2, 22, 0.25f);

    DataSet dun = makeDataSet(FILE_DUNMAR, {}, 0);
    // The 25 columns have integers in 1, 4 to 6 and 25, text in 2, and values elsewhere. The same
    // layout is reused in the thousand-row test.
    for (int c = 1; c <= 25; ++c)
        dun.table.addColumn("c", (c == 1 || (c >= 4 && c <= 6) || c == 25) ? I : c == 2 ? T : V);
    dun.table.appendRows(1);
    // Columns 1, 3, 9, 8, 23, 24 and 6 are expected in fields 1, 2, 3, 4, 6, 7 and 12.
    dun.table.setInt(1, 1, 9);
    dun.table.setValue(1, 3, 1.5f);
    dun.table.setInt(1, 6, 5);
    dun.table.setValue(1, 8, 0.75f);
    dun.table.setValue(1, 9, 1e-3f);
    dun.table.setValue(1, 23, 21.0f);
    dun.table.setValue(1, 24, 3.0f);

    DataSet imp = makeDataSet(FILE_IMP99,
                              {{"Index", I}, {"Frequency [Hz]", V}, {"ReZx", V}, {"-ImZx", V}}, 2);
    // Index, frequency, ReZx and -ImZx are expected in fields 1, 9, 10 and 11. Field 2 of row 2
    // holds 1.000000e+00 although the family has no time column.
    imp.table.setInt(2, 1, 2);
    imp.table.setValue(2, 2, 10.0f);
    imp.table.setValue(2, 3, 100.0f);
    imp.table.setValue(2, 4, 50.0f);

    const struct {
        const DataSet* source;
        int row;
        std::string line;
    } cases[] = {
        {&kel, 1,
         "7;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0."
         "000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0"},
        {&kel, 2,
         "0;6.000000e+01;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0."
         "000000e+00;1.000000e+03;1.250000e+01;-3.250000e+00;4"},
        {&pol, 2,
         "0;1.728010e+05;2.000000e-06;-5.000000e-01;0.000000e+00;0.000000e+00;0.000000e+00;0."
         "000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;3"},
        {&v0961, 2,
         "2;6.000000e+01;-1.500000e+00;1.200000e+01;0.000000e+00;2.500000e+01;2.500000e-01;0."
         "000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;2"},
        {&dun, 1,
         "9;1.500000e+00;1.000000e-03;7.500000e-01;0.000000e+00;2.100000e+01;3.000000e+00;0."
         "000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;5"},
        {&imp, 2,
         "2;1.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0.000000e+00;0."
         "000000e+00;1.000000e+01;1.000000e+02;5.000000e+01;0"},
    };
    // Each case overwrites the same out.txt, so only the file of the current case is inspected.
    for (const auto& c : cases) {
        const std::string out = dir.file("out.txt");
        ExportResult r = exportDataSet(FILE_VANTORCORR, *c.source, out, kNow);
        ASSERT_TRUE(r.ok) << c.source->family;
        EXPECT_EQ(r.message, (Message{"Export data to VantorCorr file", "Data exported."}));
        const std::vector<std::string> lines = linesOf(readBytes(out));
        // The line count is the 107 header lines plus one per source row. Empty trailing output
        // would show up as a count mismatch.
        ASSERT_EQ(lines.size(), 107u + static_cast<std::size_t>(c.source->table.rowCount()));
        EXPECT_EQ(lines[106 + static_cast<std::size_t>(c.row)], c.line)
            << "family " << c.source->family;
    }
}

TEST(VantorCorrExport, RefusesVantorCorrSourceAndUnwritablePaths) {
    TempDir dir;
    // A file that is already VantorCorr is read from a fixture so that the source family is
    // genuine.
    ReadResult vc = readDataFile(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(vc.data);
    const std::string out = dir.file("never.txt");
    ExportResult r = exportDataSet(FILE_VANTORCORR, *vc.data, out, kNow);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, (Message{"Export data to VantorCorr file",
                                  "Bad data file format. Data not exported."}));
    // A refused export must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    DataSet imp = makeDataSet(FILE_IMP99, {{"Index", CellType::Integer}}, 1);
    // The parent directories do not exist. The export fails rather than creating them, which the
    // emptiness check below confirms.
    ExportResult bad = exportDataSet(FILE_VANTORCORR, imp, dir.file("no/such/dir/x.txt"), kNow);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message.title, "Export data to VantorCorr file");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VantorCorrExport, ThousandRowsReadBackExactly) {
    TempDir dir;
    const auto V = CellType::Value;
    DataSet src = makeDataSet(FILE_DUNMAR, {}, 0);
    for (int c = 1; c <= 25; ++c)
        src.table.addColumn("c", (c == 1 || (c >= 4 && c <= 6) || c == 25) ? CellType::Integer
                                 : c == 2                                  ? CellType::Text
                                                                           : V);
    // Column 3 holds r*0.1 (field 2), column 9 holds 1/(7r) (field 3) and column 6 holds r/100
    // (field 12). Integer division gives 0 for rows 1 to 99 and 10 for row 1000.
    src.table.appendRows(1000);
    for (int r = 1; r <= 1000; ++r) {
        src.table.setInt(r, 1, r);
        src.table.setValue(r, 3, static_cast<float>(r) * 0.1f);
        src.table.setValue(r, 9, 1.0f / static_cast<float>(r * 7));
        src.table.setInt(r, 6, r / 100);
    }
    const std::string out = dir.file("thousand.txt");
    ASSERT_TRUE(exportDataSet(FILE_VANTORCORR, src, out, kNow).ok);
    // 107 header lines plus 1000 rows gives 1107.
    EXPECT_EQ(linesOf(readBytes(out)).size(), 1107u);

    ReadResult back = readDataFile(out, FILE_VANTORCORR);
    ASSERT_TRUE(back.data);
    const DataTable& t = back.data->table;
    ASSERT_EQ(t.rowCount(), 1000);
    EXPECT_EQ(t.label(11), "ImZx[Ohm*cm2]");
    // The name "*" and pH 5.5 come from the fixed header text, not from the source data set.
    EXPECT_EQ(back.data->head.name, "*");
    EXPECT_EQ(back.data->head.notes, "Data exported from /data/source file.txt");
    EXPECT_FLOAT_EQ(back.data->head.pH, 5.5f);
    for (int r = 1; r <= 1000; ++r) {
        // "%e" keeps 7 significant digits: the float comes back to within one rounding step.
        EXPECT_NEAR(t.valueAt(r, 2), src.table.valueAt(r, 3),
                    std::abs(src.table.valueAt(r, 3)) * 1e-6f);
        // 1/(7r) is always positive here, so the relative tolerance needs no absolute value.
        EXPECT_NEAR(t.valueAt(r, 3), src.table.valueAt(r, 9), src.table.valueAt(r, 9) * 1e-6f);
        EXPECT_EQ(t.intAt(r, 12), r / 100);
    }
}
