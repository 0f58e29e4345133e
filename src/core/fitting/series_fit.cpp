/*
 * Builds the spectra of a series from a data set, fits one circuit model to them one after
 * another, and turns the results into a text table. seriesSpectra gives one entry per distinct
 * cycle and takes the elapsed time from the family's time column when there is one. fitSeries
 * works through that list, carrying the last accepted parameter set forward as the next start.
 * seriesFitTable formats the rows fitSeries returns. The shared state is the CircuitModel, whose
 * parameters fitSeries overwrites before each spectrum and leaves at the last accepted result.
 */
#include "core/fitting/series_fit.h"

#include <algorithm>
#include <cmath>

#include "core/common/number.h"
#include "core/data/family.h"

namespace quellon {

namespace {

// Reads a series number as an int from either column type. A value cell that is not finite, or
// whose magnitude reaches the largest float below 2^31, gives 0 so the cast cannot overflow. Other
// values are truncated toward zero, so 3.9 reads as 3.
int seriesAt(const DataTable& t, int row, int col) {
    if (t.type(col) != CellType::Value) return t.intAt(row, col);
    const float v = t.valueAt(row, col);
    if (!std::isfinite(v) || std::fabs(v) >= 2147483520.0f) return 0;
    return static_cast<int>(v);
}

}  // namespace

int seriesTimeColumn(int family) { return family == FILE_VANTORCORR ? 2 : 0; }

std::vector<SeriesSpectrum> seriesSpectra(const DataSet& data) {
    std::vector<SeriesSpectrum> out;
    std::vector<int> cycles = spectrumCycles(data);
    const auto cols = spectrumColumns(data.family);
    const int timeCol = seriesTimeColumn(data.family);
    const DataTable& t = data.table;
    for (int cycle : cycles) {
        // A cycle number that comes back later is skipped, so only its first place in the order is
        // kept.
        if (std::any_of(out.begin(), out.end(),
                        [&](const SeriesSpectrum& s) { return s.cycle == cycle; }))
            continue;
        SeriesSpectrum s;
        s.cycle = cycle;
        s.source = data.path;
        s.spectrum = cycleSpectrum(data, cycle);
        // The time is looked up only when the family has a time column, the table is wide enough
        // for it and for the series column, and that column holds values.
        if (timeCol > 0 && cols && t.columnCount() >= std::max(timeCol, cols->series) &&
            t.type(timeCol) == CellType::Value) {
            for (int r = 1; r <= t.rowCount(); ++r) {
                // Rows with frequency 0 are skipped. When the series column is 0 there is no
                // series filter, so the first row with a non-zero frequency is used.
                if (t.valueAt(r, cols->frequency) == 0.0f) continue;
                if (cols->series != 0 && seriesAt(t, r, cols->series) != cycle) continue;
                const double v = t.valueAt(r, timeCol);
                if (std::isfinite(v)) {
                    s.hasTime = true;
                    s.elapsed = v;
                }
                // The search stops at the first matching row even when its time is not finite;
                // hasTime then stays false.
                break;
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<SeriesFitRow> fitSeries(CircuitModel& model, int startRule,
                                    std::span<const SeriesSpectrum> spectra, int maxIterations,
                                    LogSink* log, ProgressSink* progress) {
    std::vector<SeriesFitRow> rows;
    rows.reserve(spectra.size());
    std::vector<double> start = model.parameterValues();
    bool haveStart = false;  // a converged result to go on from
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const SeriesSpectrum& s = spectra[i];
        // Each fit starts from the last accepted values, or from the model's values on entry, so a
        // failed fit never seeds the next one.
        model.setParameters(start);
        FitEngine engine(model);
        engine.prepare(s.spectrum.frequency, s.spectrum.zre, s.spectrum.zim);
        FitRequest request;
        request.maxIterations = maxIterations;
        request.cycle = s.cycle;
        // -1 keeps the values just set instead of applying the starting-value rule. The rule is
        // used only until one fit has been accepted.
        request.startRule = haveStart ? -1 : startRule;
        const FitStatus status = engine.fit(request, log).status;
        SeriesFitRow row;
        row.cycle = s.cycle;
        row.source = s.source;
        row.hasTime = s.hasTime;
        row.elapsed = s.elapsed;
        row.status = status;
        row.iterations = engine.iterations();
        row.points = engine.pointCount();
        row.sumOfSquares = engine.sumOfSquares();
        row.values = model.parameterValues();
        row.errors.assign(engine.errors().begin(), engine.errors().end());
        bool finite = std::isfinite(row.sumOfSquares);
        // A result counts as usable only if the sum of squares is finite and every parameter is
        // finite and strictly positive.
        for (double v : row.values) finite = finite && std::isfinite(v) && v > 0.0;
        for (double& e : row.errors)
            if (!std::isfinite(e)) e = 0.0;
        if (status == FitStatus::kConverged && finite) {
            start = row.values;
            haveStart = true;
        } else if (status == FitStatus::kConverged) {
            row.status = FitStatus::kNotConvergent;
        }
        if (log) log->line(fitStatusLine(row.status));
        rows.push_back(std::move(row));
        // Percent done after each spectrum; with 4 spectra this gives 25, 50, 75 and 100.
        if (progress)
            progress->progress(100.0 * static_cast<double>(i + 1) /
                               static_cast<double>(spectra.size()));
    }
    // Leaves the model at the last accepted result, or at its values on entry when none was
    // accepted or the list was empty.
    model.setParameters(start);
    return rows;
}

std::string seriesFitTable(const CircuitModel& model, std::span<const SeriesFitRow> rows) {
    // The time column is written only when there are rows and every one of them has a time.
    const bool time = !rows.empty() && std::all_of(rows.begin(), rows.end(),
                                                   [](const SeriesFitRow& r) { return r.hasTime; });
    std::string out = "Cycle";
    if (time) out += "\tTime[s]";
    for (const ModelParameter& p : model.parameters()) {
        std::string unit = p.unit;
        while (!unit.empty() && unit.back() == ' ') unit.pop_back();
        const std::string name = unit.empty() ? p.name : p.name + "[" + unit + "]";
        out += "\t" + name + "\td" + name;
    }
    out += "\tStatus\r\n";
    for (const SeriesFitRow& r : rows) {
        out += formatC("%d", r.cycle);
        if (time) out += formatC("\t%.6g", r.elapsed);
        for (std::size_t k = 0; k < r.values.size(); ++k)
            out += formatC("\t%.6e\t%.6e", r.values[k], k < r.errors.size() ? r.errors[k] : 0.0);
        out += r.converged() ? "\tconverged\r\n" : "\tnot converged\r\n";
    }
    return out;
}

}  // namespace quellon
