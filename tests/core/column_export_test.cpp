// The column export: the shipped Bode and ZView lists on fixture spectra,
// the cycle filters, the value layout, the generated header line, the saved
// lists in config.ini, and a failed export that leaves the old file alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/number.h"
#include "core/config/config_file.h"
#include "core/data/family.h"
#include "core/export/column_export.h"
#include "core/export/export_macro.h"
#include "core/export/export_session.h"
#include "test_files.h"

namespace quellon {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;

// A fixed clock makes the generated header line predictable; the tests expect its date as "
// 2008-4-3 12:16:50  ", with the month and day unpadded.
const DateTime kNow{2008, 4, 3, 12, 16, 50, 0};

// A program directory holding the default config.ini.
struct Home {
    // Each Home owns a fresh temporary directory, so every test that uses one starts from its own
    // config.ini.
    TempDir tmp;
    std::string dir = (tmp.path() / "home").string();
    // The constructor requires ensureConfigFile to report Written, which shows the default config
    // was freshly created in the empty directory rather than found there.
    Home() { EXPECT_EQ(ensureConfigFile(dir), EnsureResult::Written); }
    // Returns the raw bytes of config.ini, CRLF line ends included, so tests can compare whole
    // sections before and after a store.
    std::string config() const { return readBytes(configPath(dir)); }
};

// The fields of a data line: the text between separators (the line ends
// with one).
std::vector<std::string> fields(const std::string& line, const std::string& sep) {
    // Splits a data line at every separator and requires the line to end with one; text after the
    // last separator is reported as a failure and not returned.
    std::vector<std::string> out;
    std::size_t from = 0;
    // `from` moves past each separator found, so for "a;b;" with ";" the fields are "a" and "b",
    // and `from` ends at 4, the line's length.
    for (std::size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(line.substr(from, at - from));
    EXPECT_EQ(from, line.size()) << "the line does not end with the separator: " << line;
    return out;
}

// Formats the way the export writes floating-point cells; for example, 1.5 becomes "1.500000e+00".
std::string e(double v) { return formatC("%e", v); }

// Computes the expected impedance quantity for one row from the frequency, real and imaginary
// columns, passed as R, X, f values, and requires the computation to succeed.
std::string impedance(int code, const DataTable& t, int row, int f, int R, int X) {
    float v = 0.0f;
    EXPECT_TRUE(
        Impedance_quantity(code, t.valueAt(row, R), t.valueAt(row, X), t.valueAt(row, f), v));
    return e(v);
}

// Writes a list as the window does after showing it: its header with the
// generated last line.
ExportOutcome exportList(const DataSet& data, const ExportMacro& list, const std::string& target,
                         int cycle = 0) {
    ExportJob job;
    // The header decides ZView mode, which negates a floating-point sixth column and drops the "-"
    // from its label.
    job.columns = listColumns(data, list, isZViewHeader(list.header)).columns;
    job.separator = list.separator;
    // The list's last header line is replaced by the generated titles line, as in the
    // GeneratedHeaderLine cases.
    job.header = withGeneratedLine(
        list.header, generatedHeaderLine(job.columns, job.separator, kNow, data.path));
    // Cycle 0 chooses no cycle; the "all" case in CycleFilters shows that every row is then
    // written.
    job.cycle = cycle;
    job.target = target;
    return writeColumnExport(data, job);
}

// Finds a shipped list by exact name.
const ExportMacro& shipped(const std::vector<ExportMacro>& lists, const std::string& name) {
    for (const ExportMacro& m : lists)
        if (m.name == name) return m;
    // A missing list is recorded as a failure, but a default list is still returned so the test
    // can go on. It is static, so the returned reference stays valid.
    ADD_FAILURE() << "no list " << name;
    static const ExportMacro none;
    return none;
}

// The shipped ZView list of each impedance family on a measured spectrum:
// eleven header lines ending in the generated titles, then one line per row
// of nine values, each followed by ",  ", the sixth the negated stored
// imaginary column, listed without its "-".
TEST(ColumnExport, ShippedZViewListsWriteZViewFiles) {
    // `codes` are the column codes the shipped ZView list must hold. f, R and X are the frequency,
    // real and imaginary columns that the Bode check feeds to the impedance quantities.
    struct Case {
        const char* fixture;
        int family;
        const char* list;
        std::vector<int> codes;
        const char* sixthLabel;
        int f, R, X;
    };
    const Case cases[] = {
        {"vantorcorr/real_dummy_randles.txt",
         FILE_VANTORCORR,
         "ZView for VantorCorr05",
         {9, 4, 3, 2, 10, 11, 5, 1, 1},
         "ImZx[Ohm*cm2]",
         9,
         10,
         11},
        {"kelmod/spectrum.txt",
         FILE_KELMOD,
         "ZView for 0441 KEL",
         {3, 4, 5, 1, 6, 7, 3, 8, 8},
         "ImZ[Ohm*cm2]",
         3,
         6,
         7},
        {"vantor99/spectrum.txi",
         FILE_IMP99,
         "ZView for IMP99",
         {2, 3, 4, 2, 3, 4, 2, 1, 1},
         "ImZx [OhmCm2]",
         2,
         3,
         4},
    };
    // The lists of family number 1 are read once and used only for the stored Bode header checked
    // after the loop.
    const std::vector<ExportMacro> lists1 = familyExportMacros(defaultConfigText(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempDir tmp;
        const auto data = test::load(test::fixture(c.fixture), c.family);
        ASSERT_TRUE(data);
        // Each of these families ships exactly two lists, with Bode first; that order is why
        // lists[0] is used as the Bode list below.
        const std::vector<ExportMacro> lists = familyExportMacros(defaultConfigText(), c.family);
        ASSERT_EQ(lists.size(), 2u);
        const ExportMacro& zview = shipped(lists, c.list);
        std::vector<int> codes;
        for (const ExportColumn& col : zview.columns) codes.push_back(col.code);
        EXPECT_EQ(codes, c.codes);

        // With ZView mode on, all nine codes must exist in the fixture, so no warning is raised.
        // The sixth column comes back negated and labelled without its "-".
        const ListedColumns listed = listColumns(*data, zview, true);
        ASSERT_EQ(listed.columns.size(), 9u);
        EXPECT_FALSE(listed.warning);
        EXPECT_EQ(listed.columns[5].label, c.sixthLabel);
        EXPECT_TRUE(listed.columns[5].negated);
        // The ZView target is the data path with "z" appended.
        EXPECT_EQ(zviewTarget(data->path), data->path + "z");

        const std::string out = tmp.file("out.txtz");
        const ExportOutcome r = exportList(*data, zview, out);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.message, (Message{"", "The data has been successfully exported."}));
        const DataTable& t = data->table;
        EXPECT_EQ(r.rows, t.rowCount());
        const std::string bytes = readBytes(out);
        const std::vector<std::string> lines = test::linesOf(bytes);
        // Eleven header lines are one title line, nine empty lines and the generated titles,
        // followed by one line per table row.
        ASSERT_EQ(lines.size(), 11u + static_cast<std::size_t>(t.rowCount()));
        // Equal counts of line feeds and carriage returns check that every line break is written
        // as a pair.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
                  std::count(bytes.begin(), bytes.end(), '\r'));
        EXPECT_EQ(lines[0], "\"ZView Calculated Data File: Version 1.1\"");
        for (int i = 1; i <= 9; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
        std::string titles;
        for (const ListedColumn& l : listed.columns) titles += l.label + ",  ";
        // Each title is followed by the separator, and then come a space, the date and two spaces
        // before the data path.
        EXPECT_EQ(lines[10], titles + " 2008-4-3 12:16:50  " + data->path);

        for (int row = 1; row <= t.rowCount(); ++row) {
            const auto v = fields(lines[static_cast<std::size_t>(10 + row)], ",  ");
            ASSERT_EQ(v.size(), 9u);
            for (std::size_t k = 0; k < 9; ++k) {
                const int col = c.codes[k];
                // Integer cells are written as plain decimals; other cells are written in %e form.
                std::string expected = t.type(col) == CellType::Integer
                                           ? std::to_string(t.intAt(row, col))
                                           : e(t.valueAt(row, col));
                // The sixth value is the stored cell negated, for example 12.5 stored is written
                // as "-1.250000e+01".
                if (k == 5) expected = e(-t.valueAt(row, col));
                EXPECT_EQ(v[k], expected) << "row " << row << " column " << k + 1;
            }
        }

        // The Bode list: frequency, |Z| and phase computed per row.
        const std::string bodeOut = tmp.file("bode.txt");
        // The Bode header joins the frequency label and the labels of codes 219 and 220 with ";"
        // before the generated date and path; each row holds the frequency and those two computed
        // quantities.
        const ExportMacro& bode = lists[0];
        ASSERT_TRUE(exportList(*data, bode, bodeOut).done);
        const auto bodeLines = test::linesOf(readBytes(bodeOut));
        ASSERT_EQ(bodeLines.size(), 1u + static_cast<std::size_t>(t.rowCount()));
        EXPECT_EQ(
            bodeLines[0],
            t.label(c.f) + ";| Z | [Ohm*cm2];Zphase [\xB0]; 2008-4-3 12:16:50  " + data->path);
        for (int row = 1; row <= t.rowCount(); ++row) {
            EXPECT_EQ(fields(bodeLines[static_cast<std::size_t>(row)], ";"),
                      (std::vector<std::string>{e(t.valueAt(row, c.f)),
                                                impedance(219, t, row, c.f, c.R, c.X),
                                                impedance(220, t, row, c.f, c.R, c.X)}));
        }
    }
    // The stored Bode header of family 1 keeps its own spacing, units and trailing ";". The
    // generated line replaces only its last line when exported.
    EXPECT_EQ(lists1[0].header, " Freq[Hz]; | Z | [Ohm]; Zphase [\xB0];");
}

// Rows are kept by the list's own cycles and the chosen one, in the
// families that have a cycle column here; a dropped row leaves no line.
TEST(ColumnExport, CycleFilters) {
    // Each ExportColumn pairs a code with its own cycle; a cycle of 0 in a column defers to the
    // chosen cycle of the job.
    struct Case {
        const char* what;
        int family;
        int cycleColumn;  // in the data set built below
        std::vector<ExportColumn> columns;
        int cycle;
        std::vector<int> rows;  // the rows written, by their value in column 1
    };
    // Rows 1 to 5 carry cycles 1, 1, 2, 2, 3. Column 1 holds the row number, so expected rows are
    // named by that value.
    const std::vector<int> rowCycles{1, 1, 2, 2, 3};
    // A row is written only when every column's filter accepts it. In "own and chosen both apply",
    // column 1 needs cycle 3 and column 2 takes the chosen 2, so no row qualifies. IMP99 and
    // DUNMAR ignore the cycle column entirely.
    const Case cases[] = {
        {"all", FILE_VANTORCORR, 12, {{1, 0}, {2, 0}}, 0, {1, 2, 3, 4, 5}},
        {"chosen cycle", FILE_VANTORCORR, 12, {{1, 0}, {2, 0}}, 2, {3, 4}},
        {"own cycle wins over the chosen", FILE_VANTORCORR, 12, {{1, 3}}, 2, {5}},
        {"own and chosen both apply", FILE_VANTORCORR, 12, {{1, 3}, {2, 0}}, 2, {}},
        {"two own cycles meet no row", FILE_KELMOD, 8, {{1, 1}, {2, 2}}, 0, {}},
        {"POL99 cycle column", FILE_POL99, 5, {{1, 0}}, 1, {1, 2}},
        {"Vantor0961 cycle column", FILE_VANTOR0961, 4, {{1, 2}}, 0, {3, 4}},
        {"IMP99 has no cycle filter", FILE_IMP99, 4, {{1, 2}}, 3, {1, 2, 3, 4, 5}},
        {"DUNMAR has no cycle filter", FILE_DUNMAR, 4, {{1, 2}}, 3, {1, 2, 3, 4, 5}},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The data set has five rows; column 1 and the cycle column are integers, and column 2
        // holds 0.5 times the row number.
        DataSet d = test::makeDataSet(c.family, 25, 5, {1, c.cycleColumn}, {});
        for (int r = 1; r <= 5; ++r) {
            d.table.setInt(r, 1, r);
            d.table.setValue(r, 2, 0.5f * static_cast<float>(r));
            d.table.setInt(r, c.cycleColumn, rowCycles[static_cast<std::size_t>(r - 1)]);
        }
        ExportJob job;
        // Labels and negation do not matter here; only which rows appear is checked.
        for (const ExportColumn& col : c.columns) job.columns.push_back({col, "x", false});
        job.separator = " ";
        job.header = "h";
        job.cycle = c.cycle;
        job.target = tmp.file("cycles.txt");
        const ExportOutcome r = writeColumnExport(d, job);
        ASSERT_TRUE(r.done);
        std::vector<std::string> expected{"h"};
        for (int row : c.rows) {
            std::string line;
            for (const ExportColumn& col : c.columns)
                line += (col.code == 1 ? std::to_string(row) : e(0.5 * row)) + " ";
            expected.push_back(line);
        }
        EXPECT_EQ(test::linesOf(readBytes(job.target)), expected);
        // The outcome counts written lines, not the rows of the table.
        EXPECT_EQ(r.rows, static_cast<int>(c.rows.size()));
    }
}

// Cells as stored, the separator after every value (an empty one runs the
// values together), ZView negating only a floating-point sixth column, and
// the impedance quantities computed from the family's columns.
TEST(ColumnExport, ValueLayout) {
    // Two rows: columns 1 and 12 are integers, column 6 is text, and the rest are floating-point.
    DataSet d = test::makeDataSet(FILE_VANTORCORR, 12, 2, {1, 12}, {6});
    // The leading "-" lets the final checks show when the label loses it.
    d.table.column(8).label = "-Uext2[V]";
    for (int r = 1; r <= 2; ++r) {
        d.table.setInt(r, 1, -r);
        d.table.setText(r, 6, r == 1 ? "a b" : "");
        d.table.setValue(r, 8, 1.5f * static_cast<float>(r));
        // Frequency 1000, real part 30 and imaginary part -40 give fixed quantities: 218 writes
        // 40, 219 writes 50 = sqrt(30²+40²), and 233 writes 1.333333 = 40/30.
        d.table.setValue(r, 9, 1000.0f);
        d.table.setValue(r, 10, 30.0f);
        d.table.setValue(r, 11, -40.0f);
        d.table.setInt(r, 12, 1);
    }
    TempDir tmp;
    struct Case {
        const char* what;
        std::vector<int> codes;
        const char* header;
        const char* separator;
        std::vector<std::string> rows;
    };
    // "zview\nmore" and "ZVIEW" are both taken as ZView headers, while "plain" and "" are not. In
    // the text-sixth case, neither the text column nor the value column after it is negated.
    const Case cases[] = {
        {"text, integer and value cells",
         {6, 1, 8},
         "plain",
         "|",
         {"a b|-1|1.500000e+00|", "|-2|3.000000e+00|"}},
        {"empty separator", {1, 8}, "plain", "", {"-11.500000e+00", "-23.000000e+00"}},
        {"ZView negates a value sixth",
         {1, 1, 1, 1, 1, 8},
         "zview\nmore",
         " ",
         {"-1 -1 -1 -1 -1 -1.500000e+00 ", "-2 -2 -2 -2 -2 -3.000000e+00 "}},
        {"ZView leaves a text sixth",
         {1, 1, 1, 1, 1, 6, 8},
         "ZVIEW",
         " ",
         {"-1 -1 -1 -1 -1 a b 1.500000e+00 ", "-2 -2 -2 -2 -2  3.000000e+00 "}},
        {"impedance quantities",
         {218, 219, 233},
         "",
         ";",
         {"4.000000e+01;5.000000e+01;1.333333e+00;", "4.000000e+01;5.000000e+01;1.333333e+00;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportMacro m;
        for (int code : c.codes) m.columns.push_back({code, 0});
        m.header = c.header;
        ExportJob job;
        // Here the header is written as given, with no generated line, so the expected bytes are
        // just the header lines and the rows.
        job.columns = listColumns(d, m, isZViewHeader(c.header)).columns;
        job.header = c.header;
        job.separator = c.separator;
        job.target = tmp.file("layout.txt");
        ASSERT_TRUE(writeColumnExport(d, job).done);
        std::string expected;
        // Each header line ends in "\r\n". An empty header still yields one empty line, which is
        // what the impedance case expects before its rows.
        for (std::size_t from = 0;;) {  // the header, line by line
            const std::size_t nl = job.header.find('\n', from);
            expected += job.header.substr(from, nl - from) + "\r\n";
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        for (const std::string& row : c.rows) expected += row + "\r\n";
        EXPECT_EQ(readBytes(job.target), expected);
    }
    // The label of a negated sixth column loses its "-", and only then.
    ExportMacro m;
    for (int code : {1, 1, 1, 1, 1, 8}) m.columns.push_back({code, 0});
    // The "-" is removed only in ZView mode; without it the sixth label stays as stored.
    EXPECT_EQ(listColumns(d, m, true).columns[5].label, "Uext2[V]");
    EXPECT_EQ(listColumns(d, m, false).columns[5].label, "-Uext2[V]");
}

// Codes that name nothing in the data set are left out, with one warning
// that names the list and the codes.
TEST(ColumnExport, UnknownCodesAreLeftOutWithAWarning) {
    // IMP99 gets four columns and POL99 five, so code 5 exists only in the second.
    const DataSet imp = test::makeDataSet(FILE_IMP99, 4, 1, {1}, {});
    const DataSet pol = test::makeDataSet(FILE_POL99, 5, 1, {1}, {});
    ExportMacro m;
    m.name = "hand made";
    // Codes 2 and 219 exist in IMP99, while 234, 5 and 0 do not. Code 219 carries its own cycle 1,
    // which shows in its label.
    m.columns = {{2, 0}, {234, 0}, {219, 1}, {5, 0}, {0, 0}};
    const ListedColumns a = listColumns(imp, m, false);
    ASSERT_EQ(a.columns.size(), 2u);
    EXPECT_EQ(a.columns[0].label, "c2");
    // A column with its own cycle gets " (cycle: N)" appended to its label.
    EXPECT_EQ(a.columns[1].label, "| Z | [Ohm*cm2] (cycle: 1)");
    ASSERT_TRUE(a.warning);
    EXPECT_EQ(a.warning->title, "Warning");
    // The unknown codes are named in list order, separated by ", ".
    EXPECT_EQ(a.warning->text,
              "The list \"hand made\" names the codes 234, 5, 0, which this data set does not "
              "have. Those columns are left out.");
    // No impedance quantities without impedance columns.
    const ListedColumns b = listColumns(pol, m, false);
    // POL99 has a column 5, but none of the impedance quantities, so 219 becomes unknown in its
    // place.
    EXPECT_EQ(b.columns.size(), 2u);
    EXPECT_NE(b.warning->text.find("codes 234, 219, 0,"), std::string::npos);
    // POL99 offers only its five columns. IMP99 offers its four columns followed by the sixteen
    // quantity codes 218 to 233, making twenty, with 218 at index 4.
    EXPECT_EQ(exportQuantities(pol).size(), 5u);
    const auto offered = exportQuantities(imp);
    ASSERT_EQ(offered.size(), 20u);
    EXPECT_EQ(offered[4], (QuantityItem{218, "ImZx [Ohm*cm2]"}));
    EXPECT_EQ(offered[6], (QuantityItem{220, "Zphase [\xB0]"}));
    EXPECT_EQ(offered[19], (QuantityItem{233, "Q [ ]"}));
}

TEST(ColumnExport, CyclesOffered) {
    DataSet d = test::makeDataSet(FILE_VANTORCORR, 12, 6, {12}, {});
    // Cycles 3, 3, 0, 1, 3, 2 offer 3, 1, 2: duplicates and 0 are dropped, and first appearance
    // sets the order.
    const int cycles[] = {3, 3, 0, 1, 3, 2};
    for (int r = 1; r <= 6; ++r) d.table.setInt(r, 12, cycles[r - 1]);
    EXPECT_EQ(exportCycles(d), (std::vector<int>{3, 1, 2}));
    d.family = FILE_IMP99;
    EXPECT_TRUE(exportCycles(d).empty());
    // With only eleven columns there is no column 12, so this family has no cycle column.
    DataSet short11 = test::makeDataSet(FILE_VANTORCORR, 11, 2, {}, {});
    EXPECT_EQ(exportCycleColumn(short11), 0);
    // In this family the cycle column is column 4.
    EXPECT_EQ(exportCycleColumn(test::makeDataSet(FILE_VANTOR0961, 23, 1, {}, {})), 4);
}

TEST(ColumnExport, GeneratedHeaderLine) {
    std::vector<ListedColumn> columns{{{9, 0}, "Freq[Hz]", false},
                                      {{1, 2}, "index (cycle: 2)", false}};
    // Hours, minutes and seconds are two-digit; year, month and day are not padded. Each label is
    // followed by the separator before the space and date.
    EXPECT_EQ(generatedHeaderLine(columns, ",  ", DateTime{2024, 1, 5, 7, 3, 9, 0}, "/d/a.txt"),
              "Freq[Hz],  index (cycle: 2),   2024-1-5 07:03:09  /d/a.txt");
    // With no columns there is no generated line at all, not even the date.
    EXPECT_EQ(generatedHeaderLine({}, ";", kNow, "/d/a.txt"), "");
    struct Case {
        const char* header;
        const char* replaced;
        const char* dropped;
    };
    // The last line is what follows the final "\n". "a\n" has an empty last line, so it becomes
    // "a\nL", while dropping it leaves "a".
    const Case cases[] = {
        {"", "L", ""},         {" ", "L", ""},       {"one", "L", ""},
        {"a\nb", "a\nL", "a"}, {"a\n", "a\nL", "a"}, {"a\nb\nc", "a\nb\nL", "a\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withGeneratedLine(c.header, "L"), c.replaced) << c.header;
        EXPECT_EQ(withoutLastLine(c.header), c.dropped) << c.header;
    }
}

// A failed export says so and leaves the previous file as it was, with no
// temporary file beside it: a file too large for the process's limit (the
// write fails halfway), and a target that is a folder (the rename fails).
TEST(ColumnExport, FailedExportKeepsThePreviousFile) {
    TempDir tmp;
    // 200000 rows of two columns and |Z| produce far more than the 1 MiB limit set below, so the
    // write fails partway.
    DataSet d = test::makeDataSet(FILE_IMP99, 4, 200000, {1}, {});
    ExportMacro m;
    m.columns = {{1, 0}, {2, 0}, {219, 0}};
    ExportJob job;
    job.columns = listColumns(d, m, false).columns;
    job.separator = ";";
    job.target = tmp.write("old.txt", "previous export\r\n");

    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, writing past the file-size limit returns an error instead of ending
    // the process. The current limit is kept so it can be put back.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 1 << 20 bytes is 1 MiB, and only the soft limit is lowered.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportOutcome big = writeColumnExport(d, job);
    // The limit is restored right after the export, before any check, so no failing assertion
    // leaves it lowered for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(big.done);
    EXPECT_EQ(big.message, (Message{"Error", "An error occurred while exporting data."}));
    EXPECT_EQ(readBytes(job.target), "previous export\r\n");

    // A folder, a path under a missing directory and an empty path each make the export fail.
    fs::create_directory(tmp.file("folder"));
    job.target = tmp.file("folder");
    EXPECT_FALSE(writeColumnExport(d, job).done);
    job.target = tmp.file("missing/out.txt");
    EXPECT_FALSE(writeColumnExport(d, job).done);
    job.target = "";
    EXPECT_FALSE(writeColumnExport(d, job).done);

    // Only the folder and the untouched old file may remain, so no failed attempt left a partial
    // or temporary file behind.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "old.txt"}));
}

// Saved lists: read per family (blocks with a separator code outside 1-4
// dropped, quoted separators as written), saved and deleted in the session,
// written back without touching the other families.
TEST(ExportLists, ReadSaveDeleteAndStore) {
    Home home;
    std::string text = home.config();
    // Four blocks are added to the IMP99 lists. Separator codes 5 and abc drop their blocks.
    // Quoted "" and "5" are kept as written. The "none" block also names the unknown code 234 and
    // has a two-line header.
    const std::string extra =
        " Begin macro\r\n  \"code five\";3;5\r\n   0;2;0\r\n Begin header\r\n End macro\r\n"
        " Begin macro\r\n  \"unquoted\";3;abc\r\n   0;2;0\r\n Begin header\r\n End macro\r\n"
        " Begin macro\r\n  \"none\";3;\"\"\r\n   0;2;0\r\n   1;234;0\r\n Begin header\r\nx\r\n\r\n "
        "End macro\r\n"
        " Begin macro\r\n  \"quoted five\";3;\"5\"\r\n   0;2;4\r\n Begin header\r\n End macro\r\n";
    // The blocks go just before the end marker of the export section, after the shipped lists.
    text.insert(text.find("End export data macro"), extra);
    ASSERT_TRUE(replaceConfig(home.dir, text));

    const DataSet data = test::makeDataSet(FILE_IMP99, 4, 3, {1}, {});
    ExportSession s(data, home.dir);
    std::vector<std::string> names;
    for (const ExportMacro& m : s.saved()) names.push_back(m.name);
    // The two dropped blocks are absent, and the shipped lists keep their order ahead of the added
    // ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Bode data for IMP99", "ZView for IMP99", "none",
                                               "quoted five"}));
    EXPECT_EQ(s.saved()[2].separator, "");
    EXPECT_EQ(s.saved()[2].header, "x\n");
    EXPECT_EQ(s.saved()[3].separator, "5");

    // Entry k shows saved()[k-1]; entry 3 is "none". It has no ZView header and so no target, its
    // empty separator maps to the "other" entry, and its unknown 234 raises a warning.
    const ExportSession::View none = s.show(3);
    EXPECT_EQ(none.header, "x\n");
    EXPECT_EQ(none.target, "");
    EXPECT_EQ(none.separatorEntry, SEPARATOR_OTHER);
    ASSERT_TRUE(none.warning);
    // Only code 2 of "none" is listed, because 234 was left out.
    EXPECT_EQ(s.listed().size(), 1u);
    const ExportSession::View zview = s.show(2);
    EXPECT_EQ(zview.target, data.path + "z");
    EXPECT_FALSE(zview.warning);

    // A new list: built under entry 0, saved, shown.
    EXPECT_EQ(s.show(0).header, " ");
    // Entry 0 starts a new list with a one-space header. addColumn returns a refusal, so false
    // means the code was added; code 5 is refused because IMP99 has no column 5.
    EXPECT_FALSE(s.addColumn(2, 0));
    EXPECT_FALSE(s.addColumn(233, 0));
    EXPECT_TRUE(s.addColumn(5, 0));  // IMP99 has four columns
    EXPECT_EQ(s.listed().size(), 2u);
    EXPECT_EQ(s.listed()[1].label, "Q [ ]");
    // Names are compared without regard to case, so this name clashes with the shipped Bode list.
    EXPECT_EQ(s.saveList("bode DATA for imp99", "h", "\t"),
              (Message{"Warning", "This name exists already. Change it."}));
    // A save without refusal appends the list, making five saved lists.
    EXPECT_FALSE(s.saveList("Mine", "title\n", "\t"));
    EXPECT_EQ(s.saved().size(), 5u);

    // Delete the first: the entry at its place follows.
    EXPECT_EQ(s.deleteList(1), 1);
    // After the first deletion "Mine" is entry 4 and last, so the returned entry to show is the
    // one before it, 3.
    EXPECT_EQ(s.deleteList(4), 3);  // "Mine", the last
    // Storing rewrites only this family's lists in config.ini.
    ASSERT_TRUE(s.storeLists());

    const std::string after = home.config();
    const auto family3 = familyExportMacros(after, FILE_IMP99);
    names.clear();
    for (const ExportMacro& m : family3) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ZView for IMP99", "none", "quoted five"}));
    EXPECT_EQ(family3[1].columns, (std::vector<ExportColumn>{{2, 0}, {234, 0}}));
    EXPECT_EQ(family3[2].columns, (std::vector<ExportColumn>{{2, 4}}));
    // The other families' lists and everything after the export section must read back unchanged.
    EXPECT_EQ(familyExportMacros(after, FILE_VANTORCORR),
              familyExportMacros(defaultConfigText(), FILE_VANTORCORR));
    EXPECT_EQ(familyExportMacros(after, FILE_KELMOD),
              familyExportMacros(defaultConfigText(), FILE_KELMOD));
    EXPECT_EQ(after.substr(after.find("End export data macro")),
              text.substr(text.find("End export data macro")));

    // Saved and read back: columns with their cycles, header lines, separator.
    ExportSession again(data, home.dir);
    // A second session reads the stored lists; "Two lines" is added as the fourth list.
    ASSERT_EQ(again.show(0).header, " ");
    ASSERT_FALSE(again.addColumn(2, 0));
    ASSERT_FALSE(again.addColumn(219, 0));
    ASSERT_FALSE(again.saveList("Two lines", "first\nsecond", ",  "));
    ASSERT_TRUE(again.storeLists());
    const auto read = familyExportMacros(home.config(), FILE_IMP99);
    ASSERT_EQ(read.size(), 4u);
    // The read-back list keeps both header lines, the separator with its spaces, and each column's
    // cycle.
    EXPECT_EQ(read[3], (ExportMacro{"Two lines", {{2, 0}, {219, 0}}, "first\nsecond", ",  "}));
}

TEST(ExportLists, SaveRefusals) {
    // Only the names of the saved lists matter for the refusals.
    std::vector<ExportMacro> saved(2);
    saved[0].name = "Bode";
    saved[1].name = "ZView";
    struct Case {
        const char* name;
        const char* header;
        const char* refusal;  // "" none
    };
    // Names are refused when empty, when they match another name regardless of case, or when they
    // hold a quote or ";". A name or header containing the section markers, in any case, gets a
    // refusal that mentions config.ini. Quotes and ";" in a header are accepted.
    const Case cases[] = {
        {"bODE", "", "This name exists already. Change it."},
        {"New list of columns", "", ""},
        {"", "", "Enter a name for the list of columns."},
        {"say \"hi\"", "", "The name of a list cannot contain a double quote or ';'."},
        {"a;b", "", "The name of a list cannot contain a double quote or ';'."},
        {"the end macro", "", "config.ini"},
        {"fine", "one\nThis is the End Macro line", "config.ini"},
        {"fine", "Export data macro", "config.ini"},
        {"fine", "a ZView header\n\nwith; \"quotes\"", ""},
    };
    for (const Case& c : cases) {
        const auto r = saveListRefusal(c.name, c.header, saved);
        if (std::string(c.refusal).empty()) {
            EXPECT_FALSE(r) << c.name;
        } else {
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(r->title, "Warning");
            EXPECT_NE(r->text.find(c.refusal), std::string::npos) << r->text;
        }
    }
    // The 50th list.
    saved.resize(kMaxSavedExportLists);
    // With kMaxSavedExportLists lists already saved there is no room; with one fewer, the save is
    // accepted.
    for (std::size_t i = 2; i < saved.size(); ++i) saved[i].name = "list " + std::to_string(i);
    const auto full = saveListRefusal("new one", "", saved);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->text,
              "At most 49 lists of columns can be saved for one file family. Delete a list first.");
    // The room check alone gives the same refusal without a name or header.
    EXPECT_EQ(saveListRoomRefusal(saved), full);
    saved.pop_back();
    EXPECT_FALSE(saveListRefusal("new one", "", saved));
}

// The export of the session writes the saved lists back, also when the
// file could not be written.
TEST(ExportLists, ExportStoresTheListsEvenWhenItFails) {
    Home home;
    const DataSet data = test::makeDataSet(FILE_KELMOD, 8, 2, {1, 8}, {});
    ExportSession s(data, home.dir);
    // Entry 0 starts a new list. After saving, "kept" is the third list of this family, so entry 3
    // shows it.
    s.show(0);
    ASSERT_FALSE(s.addColumn(3, 0));
    ASSERT_FALSE(s.saveList("kept", "h", ";"));
    s.show(3);
    // The target folder does not exist, so the write itself fails.
    const ExportOutcome r = s.exportTo(home.tmp.file("no/such/folder/out.txt"), "h", ";", 0);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message.text, "An error occurred while exporting data.");
    // The store still ran: the two shipped lists plus "kept".
    EXPECT_EQ(familyExportMacros(home.config(), FILE_KELMOD).size(), 3u);
}

TEST(ExportLists, ColumnListText) {
    struct Case {
        const char* text;
        std::vector<ExportColumn> columns;  // empty: refused
    };
    // Entries are code or code:cycle separated by commas, and spaces and a leading "+" are
    // accepted. An empty text, a trailing comma, a negative cycle, a second colon, non-digits, ";"
    // and a number too large are refused with an error text.
    const Case cases[] = {
        {"9", {{9, 0}}},    {"9,219:2, 220 : 3 ", {{9, 0}, {219, 2}, {220, 3}}},
        {"+4:0", {{4, 0}}}, {"", {}},
        {"9,", {}},         {"9:-1", {}},
        {"9:2:3", {}},      {"x", {}},
        {"9;10", {}},       {"99999999999", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto got = parseColumnList(c.text, error);
        if (c.columns.empty()) {
            EXPECT_FALSE(got) << c.text;
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_TRUE(got) << c.text << ": " << error;
            EXPECT_EQ(*got, c.columns) << c.text;
        }
    }
    // One plus one hundred more gives 101 entries, one over the limit.
    std::string many = "1";
    for (int i = 1; i < 101; ++i) many += ",1";
    std::string error;
    EXPECT_FALSE(parseColumnList(many, error));
    EXPECT_EQ(error, "at most 100 columns");
}

}  // namespace
}  // namespace quellon
