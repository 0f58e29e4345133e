// The impedance spectrum of a data set: which columns hold it, which series
// (cycles) it has, and the points of one series in the engine's form.
#pragma once

#include <optional>
#include <vector>

#include "core/data/data_set.h"

namespace quellon {

struct SpectrumColumns {
    int frequency = 0;
    int re = 0;
    int im = 0;      // the stored minus form: -Im Z
    int series = 0;  // 0: the family has one spectrum only
};

// Families 1 (VantorCorr), 2 (KELMOD) and 3 (IMP99) hold spectra.
std::optional<SpectrumColumns> spectrumColumns(int family);

// The cycle selector's entries: scanning the rows in order with a last value
// that starts at 0, every row of non-zero frequency whose series number
// differs from the last value adds that number (a number may come back).
// A family without series gives {1} when any row has a non-zero frequency.
// Empty when the data set has no spectrum.
std::vector<int> spectrumCycles(const DataSet& data);

struct Spectrum {
    std::vector<double> frequency;  // Hz, never 0
    std::vector<double> zre;
    std::vector<double> zim;  // sign of the element formulas: negative for a capacitive arc
    std::size_t size() const { return frequency.size(); }
};

// The points of series `cycle` with a non-zero frequency, in row order (for
// a family without series every such point), imaginary parts negated back
// from the stored minus form.
Spectrum cycleSpectrum(const DataSet& data, int cycle);

}  // namespace quellon
