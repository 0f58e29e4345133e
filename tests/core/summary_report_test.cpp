/*
 * Checks reading a mean value report back from its text and the summary report that collects
 * several of them. reportText builds a report the way the mean value window writes it;
 * parseMeanValueReport and readMeanValueReport read it into MeanValueReportData; SummaryReport
 * keeps up to sixteen such results in slots, numbers their columns, computes statistics over their
 * means and writes the summary text. Helpers for bar legends, bar values and the Y axis range come
 * last.
 */
#include "core/stats/summary_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/stats/mean_value_report.h"
#include "test_files.h"

using namespace quellon;
using test::readBytes;
using test::TempDir;

namespace {

// A mean value report as the window writes it, with X values `x`.
std::string reportText(const std::string& xName, const std::vector<double>& x, int declared) {
    // Only B carries data: A and C are zero, and X equals B since the expression is "B".
    MeanValueReport r;
    r.family = FILE_VANTORCORR;
    r.path = "/lab/panel.txt";
    r.pointsNumber = declared;
    r.labelA = "time[s]";
    r.labelB = "Uwe[V]";
    r.labelC = "temp[*C]";
    r.xName = xName;
    r.expression = "B";
    MeanValueResult m;
    for (double v : x) {
        m.a.push_back(0.0);
        m.b.push_back(v);
        m.c.push_back(0.0);
        m.x.push_back(v);
    }
    // With true the deviation divides by n-1: for -0.5, -0.25 and -0.125 the squared deviations
    // sum to 0.072917, and halving it and taking the root give 0.190941; y is each X less the
    // mean.
    const Statistics s = describe(m.x, true);
    m.mean = s.mean;
    m.stdDev = s.stdDev;
    m.min = s.min;
    m.max = s.max;
    for (double v : x) m.y.push_back(v - s.mean);
    std::string text;
    for (const std::string& l : meanValueReportLines(r, m)) text += l + "\r\n";
    return text;
}

MeanValueReportData parsed(const std::string& text) {
    ReportRead r = parseMeanValueReport(text, "/lab/r.txt");
    // A refused report fails the calling test with the reader's message and yields default data.
    EXPECT_TRUE(r.data) << (r.message ? r.message->text : "");
    return r.data.value_or(MeanValueReportData{});
}

MeanValueReportData withMean(double mean) {
    MeanValueReportData d;
    d.mean = mean;
    d.values = {mean};
    return d;
}

}  // namespace

TEST(SummaryReader, ReadsBackWhatTheMeanValueWrote) {
    const MeanValueReportData d = parsed(reportText("E corr [V]", {-0.5, -0.25, -0.125}, 3));
    EXPECT_EQ(d.xName, "E corr [V]");
    EXPECT_EQ(d.declaredCount, 3);
    EXPECT_EQ(d.values, (std::vector<double>{-0.5, -0.25, -0.125}));
    EXPECT_DOUBLE_EQ(d.mean, -0.291667);  // "%.5E" of -0.2916666...
    EXPECT_DOUBLE_EQ(d.min, -0.5);
    EXPECT_DOUBLE_EQ(d.max, -0.125);
    EXPECT_DOUBLE_EQ(d.stdDev, 0.190941);

    // Without a name the statistics are those of "X".
    const MeanValueReportData plain = parsed(reportText("Name [unit]", {1.0, 3.0}, 2));
    // The placeholder "Name [unit]" counts as no name, so the reader reports "X".
    EXPECT_EQ(plain.xName, "X");
    EXPECT_DOUBLE_EQ(plain.mean, 2.0);
    EXPECT_DOUBLE_EQ(plain.max, 3.0);
}

TEST(SummaryReader, SoundWhereTheLayoutIsAmbiguous) {
    // A name with ":": the number comes after the matched "mean N :".
    const MeanValueReportData colon = parsed(reportText("E: corr [V]", {2.0, 4.0}, 2));
    EXPECT_EQ(colon.xName, "E: corr [V]");
    EXPECT_DOUBLE_EQ(colon.mean, 3.0);
    EXPECT_DOUBLE_EQ(colon.min, 2.0);

    // More rows than "Number of points" says: all are kept.
    const MeanValueReportData more = parsed(reportText("Name [unit]", {1, 2, 3, 4, 5}, 2));
    EXPECT_EQ(more.values.size(), 5u);

    // An annotation that repeats a statistics line does not override it.
    std::string text = reportText("Name [unit]", {1.0, 3.0}, 2);
    text += "Annotation : \"mean X : 99\"\r\n";
    EXPECT_DOUBLE_EQ(parsed(text).mean, 2.0);

    // Searches ignore case; lines may end in LF only.
    const std::string lower =
        "number of points : 1\n       1 : 0 : 0 : 0 : 7.5 : 0\nx = q = B\nMEAN Q : 7.5E+00\n";
    const MeanValueReportData d = parsed(lower);
    EXPECT_EQ(d.xName, "q");
    EXPECT_DOUBLE_EQ(d.mean, 7.5);
    EXPECT_EQ(d.values, (std::vector<double>{7.5}));
}

