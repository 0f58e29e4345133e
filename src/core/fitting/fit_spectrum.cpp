/*
 * Reads the impedance spectrum out of a data set's table. spectrumColumns maps the file family to
 * the columns of frequency, real part, stored minus imaginary part and series number.
 * spectrumCycles and cycleSpectrum both return nothing for a table with too few columns, walk the
 * rows from 1 to rowCount in order and skip rows of zero frequency.
 */
#include "core/fitting/fit_spectrum.h"

#include <algorithm>
#include <cmath>

#include "core/data/family.h"

namespace quellon {

namespace {

// A table needs at least as many columns as the largest index asked for; a series index of 0 never
// raises that need.
bool fits(const DataTable& t, const SpectrumColumns& c) {
    const int need = std::max({c.frequency, c.re, c.im, c.series});
    return t.columnCount() >= need;
}

// A series number from any cell type; values that are no integer give 0.
int seriesAt(const DataTable& t, int row, int col) {
    if (t.type(col) != CellType::Value) return t.intAt(row, col);
    const float v = t.valueAt(row, col);
    // 2147483520 is the largest float below 2^31, so any value that passes this test fits an int;
    // the cast then truncates toward zero, so 3.7 gives 3.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483520.0f) return 0;
    return static_cast<int>(v);
}

}  // namespace

std::optional<SpectrumColumns> spectrumColumns(int family) {
    switch (family) {
        case FILE_VANTORCORR:
            return SpectrumColumns{9, 10, 11, 12};
        case FILE_KELMOD:
            return SpectrumColumns{3, 6, 7, 8};
        case FILE_IMP99:
            return SpectrumColumns{2, 3, 4, 0};
        default:
            return std::nullopt;
    }
}

std::vector<int> spectrumCycles(const DataSet& data) {
    std::vector<int> out;
    const auto cols = spectrumColumns(data.family);
    const DataTable& t = data.table;
    if (!cols || !fits(t, *cols)) return out;
    int last = 0;
    for (int r = 1; r <= t.rowCount(); ++r) {
        if (t.valueAt(r, cols->frequency) == 0.0f) continue;
        // Without a series column, the first row of non-zero frequency settles the answer.
        if (cols->series == 0) return {1};
        const int number = seriesAt(t, r, cols->series);
        // Only changes are recorded: series 1,1,2,2,1 give {1,2,1}, and a leading series 0 adds
        // nothing because last starts at 0.
        if (number != last) {
            out.push_back(number);
            last = number;
        }
    }
    return out;
}

Spectrum cycleSpectrum(const DataSet& data, int cycle) {
    Spectrum s;
    const auto cols = spectrumColumns(data.family);
    const DataTable& t = data.table;
    if (!cols || !fits(t, *cols)) return s;
    for (int r = 1; r <= t.rowCount(); ++r) {
        const float f = t.valueAt(r, cols->frequency);
        if (f == 0.0f) continue;
        if (cols->series != 0 && seriesAt(t, r, cols->series) != cycle) continue;
        s.frequency.push_back(f);
        s.zre.push_back(t.valueAt(r, cols->re));
        s.zim.push_back(-static_cast<double>(t.valueAt(r, cols->im)));
    }
    return s;
}

}  // namespace quellon
