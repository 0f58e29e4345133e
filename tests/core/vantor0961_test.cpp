/*
 * Tests the Vantor 0961 family end to end: reading fixture files into a 23-column table, parsing
 * the keyword lines of the head, exporting data sets of other families into the format, and saving
 * a loaded set back over its source's header. Reads go through readDataFile with the family fixed,
 * exports through exportDataSet with a fixed moment, and saves through saveFile with separate
 * source and target paths. Most checks reload what was written and compare the tables with
 * expectSameTable. The save tests first copy each fixture into a TempDir, so the fixtures
 * themselves are never written.
 */
#include "core/formats/vantor0961.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "same_table.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {

// A fixed moment passed to each export here. The Vantor0961 header these tests expect carries no
// date, so only the source data shapes the data lines.
const DateTime kNow{2026, 3, 9, 8, 5, 7, 0};

// The 23 labels joined by tabs, as the 23-field fixture holds them. The export writes this same
// line, and a save that rebuilds a column-head line writes it too. The temperature label contains
// a byte above ASCII, kept as the file stores it.
const std::string kLabels23 =
    "date [yy-mm-dd]\ttime [hh:mm:ss]\tsumTime [s]\tcycle\tstep\tstepTime [s]\tuBat [V]\tiBat "
    "[A]\tQstep [Ah]\t"
    "Qsum [Ah]\tuCell1 [V]\tuCell2 [V]\tuCell3 [V]\tuCell4 [V]\tuCell5 [V]\tuCell6 [V]\tuCell7 "
    "[V]\tuCell8 [V]\t"
    "Temp [\xB0"
    "C]\tovt\toct\text [V]\tove";

// Hides test::load in this file so that every read here uses FILE_VANTOR0961.
std::unique_ptr<DataSet> load(const std::string& path) { return test::load(path, FILE_VANTOR0961); }

}  // namespace

TEST(Vantor0961Read, TwentyThreeFieldFile) {
    auto d = load(fixture("vantor0961/full_23_fields.txt"));
    ASSERT_TRUE(d);
    const DataTable& t = d->table;
    ASSERT_EQ(t.columnCount(), 23);
    ASSERT_EQ(t.rowCount(), 5);
    std::string labels;
    for (int c = 1; c <= 23; ++c) labels += (c > 1 ? "\t" : "") + t.label(c);
    EXPECT_EQ(labels, kLabels23);
    for (int c = 1; c <= 23; ++c) {
        // Date and time stay text. sumTime, cycle, step, stepTime and fields 20, 21 and 23 are
        // integers, and all other columns are floats.
        const CellType expected = c <= 2                                      ? CellType::Text
                                  : (c <= 6 || c == 20 || c == 21 || c == 23) ? CellType::Integer
                                                                              : CellType::Value;
        EXPECT_EQ(t.type(c), expected) << c;
        EXPECT_EQ(t.column(c).width, 100);
    }
    // The labels sit on the file's eighth line. The save test later uses this number to pick out
    // the source's column-head line.
    EXPECT_EQ(d->columnHeadLine, 8);

    // sumTime is computed from date and time (two-digit years; 24 is a leap
    // year), never the file's 777.
    const int sumTimes[] = {0, 9, 20, 86400, 86420};
    // Row 1 (24-02-28 23:59:50, as the save test's first row shows) is the reference. Row 3 at
    // 24-02-29 00:00:10 lies 10 + 10 = 20 seconds later.
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(t.intAt(r, 3), sumTimes[r - 1]) << r;
    EXPECT_EQ(t.textAt(3, 1), "24-02-29");
    EXPECT_EQ(t.textAt(3, 2), "00:00:10");
    EXPECT_EQ(t.intAt(3, 4), 1);
    EXPECT_EQ(t.intAt(3, 5), 2);
    EXPECT_EQ(t.intAt(3, 6), 11);
    EXPECT_FLOAT_EQ(t.valueAt(3, 7), 12.4f);
    EXPECT_FLOAT_EQ(t.valueAt(3, 8), -1.2f);
    EXPECT_FLOAT_EQ(t.valueAt(3, 18), 1.527f);
    EXPECT_FLOAT_EQ(t.valueAt(4, 19), -5.0f);
    EXPECT_EQ(t.intAt(5, 20), 2);
    EXPECT_EQ(t.intAt(5, 21), 3);
    EXPECT_FLOAT_EQ(t.valueAt(5, 22), -4.5f);
    EXPECT_EQ(t.intAt(5, 23), 2);

    // The values of the four keyword lines (Operator, Battery, Description, Annotation) land in
    // name, idSign, environment and notes.
    EXPECT_EQ(d->head.name, "J. Nowak");
    EXPECT_EQ(d->head.idSign, "Pack 7 (NiMH)");
    EXPECT_EQ(d->head.environment, "8-cell pack");
    EXPECT_EQ(d->head.notes, "capacity check");
}

