// The cells of one point (row) as the point dialog edits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/data_table.h"

namespace quellon {

// One field of the point dialog: the cell of one column in the kind the
// column holds (floating-point cells widened to double).
struct PointField {
    CellType type = CellType::Value;
    std::int32_t integer = 0;
    double value = 0.0;
    std::string text;
    bool operator==(const PointField&) const = default;
};
using PointValues = std::vector<PointField>;

}  // namespace quellon
