// Series (cycles) of a data set, as the series selector lists them.
#pragma once

#include <string>
#include <vector>

#include "core/data/data_set.h"

namespace quellon {

struct SeriesEntry {
    std::string label;  // "ALL", "C: %d" or "R: %d  S: %d"
    int start = 0;      // 0-based index of the series' first row (0 for "ALL")
    bool operator==(const SeriesEntry&) const = default;
};

// Column that numbers the series of a family, 0 when it has none.
int seriesColumn(int family);

// "ALL" first, then one entry per run of rows with the same series number.
std::vector<SeriesEntry> seriesEntries(const DataSet& data);

}  // namespace quellon