// Each 22-field fixture must load to a table that expectSameTable finds equal to the one from the
// 23-field file.
TEST(Vantor0961Read, TwentyTwoFieldFilesLoadLikeTwentyThree) {
    auto full = load(fixture("vantor0961/full_23_fields.txt"));
    ASSERT_TRUE(full);
    for (const char* name :
         {"vantor0961/operator_22_fields.txt", "vantor0961/ident_22_fields.txt"}) {
        SCOPED_TRACE(name);
        auto d = load(fixture(name));
        ASSERT_TRUE(d);
        expectSameTable(full->table, d->table);
    }
    // A file that starts with its "Operator:" line has no head data.
    EXPECT_EQ(load(fixture("vantor0961/operator_22_fields.txt"))->head, HeadData{});
}

// Even an empty line becomes a point. sumTime counts from the first date that parses. Rows before
// that date, and rows whose date or time is out of range, keep 0.
TEST(Vantor0961Read, OddLines) {
    auto d = load(fixture("vantor0961/odd_rows.txt"));
    ASSERT_TRUE(d);
    const DataTable& t = d->table;
    ASSERT_EQ(t.rowCount(), 9);
    const struct {
        int row;
        std::string date;
        int sumTime, cycle, step, stepTime;
        float uBat;
        int ove;
    } cases[] = {
        {1, "", 0, 0, 0, 0, 0.0f, 0},           // empty line: a point of zeros
        {2, "x", 0, 0, 0, 0, 0.0f, 0},          // unreadable date: no reference yet
        {3, "24-05-01", 0, 3, 1, 0, 1.25f, 0},  // first readable date: the reference
        {4, "24-05-01", 0, 3, 0, 0, 0.0f, 0},   // minute 60
        {5, "24-13-01", 0, 3, 0, 0, 0.0f, 0},   // month 13
        {6, "24-05-01", 30, 0, 0, 0, 0.0f, 0},  // fields missing
        {7, "24-05-02" + std::string(91, ' '), 86400, 4, 0, 0, 0.0f, 0},  // cut to 99
        {8, "\x01\xff\x7f", 0, -7, 0, 3, 0.0f, 0},                        // junk
        {9, "24-05-01", 1, 2, 3, 4, 5.0f, 21},  // fields past the 23rd ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(t.textAt(c.row, 1), c.date);
        EXPECT_EQ(t.intAt(c.row, 3), c.sumTime);
        EXPECT_EQ(t.intAt(c.row, 4), c.cycle);
        EXPECT_EQ(t.intAt(c.row, 5), c.step);
        EXPECT_EQ(t.intAt(c.row, 6), c.stepTime);
        EXPECT_EQ(t.valueAt(c.row, 7), c.uBat);
        EXPECT_EQ(t.intAt(c.row, 23), c.ove);
    }
    // The string is built with an explicit length because the expected time text starts with a NUL
    // byte, where a plain literal would end.
    EXPECT_EQ(t.textAt(8, 2), std::string("\0\x02", 2));
    // The expected date is 8 + 91 = 99 characters, and that must equal the text cell limit.
    EXPECT_EQ(t.textAt(7, 1).size(), kTextCellMax);
}

// A file with no column-head line and a file with another signature are both refused: no data set,
// and the same generic message.
TEST(Vantor0961Read, Refusals) {
    for (const char* name : {"vantor0961/no_column_head.txt", "vantor0961/wrong_signature.txt"}) {
        ReadResult r = readDataFile(fixture(name), FILE_VANTOR0961);
        EXPECT_FALSE(r.data) << name;
        EXPECT_EQ(r.message, (Message{"Error!", "Bad file format."})) << name;
    }
}

