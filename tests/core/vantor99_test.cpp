#include "core/formats/vantor99.h"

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

const DateTime kNow{2026, 3, 9, 8, 5, 7, 0};
// The message every refused read in this file reports, whatever the cause.
const Message kBadFormat{"Error!", "Bad file format."};

// Frequency, real part, and the value of column 4 (labelled -ImZx) for one spectrum point.
struct ImpPoint {
    float f, re, im;
};

void expectImpPoints(const DataTable& t, const std::vector<ImpPoint>& points) {
    // Rows must match the expected points one for one, and column 1 must be the running index
    // starting at 1.
    ASSERT_EQ(t.rowCount(), static_cast<int>(points.size()));
    for (int r = 1; r <= t.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const ImpPoint& p = points[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(t.intAt(r, 1), r);
        EXPECT_FLOAT_EQ(t.valueAt(r, 2), p.f);
        EXPECT_FLOAT_EQ(t.valueAt(r, 3), p.re);
        EXPECT_FLOAT_EQ(t.valueAt(r, 4), p.im);
    }
}

// The head data the Vantor99 files carry (reference electrode: never).
HeadData vantor99Head(std::string dateTime, std::string name, std::string material,
                      float exposedArea, std::string environment, float temperature, float pH,
                      std::string idSign, std::string notes) {
    HeadData h;
    h.dateTime = std::move(dateTime);
    h.name = std::move(name);
    h.material = std::move(material);
    h.exposedArea = exposedArea;
    h.environment = std::move(environment);
    h.temperature = temperature;
    h.pH = pH;
    h.idSign = std::move(idSign);
    h.notes = std::move(notes);
    return h;
}

// Texts exactly, numbers to float precision.
void expectHead(const HeadData& got, const HeadData& want) {
    EXPECT_EQ(got.dateTime, want.dateTime);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.idSign, want.idSign);
    EXPECT_EQ(got.material, want.material);
    EXPECT_EQ(got.environment, want.environment);
    EXPECT_EQ(got.referenceElectrode, want.referenceElectrode);
    EXPECT_EQ(got.notes, want.notes);
    EXPECT_FLOAT_EQ(got.pH, want.pH);
    EXPECT_FLOAT_EQ(got.exposedArea, want.exposedArea);
    EXPECT_FLOAT_EQ(got.temperature, want.temperature);
}

}  // namespace

// Index is the only integer column, at width 100. The three value columns are 150 wide.
TEST(Imp99Read, ColumnsHeadAndAllDataLines) {
    auto d = load(fixture("vantor99/spectrum.txi"), FILE_IMP99);
    ASSERT_TRUE(d);
    const DataTable& t = d->table;
    ASSERT_EQ(t.columnCount(), 4);
    const struct {
        const char* label;
        CellType type;
        int width;
    } columns[] = {{"Index", CellType::Integer, 100},
                   {"Frequency [Hz]", CellType::Value, 150},
                   {"ReZx [OhmCm2]", CellType::Value, 150},
                   {"-ImZx [OhmCm2]", CellType::Value, 150}};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(t.label(c), columns[c - 1].label);
        EXPECT_EQ(t.type(c), columns[c - 1].type);
        EXPECT_EQ(t.column(c).width, columns[c - 1].width);
    }
    // Line 7 says 3 points; all five data lines are read.
    expectImpPoints(t, {{1e5f, 12.34f, 0.56f},
                        {1000.0f, 12.5f, 3.25f},
                        {10.0f, 20.25f, 0.75f},
                        {0.15f, 300.0f, 4.25f},
                        {0.01f, 250.0f, 0.0f}});
    // This family has no column-head line, so columnHeadLine stays 0. The six head lines are kept
    // in headText instead, each ending in "\n".
    EXPECT_EQ(d->columnHeadLine, 0);
    EXPECT_EQ(
        d->headText,
        "IMP-SKV v.3.5 impedance spectrum ASCII data file\n2024 3 12 Steel S235\n0.785 3.5% NaCl\n"
        "23.5 6.8 0\n1 J. Nowak\naerated, 10 mV amplitude\n");
}

