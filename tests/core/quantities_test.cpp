/*
 * Checks the quantity codes: the mapping between columns and codes, impedance values derived from
 * R, X and f, per-row derived values, the X and Y axis lists, and how codes carry over between
 * families. Some cases build tables in memory; others read a fixture file through the loader.
 */
#include "core/quantities/quantities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "test_files.h"

using namespace quellon;
using namespace quellon::test;

namespace {

// Every column is a Value named c1..cN; the tests fill only the cells they read.
DataSet tableOf(int family, int columns, int rows) {
    DataSet d;
    d.family = family;
    for (int c = 1; c <= columns; ++c) d.table.addColumn("c" + std::to_string(c), CellType::Value);
    d.table.appendRows(rows);
    return d;
}

}  // namespace

// Get_column_code maps a family and column to a code, and Get_code_column maps back to the column
// alone. Some columns keep their own number as the code (family 1 column 1, family 6 columns 10
// and 25); others get codes above 100.
TEST(Quantities, ColumnCodesBothWays) {
    const struct {
        int family, column, code;
    } cases[] = {
        {1, 2, 101},  {1, 11, 111}, {1, 12, 130}, {1, 1, 1},    {2, 7, 156}, {2, 2, 2},
        {3, 4, 175},  {4, 5, 196},  {5, 3, 131},  {5, 23, 151}, {6, 8, 198}, {6, 11, 201},
        {6, 24, 214}, {6, 10, 10},  {6, 25, 25},  {6, 4, 215},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get_column_code(c.family, c.column), c.code) << c.family << "/" << c.column;
        EXPECT_EQ(Get_code_column(c.code), c.column) << c.code;
    }
}

TEST(Quantities, ImpedanceFormulas) {
    // R = 3, X = -4 (stored minus form), f = 1/(2 pi): |Z| = 5.
    const float R = 3.0f, X = -4.0f, f = static_cast<float>(1.0 / (2.0 * M_PI));
    // M is R*R + X*X = 9 + 16, the square of |Z|.
    const double M = 25.0;
    // With f = 1/(2 pi), 2*pi*f is 1. For example, code 119 gives 1/(pi*-8*f) = -0.25, and code
    // 121 gives 1/|Z| = 0.2.
    const struct {
        int code;
        double expected;
    } cases[] = {
        {110, 4.0},
        {115, 5.0},
        {116, std::atan(4.0 / 3.0) * 57.29577951308232},
        {117, -std::atan(4.0 / 3.0) * 57.29577951308232},
        {118, 3.0},
        {119, 1.0 / (M_PI * -8.0 * static_cast<double>(f))},
        {120, 4.0},
        {121, 0.2},
        {122, std::atan(-4.0 / 3.0) * 57.29577951308232},
        {123, 3.0 / M},
        {124, -4.0 / M},
        {125, M / 3.0},
        {126, -4.0 / M},
        {127, -1.0 / (M_PI * 2.0 * (-4.0 / M) * static_cast<double>(f))},
        {128, -0.75},
        {129, 4.0 / 3.0},
        {157, 5.0},  // KELMOD set
        {190, 4.0 / 3.0},
        {218, 4.0},  // export set
        {233, 4.0 / 3.0},
    };
    for (const auto& c : cases) {
        float out = 0.0f;
        ASSERT_TRUE(Impedance_quantity(c.code, R, X, f, out)) << c.code;
        // The tolerance is relative: one part in a million of the expected value.
        EXPECT_NEAR(out, c.expected, std::fabs(c.expected) * 1e-6) << c.code;
    }
    float out = 0.0f;
    // For these codes Impedance_quantity returns false, since they are not derived from R, X and
    // f.
    for (int code : {111, 112, 130, 155, 156, 175, 191, 234, 100})
        EXPECT_FALSE(Impedance_quantity(code, R, X, f, out)) << code;
    // D * Q = -1: Q is not 1/D.
    float d = 0.0f, q = 0.0f;
    // D is -0.75 and Q is 4/3, so their product is -1 and not +1.
    Impedance_quantity(128, R, X, f, d);
    Impedance_quantity(129, R, X, f, q);
    EXPECT_NEAR(d * q, -1.0f, 1e-6f);
}

// Column 2 holds time and column 3 holds current. Code 112 gives |I|, and code 113 gives log10|I|
// with a zero read as 1e-15.
TEST(Quantities, DerivedValuesOfRows) {
    DataSet d = tableOf(FILE_VANTORCORR, 12, 4);
    const float t[] = {10, 20, 5, 15}, i[] = {-2e-3f, 0.0f, 1e-3f, 3e-3f};
    for (int r = 1; r <= 4; ++r) {
        d.table.setValue(r, 2, t[r - 1]);
        d.table.setValue(r, 3, i[r - 1]);
    }
    EXPECT_EQ(Get_quantity_values(d, 112), (std::vector<float>{2e-3f, 0.0f, 1e-3f, 3e-3f}));
    const std::vector<float> logs = Get_quantity_values(d, 113);
    EXPECT_FLOAT_EQ(logs[1], -15.0f);  // a zero current reads as 1e-15
    EXPECT_NEAR(logs[0], std::log10(2e-3), 1e-6);

    // Charge: trapezium rule, and a time that restarts adds t*I instead of a negative interval.
    const std::vector<float> q = Get_quantity_values(d, 114);
    // The first row adds t*I. Each later row adds the interval times the mean current, divided by
    // 3600. At row 3 the time falls from 20 to 5, so 5*1e-3 is added in place of the -15-second
    // interval.
    const double q0 = 10 * -2e-3 / 3600.0;
    const double q1 = q0 + 10 * ((-2e-3 + 0.0) / 2) / 3600.0;
    const double q2 = q1 + 5 * 1e-3 / 3600.0;
    const double q3 = q2 + 10 * ((1e-3 + 3e-3) / 2) / 3600.0;
    EXPECT_NEAR(q[0], q0, std::fabs(q0) * 1e-6);
    EXPECT_NEAR(q[1], q1, std::fabs(q1) * 1e-6);
    EXPECT_NEAR(q[2], q2, std::fabs(q2) * 1e-6);
    EXPECT_NEAR(q[3], q3, std::fabs(q3) * 1e-6);
}