TEST(SummaryReader, RefusesReportsWithoutData) {
    const std::string full = reportText("V", {1.0, 2.0, 3.0}, 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool usable;
    };
    // A row needs six fields and a finite X, or the whole report is refused; a report cut between
    // rows keeps the rows before the cut.
    const Case cases[] = {
        {"no Number of points line", "       1 : 0 : 0 : 0 : 7.5 : 0\r\n", false},
        {"no data row", full.substr(0, full.find("       1 :")), false},
        {"cut inside the rows", full.substr(0, full.find("       3 :")), true},
        {"a row with five fields", "Number of points : 1\r\n 1 : 1 : 2 : 3 : 4\r\n", false},
        {"a non-finite X", "Number of points : 1\r\n 1 : 1 : 2 : 3 : 1e39 : 0\r\n", false},
        {"binary", std::string("\0\xff\x01:Number of points :\x80\0:\0", 26), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportRead r = parseMeanValueReport(c.bytes, "/lab/bad.txt");
        EXPECT_EQ(r.data.has_value(), c.usable);
        if (!c.usable) {
            EXPECT_EQ(r.message, (Message{"Error.", "No data in file /lab/bad.txt."}));
        }
    }
    // Cut before row 3, the report keeps its first two values.
    EXPECT_EQ(parsed(cases[2].bytes).values.size(), 2u);

    TempDir tmp;
    EXPECT_EQ(readMeanValueReport(tmp.file("missing.txt")).message,
              (Message{"Error.", "No data in file " + tmp.file("missing.txt") + "."}));
    EXPECT_FALSE(readMeanValueReport(tmp.path().string()).data);  // a folder
    const std::string path = tmp.write("r_mv_rep.txt", full);
    const ReportRead r = readMeanValueReport(path);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->values.size(), 3u);
}

TEST(SummaryReport, OverallStatisticsUseN) {
    SummaryReport s;
    EXPECT_EQ(s.overall().mean, 0.0);
    s.add("/lab/a.txt", withMean(1.0));
    s.add("/lab/b.txt", withMean(3.0));
    const Statistics all = s.overall();
    EXPECT_DOUBLE_EQ(all.mean, 2.0);
    // The overall deviation divides by n: means 1 and 3 give sqrt((1 + 1) / 2) = 1, where dividing
    // by n-1 would give about 1.414.
    EXPECT_DOUBLE_EQ(all.stdDev, 1.0);
    EXPECT_DOUBLE_EQ(all.min, 1.0);
    EXPECT_DOUBLE_EQ(all.max, 3.0);
}

TEST(SummaryReport, SlotsColumnsAndRemoval) {
    SummaryReport s;
    for (int i = 0; i < 3; ++i) {
        MeanValueReportData d = withMean(i);
        // Entry i gets i+1 values, so the entries differ; slots are handed out in order 0, 1, 2.
        d.values.assign(static_cast<std::size_t>(i + 1), 1.0);
        EXPECT_EQ(s.add("/lab/r" + std::to_string(i) + ".txt", d).slot, i);
    }
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.entries()[0].legend, "r0.txt");
    // The legend starts as the file name without its folder.
    EXPECT_EQ(s.entries()[0].lineColor, 0xFF0000u);

    // Removing the first renumbers the others to 1 and 2, whatever their slots.
    ASSERT_TRUE(s.removeColumn(1));
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.entries()[0].column, 0);
    EXPECT_EQ(s.entries()[1].column, 1);
    EXPECT_EQ(s.entries()[2].column, 2);
    EXPECT_EQ(s.slotOfColumn(2), 2);
    EXPECT_FALSE(s.removeColumn(3));

    // A new report takes the free slot and the next column.
    const SummaryReport::Added added = s.add("/lab/new.txt", withMean(5.0));
    EXPECT_EQ(added.slot, 0);
    EXPECT_EQ(s.entries()[0].column, 3);

    while (!s.full()) s.add("/lab/more.txt", withMean(1.0));
    const SummaryReport::Added refused = s.add("/lab/17.txt", withMean(1.0));
    EXPECT_EQ(refused.slot, -1);
    EXPECT_EQ(refused.message, (Message{"Error.", "Too many open files"}));
    EXPECT_EQ(s.count(), 16);
}