TEST(Imp99Read, SeparatorsAreRunsBelowParenthesis) {
    auto d = load(fixture("vantor99/separators.txi"), FILE_IMP99);
    ASSERT_TRUE(d);
    // Fields split at runs of bytes below '('. The comment on each case says which bytes split and
    // which do not.
    expectImpPoints(d->table,
                    {
                        {0.0f, 0.0f, 0.0f},     // empty line: still a point
                        {5.0f, 0.0f, 0.0f},     // missing numbers read as 0
                        {1.0f, 3.0f, 0.0f},     // '(' is no separator and starts no number
                        {1000.0f, 2.0f, 3.0f},  // ',' is above '(': "1e3,5" is one field
                        {7.0f, 8.0f, 9.0f},     // control characters separate
                        {1.0f, 3.0f, 4.0f},     // 0xB0 is above '(': "1\xB0" "2" is one field
                        {0.0f, 2.0f, 3.0f},     // a word reads as 0 and still takes a place
                        {-1.5f, -2.5f, -3.5f},  // leading separators and a fourth field
                        {1.0f, 0.0f, 0.0f},     // trailing separators only
                    });
}

// Column 2 keeps date and time as text at width 150. j and E are floats, and Bypass is an integer.
TEST(Pol99Read, DateTextUnitsAndOddLines) {
    auto curve = load(fixture("vantor99/curve.txp"), FILE_POL99);
    ASSERT_TRUE(curve);
    const DataTable& c = curve->table;
    ASSERT_EQ(c.columnCount(), 5);
    const char* labels[] = {"Index", "Date and time", "j [A/cm2]", "E [V]", "Bypass"};
    const CellType types[] = {CellType::Integer, CellType::Text, CellType::Value, CellType::Value,
                              CellType::Integer};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(c.label(k), labels[k - 1]);
        EXPECT_EQ(c.type(k), types[k - 1]);
        EXPECT_EQ(c.column(k).width, k == 2 ? 150 : 100);
    }
    ASSERT_EQ(c.rowCount(), 14);
    EXPECT_EQ(c.intAt(1, 1), 1);
    EXPECT_EQ(c.textAt(1, 2), "12 5 2003 10 20 30");
    EXPECT_FLOAT_EQ(c.valueAt(1, 3), -1.5e-6f);
    EXPECT_FLOAT_EQ(c.valueAt(1, 4), -0.25f);
    EXPECT_EQ(c.intAt(1, 5), 0);
    EXPECT_EQ(c.intAt(14, 1), 14);
    EXPECT_FLOAT_EQ(c.valueAt(14, 3), 1.75e-6f);
    EXPECT_FLOAT_EQ(c.valueAt(14, 4), -0.0875f);
    EXPECT_EQ(c.intAt(14, 5), 1);

    auto odd = load(fixture("vantor99/odd_lines.txp"), FILE_POL99);  // lower-case signature
    ASSERT_TRUE(odd);
    // Five copies of this 20-character token, each followed by a blank, make 105 characters, of
    // which the date text keeps the first 99.
    const std::string token = "01234567890123456789";
    const struct {
        std::string date;
        float j, e;
        int bypass;
    } rows[] = {
        {"", 0.0f, 0.0f, 0},                  // empty line
        {"1 2 3", 0.0f, 0.0f, 0},             // fewer than six tokens
        {"1\t2  3 4 5 6", 7e-6f, 0.008f, 9},  // tabs and runs of blanks kept as they stand
        {(token + " ")
             .append(token + " ")
             .append(token + " ")
             .append(token + " ")
             .append(token + " ")
             .substr(0, 99),
         1e-6f, 0.002f, 3},                     // cut to 99 characters
        {"12 5 2003 10 20 30", 0.0f, 0.0f, 2},  // words read as 0
    };
    // Row 2 keeps its three tokens as date text but reads no numbers. Row 3 keeps its six tokens
    // with the separators they had in the file.
    const DataTable& t = odd->table;
    ASSERT_EQ(t.rowCount(), 5);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(t.intAt(r, 1), r);
        EXPECT_EQ(t.textAt(r, 2), rows[r - 1].date);
        EXPECT_FLOAT_EQ(t.valueAt(r, 3), rows[r - 1].j);
        EXPECT_FLOAT_EQ(t.valueAt(r, 4), rows[r - 1].e);
        EXPECT_EQ(t.intAt(r, 5), rows[r - 1].bypass);
    }
}