TEST(Vantor0961Head, KeywordsEachFromItsOwnLine) {
    const struct {
        std::string text;
        std::string name, idSign, environment, notes;
    } cases[] = {
        {"KORVAN 0961\n\nOperator: J. Nowak\nBattery: Pack 7\nDescription: 8 cells\nAnnotation: "
         "check\n",
         "J. Nowak", "Pack 7", "8 cells", "check"},
        // The export's empty values stay empty: "Battery: " is not the operator.
        {"Exported   KORVAN 0961 ASCII data file\n\nOperator: \nBattery: \nDescription: "
         "\nAnnotation: \n\n",
         "", "", "", ""},
        {"KORVAN\nOperator:\nBattery: B-12\n\n\nDescription:   spaced  \nAnnotation: a\tb", "",
         "B-12", "spaced  ", "a\tb"},
        // Line 1 is passed over, so a file that starts with "Operator:" has no head data.
        {"Operator: first\nBattery: x\nDescription: y\nAnnotation: z\n", "", "", "", ""},
        // Parsing stops at the first keyword that is not there (or not spelled exactly).
        {"KORVAN\nOperator: A\nDescription: D\nAnnotation: N\n", "A", "", "", ""},
        {"KORVAN\noperator: lower\n", "", "", "", ""},
        {"KORVAN\nOperator: A\nBattery: " + std::string(150, 'b') +
             "\nDescription: D\nAnnotation: N\n",
         "A", std::string(99, 'b'), "D", "N"},
    };
    for (const auto& c : cases) {
        HeadData h;
        parseVantor0961Head(c.text, h);
        EXPECT_EQ(h.name, c.name) << c.text;
        EXPECT_EQ(h.idSign, c.idSign) << c.text;
        EXPECT_EQ(h.environment, c.environment) << c.text;
        EXPECT_EQ(h.notes, c.notes) << c.text;
        // The keyword parser never fills dateTime or pH, so both keep their defaults.
        EXPECT_EQ(h.dateTime, "");
        EXPECT_EQ(h.pH, 0.0f);
    }
}

