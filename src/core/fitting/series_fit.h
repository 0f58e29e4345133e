// Fitting one circuit model to every spectrum of a series: the cycles of a
// data set, or the spectra of several files, in order. The first fit starts
// from the model's starting-value rule (or its stored values); every later
// one from the last converged result, so a slowly changing system is
// followed from spectrum to spectrum. A fit that did not converge is kept in
// the table, marked, and does not become the next start.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/fitting/circuit.h"
#include "core/fitting/fit_engine.h"
#include "core/fitting/fit_spectrum.h"

namespace quellon {

struct SeriesSpectrum {
    int cycle = 0;
    std::string source;  // the file the spectrum comes from
    bool hasTime = false;
    double elapsed = 0.0;  // s, the time column at the series' first point
    Spectrum spectrum;
};

// The column of a family that holds the elapsed time in seconds, 0 when none.
int seriesTimeColumn(int family);

// One entry per cycle of the data set's spectrum, in the cycle selector's
// order (a cycle number that comes back is listed once, at its first place).
std::vector<SeriesSpectrum> seriesSpectra(const DataSet& data);

struct SeriesFitRow {
    int cycle = 0;
    std::string source;
    bool hasTime = false;
    double elapsed = 0.0;
    FitStatus status = FitStatus::kNotConvergent;
    int iterations = 0;
    int points = 0;
    double sumOfSquares = 0.0;
    std::vector<double> values;
    std::vector<double> errors;
    bool converged() const { return status == FitStatus::kConverged; }
};

// Fits `model` to every spectrum in turn. `startRule` is the rule of the
// model's list position (-1: its stored values, which must be positive).
// The model holds the last converged result afterwards. Progress goes to
// `progress` (per spectrum) and fit lines to `log` when given.
std::vector<SeriesFitRow> fitSeries(CircuitModel& model, int startRule,
                                    std::span<const SeriesSpectrum> spectra,
                                    int maxIterations = 1000, LogSink* log = nullptr,
                                    ProgressSink* progress = nullptr);

// The table as text: one header line ("Cycle", "Time[s]" when every row has a
// time, each parameter with its unit and its error, "Status"), then one
// tab-separated line per row; CR LF line ends; Windows-1252 names.
std::string seriesFitTable(const CircuitModel& model, std::span<const SeriesFitRow> rows);

}  // namespace quellon
