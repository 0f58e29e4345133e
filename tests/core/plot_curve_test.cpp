/*
 * Checks plotCurve, plotColour and plotLegend against a small VantorCorr data set built in memory.
 * Each curve is asked for by an X code, the Y code 102, a zero-based start row and a series label.
 * The cases show how a series is cut out of the rows, and when its time axis is shifted to begin
 * at zero.
 */
#include "core/quantities/plot_curve.h"

#include <gtest/gtest.h>

#include "core/data/family.h"

using namespace quellon;

namespace {

// A VantorCorr data set: time 100 + 10*(row-1), current row/1000, and the
// cycle numbers given.
DataSet vantorCorr(const std::vector<int>& cycles) {
    DataSet d;
    d.family = FILE_VANTORCORR;
    // Twelve columns, of which only the first and the twelfth hold integers. Only columns 1, 2, 3
    // and 12 are filled below.
    for (int c = 1; c <= 12; ++c)
        d.table.addColumn("c" + std::to_string(c),
                          c == 1 || c == 12 ? CellType::Integer : CellType::Value);
    // The row count follows the cycle list, so an empty list gives a table with no rows, which
    // UndrawableCurves relies on.
    d.table.appendRows(static_cast<int>(cycles.size()));
    for (int r = 1; r <= d.table.rowCount(); ++r) {
        d.table.setInt(r, 1, r);
        // For example, row 3 gets time 100 + 10*2 = 120 and current 0.003.
        d.table.setValue(r, 2, 100.0f + 10.0f * static_cast<float>(r - 1));
        d.table.setValue(r, 3, static_cast<float>(r) / 1000.0f);
        d.table.setInt(r, 12, cycles[static_cast<std::size_t>(r - 1)]);
    }
    return d;
}

}  // namespace

// With cycles {1,1,2,2,2,1}, the rows split into series C:1 at start 0 (two rows), C:2 at start 2
// (three rows) and C:1 again at start 5. For C:2 the times 120, 130 and 140 become 0, 10 and 20,
// while "ALL" keeps the raw 100 to 150.
TEST(PlotCurve, CutsSeriesAndStartsASingleSeriesOfTimeAtZero) {
    const DataSet d = vantorCorr({1, 1, 2, 2, 2, 1});
    const struct {
        const char* label;
        int start, xCode;
        std::vector<float> x, y;
    } cases[] = {
        {"ALL", 0, 101, {100, 110, 120, 130, 140, 150}, {1e-3f, 2e-3f, 3e-3f, 4e-3f, 5e-3f, 6e-3f}},
        {"C: 1", 0, 101, {0, 10}, {1e-3f, 2e-3f}},
        {"C: 2", 2, 101, {0, 10, 20}, {3e-3f, 4e-3f, 5e-3f}},
        {"C: 1", 5, 101, {0}, {6e-3f}},  // a later run of the same number is its own series
        // Not a time on X: drawn as read.
        {"C: 2", 2, 102, {3e-3f, 4e-3f, 5e-3f}, {3e-3f, 4e-3f, 5e-3f}},
    };
    for (const auto& c : cases) {
        // The Y code is fixed at 102, the current column, so y is the current read straight from
        // the table.
        const std::optional<CurveData> curve = plotCurve(d, c.xCode, 102, c.start, c.label);
        ASSERT_TRUE(curve) << c.label << " " << c.start;
        ASSERT_EQ(curve->x.size(), c.x.size()) << c.label << " " << c.start;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_FLOAT_EQ(curve->x[i], c.x[i]) << c.label << " " << c.start << " #" << i;
            EXPECT_FLOAT_EQ(curve->y[i], c.y[i]) << c.label << " " << c.start << " #" << i;
        }
    }
}

TEST(PlotCurve, UndrawableCurves) {
    DataSet imp;
    imp.family = FILE_IMP99;
    for (const char* label : {"Index", "Frequency [Hz]", "ReZx [OhmCm2]", "-ImZx [OhmCm2]"})
        imp.table.addColumn(label, CellType::Value);
    imp.table.appendRows(3);
    EXPECT_TRUE(plotCurve(imp, 172, 173, 0, "ALL"));
    EXPECT_FALSE(plotCurve(imp, 172, 173, 0, "C: 0"));  // no series column: only "ALL" draws

    EXPECT_FALSE(plotCurve(vantorCorr({}), 101, 102, 0, "ALL"));
    // Two rows and start 2: the series would begin past the last row, so no curve comes back.
    EXPECT_FALSE(plotCurve(vantorCorr({1, 2}), 101, 102, 2, "C: 3"));  // the series is past the end
}

TEST(PlotCurve, ColoursAndLegend) {
    EXPECT_EQ(plotColour(0), (Rgb{255, 0, 0}));
    EXPECT_EQ(plotColour(6), (Rgb{192, 192, 192}));
    EXPECT_EQ(plotColour(9), (Rgb{128, 128, 0}));
    EXPECT_EQ(plotColour(13), (Rgb{128, 128, 128}));
    EXPECT_EQ(plotLegend("E [V]", "ALL", 1), "E [V] ALL->Y1");
    EXPECT_EQ(plotLegend("| Z | [Ohm*cm2]", "R: 2  S: 1", 2), "| Z | [Ohm*cm2] R: 2  S: 1->Y2");
}
