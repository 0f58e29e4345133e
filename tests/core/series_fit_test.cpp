/*
 * Fits one circuit model to a series of spectra taken from a single data file, one spectrum per
 * cycle, and checks the fitted values, a failed fit and the tab-separated result table.
 * immersionSeries loads the fixture and splits it with seriesSpectra; fitSeries fits the spectra
 * in order and returns one row per spectrum, and seriesFitTable turns those rows into text.
 */
#include "core/fitting/series_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "test_files.h"

namespace quellon {
namespace {

// A fixture that cannot be read fails the calling test and yields an empty list instead of a
// crash.
std::vector<SeriesSpectrum> immersionSeries() {
    ReadResult r =
        readDataFile(test::fixture("vantorcorr/eis_immersion_series.txt"), FILE_VANTORCORR);
    EXPECT_TRUE(r.data);
    return r.data ? seriesSpectra(*r.data) : std::vector<SeriesSpectrum>{};
}

TEST(SeriesFit, SpectraOfADataSetCarryTheirCycleAndStartTime) {
    const auto spectra = immersionSeries();
    ASSERT_EQ(spectra.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const SeriesSpectrum& s = spectra[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.cycle, k + 1);
        EXPECT_TRUE(s.hasTime);
        // The cycles start an hour apart: cycle k+1 has 3600 * k seconds elapsed, so cycle 6
        // starts at 18000 s.
        EXPECT_NEAR(s.elapsed, 3600.0 * k, 1e-3);
        EXPECT_EQ(s.spectrum.size(), 31u);
        EXPECT_NE(s.source.find("eis_immersion_series.txt"), std::string::npos);
    }
}

TEST(SeriesFit, FollowsAGrowingChargeTransferResistance) {
    const auto spectra = immersionSeries();
    CircuitModel model;
    ASSERT_FALSE(model.setFormula("Rs(P1,R1)"));
    const auto rows = fitSeries(model, 2, spectra);
    ASSERT_EQ(rows.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const SeriesFitRow& r = rows[static_cast<std::size_t>(k)];
        ASSERT_TRUE(r.converged()) << k;
        ASSERT_EQ(r.values.size(), 4u);
        // values[0] is Rs near 20, and values[3] is R1, which grows by half its first value per
        // cycle: 1000, 1500, up to 3500 for cycle 6, each within 1 %.
        EXPECT_NEAR(r.values[0] / 20.0, 1.0, 0.01) << k;
        EXPECT_NEAR(r.values[3] / (1000.0 * (1 + 0.5 * k)), 1.0, 0.01) << k;
        EXPECT_GT(r.errors[3], 0.0) << k;
        EXPECT_EQ(r.points, 31);
    }
    // The model keeps the last result.
    EXPECT_NEAR(model.parameterValues()[3] / 3500.0, 1.0, 0.01);
}

TEST(SeriesFit, AFailedFitIsMarkedAndNotUsedAsTheNextStart) {
    auto spectra = immersionSeries();
    ASSERT_EQ(spectra.size(), 6u);
    // A spectrum that cannot be fitted in the middle: no points at all.
    SeriesSpectrum bad;
    // Cycle 99 marks the inserted spectrum so its row can be found in the table; at index 2 it
    // sits between cycles 2 and 3.
    bad.cycle = 99;
    spectra.insert(spectra.begin() + 2, bad);
    CircuitModel model;
    ASSERT_FALSE(model.setFormula("Rs(P1,R1)"));
    const auto rows = fitSeries(model, 2, spectra);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_FALSE(rows[2].converged());
    EXPECT_EQ(rows[2].cycle, 99);
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) EXPECT_TRUE(rows[i].converged()) << i;
    // The cycle after the failed row still reaches R1 of about 1000 * (1 + 0.5 * 2) = 2000.
    EXPECT_NEAR(rows[3].values[3] / 2000.0, 1.0, 0.01);

    const std::string table = seriesFitTable(model, rows);
    // One time is missing (the inserted spectrum): no time column then.
    EXPECT_EQ(table.rfind("Cycle\tRs[Ohm*cm2]\tdRs[Ohm*cm2]\tY1[", 0), 0u) << table.substr(0, 80);
    EXPECT_NE(table.find("\r\n99\t"), std::string::npos);
    EXPECT_NE(table.find("\tnot converged\r\n"), std::string::npos);
}

TEST(SeriesFit, TableHasATimeColumnAndOneLinePerSpectrum) {
    const auto spectra = immersionSeries();
    CircuitModel model;
    ASSERT_FALSE(model.setFormula("Rs(P1,R1)"));
    const auto rows = fitSeries(model, 2, spectra);
    const std::string t = seriesFitTable(model, rows);
    EXPECT_EQ(t.rfind("Cycle\tTime[s]\tRs[Ohm*cm2]\tdRs[Ohm*cm2]\t", 0), 0u) << t.substr(0, 80);
    EXPECT_NE(t.find("\tR1[Ohm*cm2]\tdR1[Ohm*cm2]\tStatus\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\n6\t18000\t"), std::string::npos);
    std::size_t lines = 0;
    // Counts CRLF line ends: the heading line and six result lines give 7.
    for (std::size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 7u);
}

}  // namespace
}  // namespace quellon