// Each source family maps its columns into the 23 fields in its own way, and each case's expected
// lines show where each column lands. An IMP99 set is refused.
TEST(Vantor0961Export, LinesFromEachSourceFamily) {
    DataSet vc = makeDataSet(FILE_VANTORCORR, 12, 2, {1, 12}, {});
    // 90061 = 86400 + 3600 + 60 + 1, which gives 0000-01-02 01:01:01. sumTime and stepTime take
    // the truncated 90061, and 23.45 in column 6 prints as 23.5 with one decimal.
    vc.table.setValue(1, 2, 90061.5f);  // 1 day 1 h 1 min 1.5 s after day 1 of month 1 of year 0
    vc.table.setValue(1, 3, 1.25e-3f);
    vc.table.setValue(1, 4, -0.5f);
    vc.table.setValue(1, 6, 23.45f);
    vc.table.setValue(1, 7, 0.125f);
    vc.table.setInt(1, 12, 3);
    vc.table.setValue(2, 2, -5.0f);  // no date for negative seconds

    DataSet dun = makeDataSet(FILE_DUNMAR, 25, 1, {1, 4, 5, 6, 25}, {2});
    // The text column supplies date and time directly and the ".25" fraction is dropped. Column 3
    // (75.9) and column 7 (12.7) are truncated to 75 and 12. Column 6 supplies the cycle and
    // column 5 the step.
    dun.table.setText(1, 2, "2024-03-12 10:15:30.25");
    dun.table.setValue(1, 3, 75.9f);
    dun.table.setInt(1, 5, 2);
    dun.table.setInt(1, 6, 4);
    dun.table.setValue(1, 7, 12.7f);
    dun.table.setValue(1, 8, 3.7f);
    dun.table.setValue(1, 9, -2e-3f);
    dun.table.setValue(1, 11, 0.5f);
    dun.table.setValue(1, 12, 1.5f);
    for (int k = 0; k < 8; ++k)
        dun.table.setValue(1, 15 + k, 1.0f + 0.125f * static_cast<float>(k));
    dun.table.setValue(1, 23, -3.25f);  // "%.1f" rounds the exact tie to even
    dun.table.setValue(1, 24, 10.0f);

    DataSet pol = makeDataSet(FILE_POL99, 5, 2, {1, 5}, {2});
    // The tokens are day, month, year, hour, minute and second. Row 2 lies one day and 10 seconds
    // after row 1, which gives sumTime 86410, and its bypass (column 5) becomes the cycle field.
    pol.table.setText(1, 2, "12 5 2003 10 20 30");
    pol.table.setText(2, 2, "13 5 2003 10 20 40");
    pol.table.setValue(2, 3, 2e-6f);
    pol.table.setValue(2, 4, -0.25f);
    pol.table.setInt(2, 5, 1);

    // Eight cell voltages that none of these sources fill, printed as zeros in the export's
    // exponent form.
    const std::string zeros8 =
        "0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00";
    const struct {
        const DataSet* source;
        std::vector<std::string> rows;
    } cases[] = {
        {&vc,
         {"0000-01-02\t01:01:01\t90061\t3\t1\t90061\t-5.000E-01\t1.250E-03\t0.000E+00\t0.000E+"
          "00\t" +
              zeros8 + "\t23.5\t0\t0\t1.250E-01\t0",
          "0000-00-00\t00:00:00\t-5\t0\t1\t-5\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t" +
              zeros8 + "\t0.0\t0\t0\t0.000E+00\t0"}},
        {&dun,
         {"2024-03-12\t10:15:30\t75\t4\t2\t12\t3.700E+00\t-2.000E-03\t5.000E-01\t1.500E+00\t1.000E+"
          "00\t1.125E+00\t"
          "1.250E+00\t1.375E+00\t1.500E+00\t1.625E+00\t1.750E+00\t1.875E+00\t-3.2\t0\t0\t1.000E+"
          "01\t0"}},
        {&pol,
         {"2003-05-12\t10:20:30\t0\t0\t1\t0\t0.000E+00\t0.000E+00\t0.000E+00\t0.000E+00\t" +
              zeros8 + "\t0.0\t0\t0\t0.000E+00\t0",
          "2003-05-13\t10:20:40\t86410\t1\t1\t86410\t-2.500E-01\t2.000E-06\t0.000E+00\t0.000E+"
          "00\t" +
              zeros8 + "\t0.0\t0\t0\t0.000E+00\t0"}},
    };
    // All cases share one directory and each export overwrites out.txt, so the check after the
    // loop looks at the last export, the POL99 one.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source->family);
        const std::string out = dir.file("out.txt");
        ExportResult r = exportDataSet(FILE_VANTOR0961, *c.source, out, kNow);
        ASSERT_TRUE(r.ok) << r.message.text;
        EXPECT_EQ(r.message, (Message{"Export data to Vantor0961 file", "Data exported."}));
        const std::vector<std::string> lines = linesOf(readBytes(out));
        // Eight header lines, the last being the 23 labels, then one line per source row.
        ASSERT_EQ(lines.size(), 8 + c.rows.size());
        const std::vector<std::string> header(lines.begin(), lines.begin() + 8);
        EXPECT_EQ(header, (std::vector<std::string>{"Exported   KORVAN 0961 ASCII data file", "",
                                                    "Operator: ", "Battery: ", "Description: ",
                                                    "Annotation: ", "", kLabels23}));
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(lines[8 + i], c.rows[i]);

        // The export loads as a Vantor 0961 file, with empty head data.
        auto back = load(out);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->table.rowCount(), c.source->table.rowCount());
        // The export's first line is skipped and its keyword values are empty, so the reload has
        // default head data.
        EXPECT_EQ(back->head, HeadData{});
    }
    // The export ends every line with CRLF, the last one included.
    EXPECT_TRUE(readBytes(dir.file("out.txt")).ends_with("\t0\r\n"));

    // An IMP99 set is not an accepted source: the export reports failure and creates no file.
    DataSet imp = makeDataSet(FILE_IMP99, 4, 1, {1}, {});
    ExportResult refused = exportDataSet(FILE_VANTOR0961, imp, dir.file("no.txt"), kNow);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, (Message{"Export data to Vantor0961 file",
                                        "Bad data file format. Data not exported."}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no.txt")));
}

