/*
 * Tests the readers and writers of two text formats, FILE_KELMOD and FILE_DUNMAR. Files are read
 * through load or readDataFile into a DataTable, a HeadData and a list of series entries. In these
 * calls rows and columns count from 1, so label(25) is the last of 25 columns. For export, a
 * FILE_VANTORCORR fixture is loaded, a few cells are changed, and the set is written with
 * exportDataSet at the fixed time kNow. The test then checks exact output lines and loads the file
 * back in the target format, so writer and reader are tested against each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/data/series.h"
#include "core/formats/dunmar.h"
#include "core/formats/exports.h"
#include "core/formats/head_data_parse.h"
#include "core/formats/loader.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {
// A fixed export time makes the head and time lines of both exports exact. FILE_KELMOD writes it
// without zero padding (lines[8]); FILE_DUNMAR writes it padded (lines[3]).
const DateTime kNow{2026, 3, 9, 8, 5, 7, 0};

}  // namespace

// The fixture has an eight-column head and three data rows. The time column is text 150 wide, and
// the expected series list starts with "ALL" and then has one entry per C value.
TEST(Kelmod, ReadsTableHeadAndSeries) {
    auto d = load(fixture("kelmod/spectrum.txt"), FILE_KELMOD);
    ASSERT_TRUE(d);
    const DataTable& t = d->table;
    ASSERT_EQ(t.columnCount(), 8);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.label(2), "Time");
    EXPECT_EQ(t.label(8), "STATUS");
    EXPECT_EQ(t.type(2), CellType::Text);
    EXPECT_EQ(t.column(2).width, 150);
    EXPECT_EQ(t.textAt(1, 2), "01/31/2007 10:00:00");  // kept in the file's own form
    EXPECT_EQ(t.valueAt(1, 3), 1e5f);
    EXPECT_EQ(t.valueAt(3, 7), -15.7f);
    EXPECT_EQ(t.intAt(3, 8), 2);
    EXPECT_EQ(seriesEntries(*d), (std::vector<SeriesEntry>{{"ALL", 0}, {"C: 1", 0}, {"C: 2", 2}}));

    // The head's time is kept as the same text as the table cell, not parsed into a date.
    EXPECT_EQ(d->head.dateTime, "01/31/2007 10:00:00");
    EXPECT_EQ(d->head.material, "Aluminum");
    EXPECT_EQ(d->head.environment, "3% NaCl");
    EXPECT_FLOAT_EQ(d->head.exposedArea, 0.785f);
    EXPECT_FLOAT_EQ(d->head.temperature, 22.5f);
    EXPECT_FLOAT_EQ(d->head.pH, 6.5f);
    EXPECT_EQ(d->head.idSign, "A. Kowalski");
    EXPECT_EQ(d->head.notes, "first spectrum");
}

// A head line that does not match ends the head. An unknown material code only empties that one
// field, and environment and notes are still read after it.
TEST(Kelmod, HeadStopsAtFirstMismatchAndUnknownMaterial) {
    auto empty = load(fixture("kelmod/empty_date.txt"), FILE_KELMOD);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->head, HeadData{});  // a first line starting with ';' stops at once
    EXPECT_EQ(empty->table.textAt(1, 2), "");
    auto unknown = load(fixture("kelmod/material_42.txt"), FILE_KELMOD);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->head.material, "");
    EXPECT_EQ(unknown->head.environment, "air");
    EXPECT_EQ(unknown->head.notes, "notes here");
    EXPECT_EQ(unknown->table.rowCount(), 0);
}

// Six separators give fewer than the eight columns the reader needs. In the second file the column
// head is complete, yet the first line, which names the other program, is still refused.
TEST(Kelmod, RefusesShortColumnHeadAndVantorCorrSignature) {
    EXPECT_EQ(readDataFile(fixture("kelmod/six_separators.txt"), FILE_KELMOD).message,
              (Message{"Error!", "Bad file format."}));
    TempDir dir;
    EXPECT_EQ(
        readDataFile(dir.write("k.txt", "exported by VANTORcorr\r\nTime;Frequency;a;b;c;d;e;f\r\n"),
                     FILE_KELMOD)
            .message,
        (Message{"Error!", "Bad file format."}));
}

// Row 2 gets values in columns 9 to 11. The expected line[8] shows the writer takes 10 and 11
// twice. Of the 12 lines, 7 are head (lines[0] to lines[6]) and 5 are data rows, so row 2 is
// lines[8].
TEST(Kelmod, ExportFromVantorCorrReadsBack) {
    TempDir dir;
    auto vc = load(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(vc);
    vc->table.setValue(2, 9, 1234.5f);
    vc->table.setValue(2, 10, 11.25f);
    vc->table.setValue(2, 11, -2.5f);
    const std::string out = dir.file("k.txt");
    ExportResult r = exportDataSet(FILE_KELMOD, *vc, out, kNow);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, (Message{"Export data to KELMOD file", "Data exported."}));
    const auto lines = linesOf(readBytes(out));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], ";0;");
    EXPECT_EQ(lines[3], "Data exported from " + fixture("vantorcorr/two_cycles.txt"));
    EXPECT_EQ(lines[8], "2;3/9/2026 8:5:7;1234.500000;11.250000;-2.500000;11.250000;-2.500000;1");

    // Read back, the sixth field of that row sits in column 7 of the FILE_KELMOD table.
    auto back = load(out, FILE_KELMOD);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table.rowCount(), 5);
    EXPECT_EQ(back->table.valueAt(2, 7), -2.5f);
    EXPECT_EQ(back->table.intAt(5, 8), 1);

    // A KELMOD data set cannot be exported to KELMOD.
    EXPECT_EQ(exportRefusal(FILE_KELMOD, *back),
              (Message{"Export data to KELMOD file", "Bad data file format. Data not exported."}));
}

// The fixture has 25 columns and four rows. Row 4 has no global time, so its text cell is empty.
TEST(Dunmar, ReadsTableHeadAndSeries) {
    auto d = load(fixture("dunmar/two_repeats.txt"), FILE_DUNMAR);
    ASSERT_TRUE(d);
    const DataTable& t = d->table;
    ASSERT_EQ(t.columnCount(), 25);
    ASSERT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.label(1), "Indeks");
    EXPECT_EQ(t.label(2), "Global time");  // the tabs after ';' are skipped
    EXPECT_EQ(t.label(13), "Specific capactity[Ah/g]");
    EXPECT_EQ(t.label(23), "Temp[`C]");
    EXPECT_EQ(t.label(25), "Status");
    EXPECT_EQ(t.column(10).width, 150);
    EXPECT_EQ(t.textAt(2, 2), "2024-05-06 07:08:19.50");
    EXPECT_EQ(t.textAt(4, 2), "");
    EXPECT_EQ(t.valueAt(2, 3), 10.5f);
    EXPECT_EQ(t.intAt(2, 5), 2);
    EXPECT_EQ(t.valueAt(2, 9), 2e-3f);
    EXPECT_EQ(t.valueAt(1, 22), 3.27f);
    EXPECT_EQ(seriesEntries(*d),
              (std::vector<SeriesEntry>{{"ALL", 0}, {"R: 1  S: 1", 0}, {"R: 2  S: 1", 2}}));

    const HeadData& h = d->head;
    EXPECT_EQ(h.dateTime, "2024-05-06 07:08:09");
    EXPECT_EQ(h.idSign, "M. Lis");
    EXPECT_EQ(h.material, "Zn coating");
    EXPECT_EQ(h.environment, "0.1 M Na2SO4");
    EXPECT_EQ(h.referenceElectrode, "Ag/AgCl");
    EXPECT_FLOAT_EQ(h.pH, 7.0f);
    EXPECT_FLOAT_EQ(h.temperature, 25.0f);
    EXPECT_EQ(h.notes, "salt spray, 3 days");
    EXPECT_EQ(h.name, "cell 7");
    EXPECT_FLOAT_EQ(h.exposedArea, 2.5f);
}

// The column head names fewer than 25 columns. Its last label fills every column up to 25, and a
// file without head lines yields a default HeadData.
TEST(Dunmar, ShortColumnHeadRepeatsLastLabelAndNoHeadData) {
    auto d = load(fixture("dunmar/short_column_head.txt"), FILE_DUNMAR);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->table.label(1), "Global time");
    EXPECT_EQ(d->table.label(2), "Sum Time[s]");
    EXPECT_EQ(d->table.label(25), "Sum Time[s]");
    EXPECT_EQ(d->head, HeadData{});
    ASSERT_EQ(d->table.rowCount(), 1);
    EXPECT_EQ(d->table.textAt(1, 2), "x");
    EXPECT_EQ(d->table.valueAt(1, 3), 2.0f);
}

// The same h is reused. The first call leaves it untouched because "File saved" comes first. The
// second call's head needs a line before "file saved", which matches in lower case. Reading then
// stops at the first line whose key is not the expected one.
TEST(Dunmar, HeadRules) {
    HeadData h;
    parseHeadData(FILE_DUNMAR, "File saved 2020\nname.dat\nUser:\tx\n", h);
    EXPECT_EQ(h.dateTime, "");  // "File saved" as the very first text: no head data
    parseHeadData(
        FILE_DUNMAR,
        "DUNMAR\nfile saved 2020-01-01\nf\nUser:\tme\nSample:\t\tsteel\nexpose area:\t0.5\n", h);
    EXPECT_EQ(h.dateTime, "2020-01-01");
    EXPECT_EQ(h.idSign, "me");
    EXPECT_EQ(h.material, "\tsteel");  // one leading tab removed
    EXPECT_FLOAT_EQ(h.exposedArea, 0.5f);
    EXPECT_EQ(h.environment, "");  // stopped at the missing "Environment:" line
}

// 90061.5 s = 86400 + 3600 + 60 + 1.5, so day 2 counted from 0000-01-01 at 01:01:01.50. The output
// has 34 head lines (the column head is lines[33]) plus 5 rows, so row 3 is lines[36].
TEST(Dunmar, ExportFromEachSourceReadsBack) {
    TempDir dir;
    auto vc = load(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(vc);
    vc->table.setValue(3, 2, 90061.5f);  // 1 day 01:01:01.50 after year 0
    const std::string out = dir.file("d.txt");
    ExportResult r = exportDataSet(FILE_DUNMAR, *vc, out, kNow);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, (Message{"Export data to DUNMAR file", "Data exported."}));
    const auto lines = linesOf(readBytes(out));
    ASSERT_EQ(lines.size(), 34u + 5u);
    EXPECT_EQ(lines[0], "DUNMAR version. 1.0 - data exported from VANTORCORR");
    EXPECT_EQ(lines[3], "File saved 2026-03-09 08:05:07");
    EXPECT_EQ(lines[6], "User:\tJ. Nowak");
    EXPECT_EQ(lines[10], "pH:\t6.800");
    EXPECT_EQ(lines[11], "temperature:\t23.5");
    EXPECT_EQ(lines[13], "Name:\tSample A-17 steel");
    EXPECT_EQ(lines[32], "RESULTS TABLE:");
    EXPECT_EQ(lines[33], kDunmarColumnHead);
    EXPECT_EQ(
        lines[36],
        "3;\t0000-01-02 "
        "01:01:01.50;\t9.006150e+04;\t0;\t\t1;\t\t2;\t\t9.006150e+04;\t-0.680000;\t1.500000e-07;"
        "\t1.500000e-07;\t\t0.000000e+00;\t\t0.000000e+00;\t\t0.000000e+00;\t\t\t0.000000e+00;"
        "\t\t0.000000;\t0.000000;"
        "\t0.000000;\t0.000000;\t0.000000;\t0.000000;\t0.000000;\t0.000000;\t23.500000;\t0.000000;"
        "\t0;");

    // Reading back checks that head fields written in the export come back. It also checks that a
    // text time written by the export parses again into column 2.
    auto back = load(out, FILE_DUNMAR);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table.rowCount(), 5);
    EXPECT_EQ(back->table.textAt(3, 2), "0000-01-02 01:01:01.50");
    EXPECT_EQ(back->table.intAt(3, 6), 2);
    EXPECT_EQ(back->head.idSign, "J. Nowak");
    EXPECT_EQ(back->head.name, "Sample A-17 steel");
    EXPECT_FLOAT_EQ(back->head.exposedArea, 1.0f);
    EXPECT_EQ(back->table.label(23), "Temp[`C]");
}