TEST(SummaryReport, TextReport) {
    SummaryReport s;
    // With no entries the fallback name is proposed; with one, the path of the first entry with
    // its ".txt" ending replaced by "_sum_rep.txt".
    EXPECT_EQ(s.proposedPath("_sum_rep.txt", "summary_report.txt"), "summary_report.txt");
    MeanValueReportData d;
    d.xName = "E corr [V]";
    d.values = {-0.5, -0.25};
    d.mean = -0.375;
    d.stdDev = 0.176777;
    d.min = -0.5;
    d.max = -0.25;
    s.add("/lab/panel.1_mv_rep.txt", d);
    s.entry(0).legend = "Panel 1";
    EXPECT_EQ(s.proposedPath("_sum_rep.txt", "summary_report.txt"),
              "/lab/panel.1_mv_rep_sum_rep.txt");
    // Each entry is listed under "Plot N" with its path, legend, values and statistics; the
    // closing block takes each entry's mean as one value, so one entry gives a spread of 0 and min
    // and max equal to that mean.
    const std::vector<std::string> expected = {
        "Quellon v2.24 - Base - Mathematical analysis report - Summary",
        "",
        "Number of results : 1",
        "",
        "----------------------------------------",
        "Name : \"Plot 1\"",
        "Data path : \"/lab/panel.1_mv_rep.txt\"",
        "Legend : \"Panel 1\"",
        "",
        "Number of X data : 2",
        "-5.00000E-01",
        "-2.50000E-01",
        "",
        "X name : \"E corr [V]\"",
        "Xmean : -3.75000E-01",
        "Sx : 1.76777E-01",
        "Xmin : -5.00000E-01",
        "Xmax : -2.50000E-01",
        "",
        "",
        "****************************************",
        "Calculations for all plots",
        "",
        "Xmean : -3.75000E-01",
        "Sx : 0.00000E+00",
        "Xmin : -3.75000E-01",
        "Xmax : -3.75000E-01",
        "",
    };
    EXPECT_EQ(s.reportLines(), expected);

    TempDir tmp;
    const std::string target = tmp.file("s_sum_rep.txt");
    // An empty result means success; the 61-character first line followed by "\r\n" makes up the
    // first 63 bytes.
    ASSERT_FALSE(writeReportLines(target, s.reportLines()));
    EXPECT_EQ(readBytes(target).substr(0, 63),
              "Quellon v2.24 - Base - Mathematical analysis report - Summary\r\n");
}

TEST(SummaryReport, LegendsAndAxis) {
    SummaryEntry e;
    e.column = 3;
    e.legend = "a rather long report name_mv_rep.txt";
    // "3. " plus the first 27 characters of the legend make a 30-character label.
    EXPECT_EQ(barLegend(e), "3. a rather long report name_m");
    const std::pair<const char*, const char*> edits[] = {
        {"3. run.txt", "run.txt"},  {"16. x", "x"}, {"17. x", "17. x"}, {"3.run", "3.run"},
        {"my sample", "my sample"},
    };
    // A column prefix such as "3. " or "16. " is stripped, but "17. " and "3." without a space are
    // kept as part of the legend; edited legends are cut to 49 characters.
    for (const auto& [edited, legend] : edits) EXPECT_EQ(legendFromEdited(edited), legend);
    EXPECT_EQ(legendFromEdited(std::string(80, 'x')).size(), 49u);
    EXPECT_EQ(barValueText(-0.51234), "-0.512");

    // Rounded outwards to two significant digits, given as those decimals.
    const auto [lo, hi] = summaryYRange(0.0, 1.234);
    EXPECT_DOUBLE_EQ(lo, -0.13);
    EXPECT_DOUBLE_EQ(hi, 1.4);
    // The arguments may come in either order: the span is 0.531, so -0.5531 gives -0.56 and 0.0841
    // gives 0.085.
    const auto [lo2, hi2] = summaryYRange(0.031, -0.5);
    EXPECT_DOUBLE_EQ(lo2, -0.56);
    EXPECT_DOUBLE_EQ(hi2, 0.085);
    // A zero span and a span beyond the double range still give a finite range with its low end
    // below its high end.
    const auto [lo3, hi3] = summaryYRange(0.0, 0.0);
    EXPECT_LT(lo3, hi3);
    const auto [lo4, hi4] = summaryYRange(-1e300, 1e300);
    EXPECT_TRUE(std::isfinite(lo4) && std::isfinite(hi4) && lo4 < hi4);
}