TEST(Quantities, ElapsedTimeOfPolarisationCurves) {
    DataSet d;
    d.family = FILE_POL99;
    d.table.addColumn("Index", CellType::Integer);
    d.table.addColumn("Date and time", CellType::Text);
    d.table.appendRows(3);
    d.table.setText(1, 2, "12 5 2003 10 20 30");
    d.table.setText(2, 2, "13 5 2003 10 20 31");
    d.table.setText(3, 2, "11 5 2003 11 20 30");  // one day earlier, one hour later
    // Code 191 gives seconds since row 1 from the "day month year hour minute second" text. Row 3
    // is 86400 seconds earlier and 3600 seconds later: -82800.
    const std::vector<float> t = Get_quantity_values(d, 191);
    EXPECT_EQ(t, (std::vector<float>{0.0f, 86401.0f, -82800.0f}));
}

TEST(Quantities, AxisListsOfAVantorCorrFile) {
    ReadResult r = readDataFile(fixture("vantorcorr/two_cycles.txt"), FILE_VANTORCORR);
    ASSERT_TRUE(r.data);
    const std::vector<QuantityItem> x = Fill_X_list(*r.data);
    // The lists come from a real two-cycle file; the checks cover the count and the position of
    // selected entries, with cycle (130) as the last X entry.
    ASSERT_EQ(x.size(), 17u);
    EXPECT_EQ(x[0], (QuantityItem{101, "time[s]"}));
    EXPECT_EQ(x[2], (QuantityItem{112, "| I |"}));
    EXPECT_EQ(x[12], (QuantityItem{110, "ImZx[Ohm*cm2]"}));
    EXPECT_EQ(x[13], (QuantityItem{111, "-ImZx[Ohm*cm2]"}));
    EXPECT_EQ(x[14], (QuantityItem{123, "Gp [S/cm2]"}));
    EXPECT_EQ(x[16], (QuantityItem{130, "Cycle"}));
    const std::vector<QuantityItem> y = Fill_Y_list(*r.data);
    ASSERT_EQ(y.size(), 28u);
    EXPECT_EQ(y[12], (QuantityItem{115, "| Z | [Ohm*cm2]"}));
    EXPECT_EQ(y[13], (QuantityItem{116, "Zphase [\xB0]"}));
    EXPECT_EQ(y[26], (QuantityItem{129, "Q [ ]"}));
    EXPECT_EQ(y[27].code, 130);

    // The leading minus is stripped, and the pair is the plain label followed by the original
    // label.
    EXPECT_EQ(Split_minus_label("-ImZx [OhmCm2]"),
              std::make_pair(std::string("ImZx [OhmCm2]"), std::string("-ImZx [OhmCm2]")));
}

TEST(Quantities, DunmarListsOfferColumnTenUnderItsNumber) {
    // A single DUNMAR row with 25 columns is enough for the lists, which here depend only on the
    // family and the columns.
    DataSet d = tableOf(FILE_DUNMAR, 25, 1);
    const std::vector<QuantityItem> x = Fill_X_list(d);
    ASSERT_EQ(x.size(), 19u);
    EXPECT_EQ(x[0].code, 197);
    EXPECT_EQ(x[3].code, 10);
    EXPECT_EQ(x[18].code, 217);
    for (const QuantityItem& q : x) EXPECT_NE(q.code, 1);  // the index is offered by no axis
}

TEST(Quantities, CarryOverBetweenFamilies) {
    const struct {
        int code, family, expected;
    } cases[] = {
        {101, 4, 191}, {101, 2, 0},   {199, 5, 136}, {137, 1, 114}, {137, 6, 201},
        {114, 6, 202}, {107, 6, 214}, {107, 1, 107}, {214, 1, 106}, {134, 6, 0},
        {134, 5, 134}, {203, 6, 203}, {200, 1, 102}, {200, 2, 153}, {200, 6, 198},
        {155, 2, 155}, {155, 1, 130}, {160, 3, 179}, {146, 6, 212}, {5, 1, 0},
    };
    // Translate_code gives the matching code in the target family, or 0 when there is none. For
    // example, 134 stays 134 in family 5 but has no match in family 6.
    for (const auto& c : cases)
        EXPECT_EQ(Translate_code(c.code, c.family), c.expected) << c.code << " to " << c.family;

    // Is_code_valid_for_family takes the family first and the code second, the reverse of
    // Translate_code.
    EXPECT_TRUE(Is_code_valid_for_family(4, 101));
    EXPECT_FALSE(Is_code_valid_for_family(2, 101));
    EXPECT_FALSE(Is_code_valid_for_family(1, 134));
    EXPECT_FALSE(Is_code_valid_for_family(1, 200));
    EXPECT_TRUE(Is_code_valid_for_family(3, 160));
    EXPECT_FALSE(Is_code_valid_for_family(1, 12));
}