TEST(Vantor99Read, HeaderOfSixLinesThenPointCount) {
    const struct {
        const char* fixture;
        int family;
        bool loads;
    } cases[] = {
        {"vantor99/six_lines.txi", FILE_IMP99, false},  // ends before line 7
        {"vantor99/no_points.txp", FILE_POL99, true},
        {"vantor99/spectrum.txi", FILE_POL99, false},  // signature of the other family
        {"vantor99/curve.txp", FILE_IMP99, false},
    };
    for (const auto& c : cases) {
        ReadResult r = readDataFile(fixture(c.fixture), c.family);
        ASSERT_EQ(static_cast<bool>(r.data), c.loads) << c.fixture;
        // A file that loads without data lines gives an empty table, and each refused file carries
        // kBadFormat.
        if (c.loads)
            EXPECT_EQ(r.data->table.rowCount(), 0);
        else
            EXPECT_EQ(r.message, kBadFormat);
    }
}

TEST(Vantor99Head, PatternsOfBothFamilies) {
    const std::string longName(250, 'n');
    const struct {
        int family;
        std::string text;
        HeadData expected;
    } cases[] = {
        {FILE_IMP99,
         "IMP-SKV v.3.5 impedance spectrum ASCII data file\n2024 3 12 Steel S235\n0.785 3.5% "
         "NaCl\n23.5 6.8 0\n"
         "1 J. Nowak\naerated, 10 mV amplitude\n",
         vantor99Head("2024-3-12", "IMP-SKV v.3.5 impedance spectrum ASCII data file", "Steel S235",
                      0.785f, "3.5% NaCl", 23.5f, 6.8f, "J. Nowak", "aerated, 10 mV amplitude")},
        {FILE_POL99,
         "POL-SKV v.3.5 Polarisation curve ASCII data file\n2003 05 12 Zinc\n1 tap water\n21 "
         "7.2\n0 lab 2\nTafel run\n",
         vantor99Head("2003-5-12", "POL-SKV v.3.5 Polarisation curve ASCII data file", "Zinc", 1.0f,
                      "tap water", 21.0f, 7.2f, "lab 2", "Tafel run")},
        // Parsing stops at the first element that does not match; the date
        // text is made of the numbers read (0 for the others).
        {FILE_IMP99, "IMP-SKV\nMarch 12 2024 *\n1 *\n0 0 0\n0 *\nn\n",
         vantor99Head("0-0-0", "IMP-SKV", "", 0.0f, "", 0.0f, 0.0f, "", "")},
        {FILE_POL99, "POL-SKV\n2024 3 12 Steel\nn/a *\n0 0\n0 *\nn\n",
         vantor99Head("2024-3-12", "POL-SKV", "Steel", 0.0f, "", 0.0f, 0.0f, "", "")},
        {FILE_POL99, longName + "\n2024 3\n",
         vantor99Head("2024-3-0", std::string(199, 'n'), "", 0.0f, "", 0.0f, 0.0f, "", "")},
    };
    // In the last case the 250-character first line is cut to 199, and "2024 3" supplies only year
    // and month, so the day reads 0.
    for (const auto& c : cases) {
        HeadData h;
        (c.family == FILE_IMP99 ? parseImp99Head : parsePol99Head)(c.text, h);
        SCOPED_TRACE(c.text);
        expectHead(h, c.expected);
    }
}

