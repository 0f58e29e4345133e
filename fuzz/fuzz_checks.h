// Checks shared by the fuzz targets that write files and read them back.
#pragma once

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data/data_set.h"

namespace quellon::fuzz {

// Stops the fuzzer with the broken property.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Cell-for-cell equality (NaN equal to NaN).
inline bool sameTable(const DataTable& a, const DataTable& b) {
    if (a.columnCount() != b.columnCount() || a.rowCount() != b.rowCount()) return false;
    for (int c = 1; c <= a.columnCount(); ++c) {
        if (a.label(c) != b.label(c) || a.type(c) != b.type(c)) return false;
        for (int r = 1; r <= a.rowCount(); ++r) {
            if (a.type(c) == CellType::Text && a.textAt(r, c) != b.textAt(r, c)) return false;
            if (a.type(c) == CellType::Integer && a.intAt(r, c) != b.intAt(r, c)) return false;
            if (a.type(c) == CellType::Value) {
                const float x = a.valueAt(r, c), y = b.valueAt(r, c);
                if (!(x == y || (std::isnan(x) && std::isnan(y)))) return false;
            }
        }
    }
    return true;
}

// Head data equal to the bit.
inline bool sameHead(const HeadData& a, const HeadData& b) {
    auto same = [](float x, float y) {
        return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
    };
    return a.dateTime == b.dateTime && a.name == b.name && a.idSign == b.idSign &&
           a.material == b.material && a.environment == b.environment &&
           a.referenceElectrode == b.referenceElectrode && a.notes == b.notes && same(a.pH, b.pH) &&
           same(a.exposedArea, b.exposedArea) && same(a.temperature, b.temperature);
}

// A folder of this fuzzing process for the files a target writes.
inline const std::string& workDir() {
    static const std::string dir = [] {
        const std::string d = "/tmp/quellon_fuzz_" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace quellon::fuzz
