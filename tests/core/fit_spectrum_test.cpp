#include "core/fitting/fit_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/data/family.h"
#include "core/fitting/fit_engine.h"
#include "core/formats/loader.h"
#include "test_files.h"

namespace quellon {
namespace {

struct Row {
    float f, re, im;
    int series;
};

// A table with the family's spectrum columns in place and the rest zero.
DataSet tableOf(int family, const std::vector<Row>& rows) {
    DataSet d;
    d.family = family;
    const SpectrumColumns c = *spectrumColumns(family);
    const int columns = std::max({c.frequency, c.re, c.im, c.series});
    for (int col = 1; col <= columns; ++col)
        d.table.addColumn("c", col == c.series ? CellType::Integer : CellType::Value);
    d.table.appendRows(static_cast<int>(rows.size()));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r - 1)];
        d.table.setValue(r, c.frequency, row.f);
        d.table.setValue(r, c.re, row.re);
        d.table.setValue(r, c.im, row.im);
        if (c.series) d.table.setInt(r, c.series, row.series);
    }
    return d;
}

TEST(FitSpectrum, CyclesOfTheSelector) {
    struct Case {
        int family;
        std::vector<Row> rows;
        std::vector<int> cycles;
    };
    const Case cases[] = {
        // Runs 1, 1, 2, 2, 1 give three entries; rows of frequency 0 do not count.
        {FILE_KELMOD,
         {{0, 0, 0, 7}, {10, 1, 1, 1}, {5, 1, 1, 1}, {10, 1, 1, 2}, {5, 1, 1, 2}, {10, 1, 1, 1}},
         {1, 2, 1}},
        {FILE_VANTORCORR, {{10, 1, 1, 0}, {5, 1, 1, 0}}, {}},  // series 0 is never an entry
        {FILE_VANTORCORR, {{10, 1, 1, 3}, {5, 1, 1, 0}, {2, 1, 1, 0}}, {3, 0}},
        {FILE_IMP99, {{0, 0, 0, 0}, {10, 1, 1, 0}, {5, 1, 1, 0}}, {1}},
        {FILE_IMP99, {{0, 0, 0, 0}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(spectrumCycles(tableOf(c.family, c.rows)), c.cycles);

    DataSet other;
    other.family = FILE_POL99;
    EXPECT_FALSE(spectrumColumns(FILE_POL99).has_value());
    EXPECT_TRUE(spectrumCycles(other).empty());
}

TEST(FitSpectrum, PointsOfACycleWithTheImaginaryPartNegatedBack) {
    const DataSet d =
        tableOf(FILE_KELMOD, {{100, 10, 4, 1}, {0, 9, 9, 1}, {50, 12, 6, 2}, {10, 20, 8, 1}});
    const Spectrum s = cycleSpectrum(d, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s.frequency, (std::vector<double>{100, 10}));
    EXPECT_EQ(s.zre, (std::vector<double>{10, 20}));
    EXPECT_EQ(s.zim, (std::vector<double>{-4, -8}));
    // No series column: every point of non-zero frequency, whatever the cycle.
    const DataSet imp = tableOf(FILE_IMP99, {{100, 10, 4, 0}, {0, 9, 9, 0}, {50, 12, 6, 0}});
    EXPECT_EQ(cycleSpectrum(imp, 1).size(), 2u);
}

TEST(FitSpectrum, VantorCorrFileSpectra) {
    const ReadResult r =
        readDataFile(test::fixture("vantorcorr/eis_randles_two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data) << (r.message ? r.message->text : "");
    EXPECT_EQ(spectrumCycles(*r.data), (std::vector<int>{1, 2}));
    for (int cycle : {1, 2}) {
        const Spectrum s = cycleSpectrum(*r.data, cycle);
        ASSERT_EQ(s.size(), 31u);  // the two rows of frequency 0 are left out
        EXPECT_NEAR(s.frequency.front(), 1e5, 1e5 * 1e-6);
        EXPECT_NEAR(s.frequency.back(), 1e-3, 1e-3 * 1e-5);
    }
    // The stored minus form, negated back: the arc's top lies below the axis.
    const Spectrum s = cycleSpectrum(*r.data, 1);
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s.zim[i],
                  -static_cast<double>(r.data->table.valueAt(static_cast<int>(i) + 3, 11)));
    EXPECT_LT(*std::min_element(s.zim.begin(), s.zim.end()), -300.0);
}

TEST(FitSpectrum, MeasuredDummyCellFitsItsCircuit) {
    // A measured R-(R||C) dummy cell, inductive at the top frequencies.
    const ReadResult r =
        readDataFile(test::fixture("vantorcorr/real_dummy_randles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data);
    const Spectrum s = cycleSpectrum(*r.data, 1);
    ASSERT_EQ(s.size(), 48u);
    CircuitModel m;
    ASSERT_FALSE(m.setFormula("Rs(P1,R1)"));
    FitEngine engine(m);
    engine.prepare(s.frequency, s.zre, s.zim);
    FitRequest request;
    request.startRule = 2;
    ASSERT_EQ(engine.fit(request).status, FitStatus::kConverged);
    const auto p = engine.parameters();
    EXPECT_NEAR(p[2], 1.0, 0.01);                                  // a plain capacitor
    EXPECT_NEAR(p[0], s.zre.front(), 0.01 * s.zre.front());        // Rs: the high-frequency end
    EXPECT_NEAR(p[0] + p[3], s.zre.back(), 0.005 * s.zre.back());  // Rs + R1: the low-frequency end
    for (double e : engine.errors()) EXPECT_GT(e, 0.0);
}

}  // namespace
}  // namespace quellon