// VantorCorr columns 9 to 11 and KelMod columns 3, 6 and 7 become frequency, real part and
// imaginary part. 100 points is the limit.
TEST(Vantor99Export, ImpedanceLinesLimitAndReadBack) {
    DataSet vc = makeDataSet(FILE_VANTORCORR, 12, 100, {1, 12}, {});
    for (int r = 1; r <= 100; ++r) {
        vc.table.setValue(r, 9, 1000.0f / static_cast<float>(r));
        vc.table.setValue(r, 10, 12.5f + static_cast<float>(r));
        vc.table.setValue(r, 11, -3.25f * static_cast<float>(r));
    }
    DataSet kel = makeDataSet(FILE_KELMOD, 8, 1, {1, 8}, {2});
    kel.table.setValue(1, 3, 0.5f);
    kel.table.setValue(1, 6, 100.0f);
    kel.table.setValue(1, 7, -50.0f);

    TempDir dir;
    const std::string out = dir.file("spectrum.txi");
    // Both exports write the same path, so the second one, with 100 VantorCorr rows, is the file
    // read back below.
    for (const DataSet* source : {&kel, &vc}) {
        ExportResult r = exportDataSet(FILE_IMP99, *source, out, kNow);
        ASSERT_TRUE(r.ok) << r.message.text;
        EXPECT_EQ(r.message, (Message{"Export data to Vantor99 IMP file", "Data exported."}));
    }
    exportDataSet(FILE_IMP99, kel, dir.file("kel.txi"), kNow);
    // The expected file holds six head lines with kNow's date and "*" placeholders, the source's
    // file name in the notes line, "1 0" as the point count, and one data line: a tab, three
    // tab-led values in exponent form, and three zeros. Every line ends in CRLF.
    EXPECT_EQ(
        readBytes(dir.file("kel.txi")),
        "IMP-SKV v.3.5 impedance spectrum ASCII data file\r\n2026 3 9 *\r\n1 *\r\n0 0 0\r\n0 *\r\n"
        "Data from source.txt\r\n1 0\r\n\t5.000000e-01\t1.000000e+02\t-5.000000e+01\t0\t0\t0\r\n");

    auto back = load(out, FILE_IMP99);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->table.rowCount(), 100);
    for (int r = 1; r <= 100; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(back->table.intAt(r, 1), r);
        for (int k = 0; k < 3; ++k) {
            const float v = vc.table.valueAt(r, 9 + k);
            EXPECT_NEAR(back->table.valueAt(r, 2 + k), v,
                        std::abs(v) * 1e-6f);  // "%e": seven digits
        }
    }
    // Read back, the "*" fields stay as text, "1" gives an area of 1, and the notes line names the
    // source file.
    expectHead(back->head,
               vantor99Head("2026-3-9", "IMP-SKV v.3.5 impedance spectrum ASCII data file", "*",
                            1.0f, "*", 0.0f, 0.0f, "*", "Data from source.txt"));

    // One row over the limit is refused with the count message and writes nothing. A POL99 source
    // is refused the same way.
    vc.table.appendRows(1);
    ExportResult tooMany = exportDataSet(FILE_IMP99, vc, dir.file("101.txi"), kNow);
    EXPECT_EQ(
        tooMany.message,
        (Message{"Error!", "The maximum number of exported results can not be greater than 100"}));
    DataSet pol = makeDataSet(FILE_POL99, 5, 1, {1, 5}, {2});
    EXPECT_EQ(
        exportDataSet(FILE_IMP99, pol, dir.file("pol.txi"), kNow).message,
        (Message{"Export data to Vantor99 IMP file", "Bad data file format. Data not exported."}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("101.txi")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pol.txi")));
}

// A POL99 data line holds six date and time numbers, four blanks, j times 10^6, E times 10^3, and
// an integer taken from the source.
TEST(Vantor99Export, PolarisationLinesFromEachSource) {
    DataSet vc = makeDataSet(FILE_VANTORCORR, 12, 1, {1, 12}, {});
    // 90061.5 seconds is 1 day, 1 hour, 1 minute and 1 second, which gives day 2 of month 1 of
    // year 0 at 01:01:01. 0.001953125 × 10^6 prints as 1953.125000 and -0.5 × 10^3 as -500.000000.
    vc.table.setValue(1, 2, 90061.5f);
    vc.table.setValue(1, 3, 0.001953125f);
    vc.table.setValue(1, 4, -0.5f);
    vc.table.setInt(1, 12, 3);
    // The two-digit year "24" is written as it stands, giving "28 2 24 23 59 50". j comes from
    // column 8 (0.25 → 250000), E from column 7, and the cycle column supplies the last number.
    DataSet v0961 = makeDataSet(FILE_VANTOR0961, 23, 1, {3, 4, 5, 6, 20, 21, 23}, {1, 2});
    v0961.table.setText(1, 1, "24-02-28");
    v0961.table.setText(1, 2, "23:59:50");
    v0961.table.setValue(1, 7, 12.5f);
    v0961.table.setValue(1, 8, 0.25f);
    v0961.table.setInt(1, 4, 2);
    DataSet dun = makeDataSet(FILE_DUNMAR, 25, 1, {1, 4, 5, 6, 25}, {2});
    // j comes from column 10 (-0.0078125 → -7812.5), E from column 8, and the last number from
    // column 6. The fraction of the seconds is dropped.
    dun.table.setText(1, 2, "2024-03-12 10:15:30.25");
    dun.table.setValue(1, 8, 0.75f);
    dun.table.setValue(1, 9, 1.0f);  // the current of the VantorCorr export, not this one
    dun.table.setValue(1, 10, -0.0078125f);
    dun.table.setInt(1, 6, 4);

    const struct {
        const DataSet* source;
        std::string line;
    } cases[] = {
        {&vc, "2 1 0 1 1 1    1953.125000 -500.000000 3"},
        {&v0961, "28 2 24 23 59 50    250000.000000 12500.000000 2"},
        {&dun, "12 3 2024 10 15 30    -7812.500000 750.000000 4"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string out = dir.file("curve.txp");
        ExportResult r = exportDataSet(FILE_POL99, *c.source, out, kNow);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, (Message{"Export data to Vantor99 POL file", "Data exported."}));
        EXPECT_EQ(linesOf(readBytes(out)),
                  (std::vector<std::string>{"POL-SKV v.3.5 Polarisation curve ASCII data file",
                                            "2026 3 9 *", "1 *", "0 0", "0 *",
                                            "Data from source.txt", "1 0", c.line}));
        auto back = load(out, FILE_POL99);
        ASSERT_TRUE(back);
        // The reader takes the date text up to the four blanks and undoes the scaling of j, so
        // column 3 equals the source value again.
        EXPECT_EQ(back->table.textAt(1, 2), c.line.substr(0, c.line.find("    ")));
        EXPECT_FLOAT_EQ(back->table.valueAt(1, 3),
                        c.source->table.valueAt(1, c.source == &vc    ? 3
                                                   : c.source == &dun ? 10
                                                                      : 8));
        EXPECT_EQ(back->head.notes, "Data from source.txt");
    }

    // 500 points is the POL99 limit: 7 head lines + 500 = 507 lines. One row more is refused and
    // creates no file.
    DataSet big = makeDataSet(FILE_DUNMAR, 25, 500, {1, 4, 5, 6, 25}, {2});
    EXPECT_TRUE(exportDataSet(FILE_POL99, big, dir.file("500.txp"), kNow).ok);
    EXPECT_EQ(linesOf(readBytes(dir.file("500.txp"))).size(), 507u);
    big.table.appendRows(1);
    EXPECT_EQ(
        exportDataSet(FILE_POL99, big, dir.file("501.txp"), kNow).message,
        (Message{"Error!", "The maximum number of exported results can not be greater than 500"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("501.txp")));
}

TEST(Vantor99Save, RoundTripsAndRenumbersLine7) {
    const struct {
        const char* fixture;
        int family;
        std::string line7;
        std::string firstRow;
    } cases[] = {
        {"vantor99/spectrum.txi", FILE_IMP99, "5 0",
         "       100000.000000           12.340000            0.560000                   0         "
         "          0"
         "                   0"},
        {"vantor99/separators.txi", FILE_IMP99, "9 0",
         "            0.000000            0.000000            0.000000                   0         "
         "          0"
         "                   0"},
        {"vantor99/curve.txp", FILE_POL99, "14 0 points",
         "12 5 2003 10 20 30    -1.500000 -250.000000 0"},
        // A value of 20 characters gets a blank in front, or it would run into the one before.
        {"vantor99/wide_values.txi", FILE_IMP99, "3 0",
         "       100000.000000 999999995904.000000 -199999995904.000000                   0        "
         "           0"
         "                   0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempDir dir;
        const std::string original = readBytes(fixture(c.fixture));
        const std::string source = dir.write("source", original);
        auto d = load(source, c.family);
        ASSERT_TRUE(d);
        const std::string target = dir.file("saved");
        ASSERT_TRUE(saveFile(*d, source, target).ok);
        const std::vector<std::string> in = linesOf(original), out = linesOf(readBytes(target));
        // Seven head lines, then one line per row.
        ASSERT_EQ(out.size(), 7u + static_cast<std::size_t>(d->table.rowCount()));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], in[i]);
        EXPECT_EQ(out[6], c.line7);
        EXPECT_EQ(out[7], c.firstRow);
        auto back = load(target, c.family);
        ASSERT_TRUE(back);
        expectSameTable(d->table, back->table);
        EXPECT_EQ(back->head, d->head);
    }
}

// Deleting rows 2 and 3 leaves 12 of the 14 points. After the in-place save, old row 4 is row 2
// and the index runs from 1 to 12 again.
TEST(Vantor99Save, DeletedPointsAndLine7Forms) {
    TempDir dir;
    const std::string source = dir.write("curve.txp", readBytes(fixture("vantor99/curve.txp")));
    auto d = load(source, FILE_POL99);
    ASSERT_TRUE(d);
    d->table.deleteRows(2, 2);
    ASSERT_TRUE(saveFile(*d, source, source).ok);
    EXPECT_EQ(linesOf(readBytes(source))[6], "12 0 points");
    auto back = load(source, FILE_POL99);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->table.rowCount(), 12);
    EXPECT_EQ(back->table.textAt(2, 2), "12 5 2003 10 20 51");
    EXPECT_EQ(back->table.intAt(12, 1), 12);  // the index is the running number again

    // Line 7: the count replaces the first blank-separated token; the rest stays.
    const struct {
        std::string line7, saved;
    } forms[] = {{"14 0 points", "12 0 points"}, {"  14\t0", "12\t0"}, {"14", "12"}, {"", "12"}};
    for (const auto& f : forms) {
        const std::string bytes = "POL-SKV\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + f.line7 + "\r\nrest\r\n";
        LineCursor cursor(bytes);
        AtomicFileWriter w(dir.file("h.txp"));
        ASSERT_TRUE(copyVantor99SaveHeader(cursor, *d, w));
        ASSERT_TRUE(w.commit());
        EXPECT_EQ(readBytes(dir.file("h.txp")),
                  "POL-SKV\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + f.saved + "\r\n")
            << f.line7;
    }
}

TEST(Vantor99Save, SourceWithoutLine7WritesNothing) {
    TempDir dir;
    const std::string original = readBytes(fixture("vantor99/spectrum.txi"));
    const std::string source = dir.write("s.txi", original);
    auto d = load(source, FILE_IMP99);
    ASSERT_TRUE(d);
    const std::string six = readBytes(fixture("vantor99/six_lines.txi"));
    dir.write("s.txi", six);
    for (const std::string& target : {dir.file("t.txi"), source}) {
        SaveResult r = saveFile(*d, source, target);
        EXPECT_FALSE(r.ok);
        ASSERT_TRUE(r.message);
        EXPECT_EQ(r.message->title, "Error.");
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.txi")));
    EXPECT_EQ(readBytes(source), six);
}
