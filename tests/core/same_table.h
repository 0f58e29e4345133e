// Cell-by-cell comparison of two tables for round-trip tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "core/data/data_table.h"

namespace quellon::test {

// Same layout and the very same cells. Values must come back as the same
// float (NaN matches NaN): a saved file is read with the rules it was written for.
inline void expectSameTable(const DataTable& a, const DataTable& b) {
    ASSERT_EQ(a.columnCount(), b.columnCount());
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (int c = 1; c <= a.columnCount(); ++c) {
        EXPECT_EQ(a.label(c), b.label(c)) << "column " << c;
        ASSERT_EQ(a.type(c), b.type(c)) << "column " << c;
        EXPECT_EQ(a.column(c).width, b.column(c).width) << "column " << c;
        for (int r = 1; r <= a.rowCount(); ++r) {
            switch (a.type(c)) {
                case CellType::Text:
                    EXPECT_EQ(a.textAt(r, c), b.textAt(r, c)) << "row " << r << " column " << c;
                    break;
                case CellType::Integer:
                    EXPECT_EQ(a.intAt(r, c), b.intAt(r, c)) << "row " << r << " column " << c;
                    break;
                case CellType::Value: {
                    const float x = a.valueAt(r, c), y = b.valueAt(r, c);
                    EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y)))
                        << "row " << r << " column " << c << ": " << x << " vs " << y;
                    break;
                }
            }
        }
    }
}

}  // namespace quellon::test