// Saving keeps the source's header lines and rewrites the data lines from the table. The expected
// first row shows the saved format: three decimals with a lower-case exponent, temperature with
// one decimal, and a tab after the last field.
TEST(Vantor0961Save, RoundTripsWithTwentyThreeFields) {
    const std::string firstRow =
        "24-02-28\t23:59:50\t0\t1\t1\t0\t1.234e+01\t2.500e+00\t0.000e+00\t1.000e-01\t1.500e+00\t1."
        "501e+00\t"
        "1.502e+00\t1.503e+00\t1.504e+00\t1.505e+00\t1.506e+00\t1.507e+00\t20.5\t0\t0\t1.000e-"
        "03\t0\t";
    const struct {
        const char* fixture;
        int headLines;               // lines of the saved header, column-head line included
        int copiedFrom;              // saved line where the source's line 1 lands
        bool labelsReplaceHeadLine;  // the column-head line became the 23 labels
    } cases[] = {
        {"vantor0961/full_23_fields.txt", 8, 1, false},
        {"vantor0961/ident_22_fields.txt", 8, 1, true},
        {"vantor0961/operator_22_fields.txt", 8, 3, true},
        {"vantor0961/odd_rows.txt", 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempDir dir;
        const std::string original = readBytes(fixture(c.fixture));
        const std::string source = dir.write("source.txt", original);
        auto d = load(source);
        ASSERT_TRUE(d);
        const std::string target = dir.file("saved.txt");
        SaveResult r = saveFile(*d, source, target);
        ASSERT_TRUE(r.ok) << (r.message ? r.message->text : "");
        // Saving to a different target must leave the source bytes untouched.
        EXPECT_EQ(readBytes(source), original);

        const std::vector<std::string> in = linesOf(original);
        const std::vector<std::string> out = linesOf(readBytes(target));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.headLines + d->table.rowCount()));
        if (c.copiedFrom == 3) {
            EXPECT_EQ(out[0], "KORVAN 0961 v 1 ASCII data file");
            EXPECT_EQ(out[1], "");
        }
        for (int i = c.copiedFrom; i < c.headLines; ++i)
            EXPECT_EQ(out[i - 1], in[i - c.copiedFrom]) << i;
        // The last header line is either the rebuilt labels or the source's own column-head line,
        // located through columnHeadLine.
        EXPECT_EQ(out[c.headLines - 1],
                  c.labelsReplaceHeadLine ? kLabels23 : in[d->columnHeadLine - 1]);
        if (c.headLines == 8) {
            EXPECT_EQ(out[8], firstRow);
        }

        auto back = load(target);
        ASSERT_TRUE(back);
        expectSameTable(d->table, back->table);
        // In the reloaded file the column-head line is the header's last line.
        EXPECT_EQ(back->columnHeadLine, c.headLines);
        // A save writes through a ".tmp" file beside the target, and none may be left behind after
        // success.
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
}

// Saves in place after deleting row 2 and changing row 1's temperature; the reload must match the
// edited table.
TEST(Vantor0961Save, EditedRowsAndInPlace) {
    TempDir dir;
    const std::string source =
        dir.write("run.txt", readBytes(fixture("vantor0961/operator_22_fields.txt")));
    auto d = load(source);
    ASSERT_TRUE(d);
    d->table.deleteRows(2, 1);
    d->table.setValue(1, 19, 21.4f);
    ASSERT_TRUE(saveFile(*d, source, source).ok);
    auto back = load(source);
    ASSERT_TRUE(back);
    expectSameTable(d->table, back->table);
    EXPECT_EQ(back->head.name, "J. Nowak");  // now that the file has an identification line
    EXPECT_FALSE(std::filesystem::exists(source + ".tmp"));
}

TEST(Vantor0961Save, ShortColumnHeadKeepsFieldsInPlace) {
    // The 23 labels end in empty ones: joined by tabs they would count 22
    // fields, and the reloaded rows would shift by one field.
    TempDir dir;
    const std::string source =
        dir.write("run.txt", readBytes(fixture("vantor0961/operator_short_head.txt")));
    auto d = load(source);
    ASSERT_TRUE(d);
    // Column 4 (cycle) reads 5, so the short column-head line did not shift the fields on load.
    EXPECT_EQ(d->table.intAt(1, 4), 5);
    EXPECT_EQ(d->table.label(23), "");
    ASSERT_TRUE(saveFile(*d, source, dir.file("saved.txt")).ok);
    auto back = load(dir.file("saved.txt"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->table.label(23), "\t");  // the rest of the line after the 22nd field
    // After the reload only the 23rd label differs, and clearing it lets the two tables be
    // compared whole.
    back->table.column(23).label.clear();
    expectSameTable(d->table, back->table);
}

// Once the source has lost everything from its column-head line on, its header cannot be copied. A
// save to another file and a save in place both fail with the title "Error.", create no target or
// ".tmp" file, and leave the cut source as it is.
TEST(Vantor0961Save, SourceEndingBeforeColumnHeadWritesNothing) {
    TempDir dir;
    const std::string original = readBytes(fixture("vantor0961/full_23_fields.txt"));
    const std::string source = dir.write("run.txt", original);
    auto d = load(source);
    ASSERT_TRUE(d);
    // The cut ends just before "date [", the start of the column-head line, so every line before
    // it survives.
    const std::string cut = original.substr(0, original.find("date ["));
    dir.write("run.txt", cut);
    for (const std::string& target : {dir.file("other.txt"), source}) {
        SaveResult r = saveFile(*d, source, target);
        EXPECT_FALSE(r.ok);
        ASSERT_TRUE(r.message);
        EXPECT_EQ(r.message->title, "Error.");
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.txt")));
    EXPECT_EQ(readBytes(source), cut);
}
