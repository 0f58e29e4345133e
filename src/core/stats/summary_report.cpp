/*
 * Reads mean value reports back and gathers them into a summary. readMeanValueReport reads a
 * bounded regular file, and parseMeanValueReport scans its text. The parser skips to "Number of
 * points :", then takes the X name from "X = " lines, the four statistics by that name, and X from
 * every line shaped like a table row. SummaryReport keeps each report in a slot, numbering columns
 * 1..count_ without gaps across adds and removals. It writes the summary text and describes the
 * spread of the reports' means. The free functions shape bar legends, value labels and the Y
 * range.
 */
#include "core/stats/summary_report.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/common/version.h"
#include "core/quantities/graph_state.h"
#include "core/stats/mean_value_report.h"

namespace quellon {

namespace {

constexpr std::size_t kMaxXName = 55;
constexpr std::size_t kMaxLegend = 49;

// These are the six characters isspace treats as blank in the C locale, tested without depending
// on the current locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// sscanf's "%d :%f :%f :%f :%f :%f" on a line; the fifth field (X) when all
// six were read.
std::optional<float> dataRowX(std::string_view line) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && isBlank(line[i])) ++i;
    };
    skipBlanks();
    // The index is an optional sign and digits, as %d reads it. A line whose first field is not an
    // integer, such as a header or text line, is never a row.
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return std::nullopt;
    float x = 0.0f;
    // Fields 2 to 6 are A, B, C, X and Y, each after a ':' that may follow blanks. For a report
    // row (index, A, B, C, X, Y), the fifth field is X. Any missing or unparsed field rejects the
    // whole line, while text after the sixth is ignored.
    for (int field = 2; field <= 6; ++field) {
        skipBlanks();
        if (i >= line.size() || line[i] != ':') return std::nullopt;
        ++i;
        std::size_t used = 0;
        const double v = parseDoublePrefix(line.substr(i), used);
        if (used == 0) return std::nullopt;
        i += used;
        if (field == 5) x = static_cast<float>(v);
    }
    return x;
}

bool startsNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && findNoCase(line.substr(0, prefix.size()), prefix) == 0;
}

// N from a line "X = N = expression" ("X" when there is no second "=").
std::string xNameOf(std::string_view line) {
    // The search starts at index 4, past "X = ", and one blank before the second '=' is dropped.
    // "X = U [V] = A+B" gives "U [V]", while "X = A+B" gives "X". The name is cut to 55
    // characters.
    const std::size_t eq = line.find('=', 4);
    if (eq == std::string_view::npos) return "X";
    std::size_t end = eq;
    if (end > 4 && line[end - 1] == ' ') --end;
    std::string name(cutTo(line.substr(4, end - 4), kMaxXName));
    return name.empty() ? std::string("X") : name;
}

// The regular file's bytes, at most kMaxReportBytes + 1 of them.
std::optional<std::string> readBounded(const std::string& path) {
    std::error_code ec;
    // Only regular files are read, so a directory or a missing path gives nothing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[1 << 16];
    bool failed = false;
    // Reading stops once more than kMaxReportBytes bytes are held. This lets the caller tell an
    // oversized file from one that fits, without reading the whole file.
    while (data.size() <= kMaxReportBytes) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        data.append(buf, n);
        // A short read ends the loop, and ferror tells a read error from plain end of file.
        if (n < sizeof buf) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

Message noData(const std::string& path) {
    return Message{"Error.", "No data in file " + path + "."};
}

}  // namespace

ReportRead parseMeanValueReport(std::string_view bytes, const std::string& path) {
    ReportRead out;
    MeanValueReportData d;
    LineCursor cursor(bytes);
    std::string_view line;
    bool counted = false;
    // Lines before "Number of points :" are never searched for statistics or rows. A report
    // without that line yields no values. declaredCount reads the integer after the first ':' of
    // that line.
    while (!counted && cursor.next(line)) {
        const std::size_t at = findNoCase(line, "Number of points :");
        if (at == std::string_view::npos) continue;
        counted = true;
        d.declaredCount = parseIntPrefix(line.substr(line.find(':') + 1));
    }
    bool got[4] = {false, false, false, false};
    double* const targets[4] = {&d.mean, &d.stdDev, &d.min, &d.max};
    static constexpr std::string_view kStatistics[4] = {"mean ", "Std dev. ", "min ", "max "};
    while (counted && cursor.next(line)) {
        // Each "X = " line replaces d.xName. The statistics are searched under the latest name, so
        // the name line must come before them, as the report writes it.
        if (startsNoCase(line, "X = ")) {
            d.xName = xNameOf(line);
            continue;
        }
        bool statistic = false;
        for (int s = 0; s < 4; ++s) {
            const std::string needle = std::string(kStatistics[s]) + d.xName + " :";
            const std::size_t at = findNoCase(line, needle);
            if (at == std::string_view::npos) continue;
            statistic = true;
            // Each statistic keeps the first value that parses as finite; a later match cannot
            // replace it. Any line matching a statistic needle is never taken as a row, even when
            // its value fails to parse.
            if (got[s]) break;
            std::size_t used = 0;
            const double v = parseDoublePrefix(line.substr(at + needle.size()), used);
            if (used > 0 && std::isfinite(v)) {
                *targets[s] = v;
                got[s] = true;
            }
            break;
        }
        if (statistic) continue;
        if (const std::optional<float> x = dataRowX(line); x && std::isfinite(*x))
            d.values.push_back(*x);
    }
    // A report with no row gives only the "No data" message, whatever statistics it holds.
    if (d.values.empty()) {
        out.message = noData(path);
        return out;
    }
    out.data = std::move(d);
    return out;
}

ReportRead readMeanValueReport(const std::string& path) {
    const std::optional<std::string> bytes = readBounded(path);
    // Oversize is checked before parsing. A missing or unreadable file becomes empty text and so
    // ends with the "No data" message.
    if (bytes && bytes->size() > kMaxReportBytes)
        return ReportRead{
            std::nullopt,
            Message{"Error.", "File " + path + " is too large for a mean value report."}};
    return parseMeanValueReport(bytes ? std::string_view(*bytes) : std::string_view(), path);
}

// ---------------------------------------------------------------- summary

SummaryReport::Added SummaryReport::add(const std::string& path, MeanValueReportData data) {
    Added out;
    if (full()) {
        out.message = Message{"Error.", "Too many open files"};
        return out;
    }
    int slot = 0;
    while (slots_[static_cast<std::size_t>(slot)].column != 0) ++slot;
    SummaryEntry& e = slots_[static_cast<std::size_t>(slot)];
    e = SummaryEntry{};
    // The new entry takes column count_ + 1, which keeps the columns 1..count_ without gaps.
    e.column = count_ + 1;
    e.count = static_cast<int>(data.values.size());
    e.xName = std::move(data.xName);
    e.xMean = data.mean;
    e.xStdDev = data.stdDev;
    e.xMin = data.min;
    e.xMax = data.max;
    e.legend = std::string(cutTo(fileNameOf(path), kMaxLegend));
    e.path = path;
    e.values = std::move(data.values);
    ++count_;
    out.slot = slot;
    return out;
}

SummaryReport::Added SummaryReport::load(const std::string& path) {
    if (full()) return Added{-1, Message{"Error.", "Too many open files"}};
    ReportRead read = readMeanValueReport(path);
    if (!read.data) return Added{-1, read.message};
    return add(path, std::move(*read.data));
}

int SummaryReport::slotOfColumn(int column) const {
    if (column < 1) return -1;
    for (int i = 0; i < kSummarySlots; ++i)
        if (slots_[static_cast<std::size_t>(i)].column == column) return i;
    return -1;
}

bool SummaryReport::removeColumn(int column) {
    const int slot = slotOfColumn(column);
    if (slot < 0) return false;
    slots_[static_cast<std::size_t>(slot)] = SummaryEntry{};
    --count_;
    // Columns above the removed one move down by one: removing 2 from 1, 2, 3 turns 3 into 2. Free
    // slots hold 0 and are never shifted.
    for (SummaryEntry& e : slots_)
        if (e.column > column) --e.column;
    return true;
}

Statistics SummaryReport::overall() const {
    std::vector<double> means;
    for (const SummaryEntry& e : slots_)
        if (e.column != 0) means.push_back(e.xMean);
    // Describes the files' means with n in the denominator, counting each file once whatever its
    // number of values.
    return describe(means, false);
}

int SummaryReport::rowCount() const {
    int rows = 0;
    for (const SummaryEntry& e : slots_)
        if (e.column != 0) rows = std::max(rows, e.count);
    return rows;
}

std::vector<std::string> SummaryReport::reportLines() const {
    std::vector<std::string> out;
    out.push_back("Quellon v" + std::string(kVersionText) +
                  " - Mathematical analysis report - Summary");
    out.emplace_back();
    out.push_back(formatC("Number of results : %d", count_));
    out.emplace_back();
    // Entries are written in slot order. After a removal and an add, a new column can sit in an
    // earlier slot, so plots may appear out of numeric order.
    for (const SummaryEntry& e : slots_) {
        if (e.column == 0) continue;
        out.push_back(std::string(40, '-'));
        out.push_back(formatC("Name : \"Plot %d\"", e.column));
        out.push_back("Data path : \"" + e.path + "\"");
        out.push_back("Legend : \"" + e.legend + "\"");
        out.emplace_back();
        out.push_back(formatC("Number of X data : %d", e.count));
        for (double v : e.values) out.push_back(formatC("%.05E", v));
        out.emplace_back();
        out.push_back("X name : \"" + e.xName + "\"");
        out.push_back(formatC("Xmean : %.05E", e.xMean));
        out.push_back(formatC("Sx : %.05E", e.xStdDev));
        out.push_back(formatC("Xmin : %.05E", e.xMin));
        out.push_back(formatC("Xmax : %.05E", e.xMax));
        out.emplace_back();
    }
    const Statistics all = overall();
    out.emplace_back();
    out.push_back(std::string(40, '*'));
    out.push_back("Calculations for all plots");
    out.emplace_back();
    out.push_back(formatC("Xmean : %.05E", all.mean));
    out.push_back(formatC("Sx : %.05E", all.stdDev));
    out.push_back(formatC("Xmin : %.05E", all.min));
    out.push_back(formatC("Xmax : %.05E", all.max));
    out.emplace_back();
    return out;
}

// Proposes a path from the first used slot's file, cut at its last dot. With no entries, the
// fallback is returned.
std::string SummaryReport::proposedPath(std::string_view suffix, std::string_view fallback) const {
    for (const SummaryEntry& e : slots_)
        if (e.column != 0) return proposedReportPath(e.path, suffix, true);
    return std::string(fallback);
}

std::string barLegend(const SummaryEntry& entry) {
    // The legend is prefixed with the plot number, as in "3. run", and cut to 30 characters.
    return std::string(cutTo(formatC("%d. ", entry.column) + entry.legend, 30));
}

std::string legendFromEdited(std::string_view edited) {
    std::size_t i = 0;
    while (i < edited.size() && i < 2 && edited[i] >= '0' && edited[i] <= '9') ++i;
    if (i > 0 && edited.substr(i, 2) == ". ") {
        const int n = parseIntPrefix(edited.substr(0, i));
        if (n >= 1 && n <= kSummarySlots) edited.remove_prefix(i + 2);
    }
    return std::string(cutTo(edited, kMaxLegend));
}

// Uses three decimals, so 1.23456 gives "1.235".
std::string barValueText(double mean) { return formatC("%.03f", mean); }

std::pair<double, double> summaryYRange(double lo, double hi) {
    // Rounded in single precision; shown as the short decimals they stand for.
    const AxisRange r = rescaledRange(lo, hi);
    std::pair<double, double> out{shortestDouble(static_cast<float>(r.lo)),
                                  shortestDouble(static_cast<float>(r.hi))};
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) {
        // Beyond single precision: widened, not rounded.
        const double a = std::min(lo, hi), b = std::max(lo, hi), span = b / 2.0 - a / 2.0;
        out = {std::max(-DBL_MAX, a - 0.2 * span), std::min(DBL_MAX, b + 0.2 * span)};
    }
    if (!(out.first < out.second)) {  // one value: a margin around it
        // The margin is a tenth of the value but at least 1: 50 gives 45 to 55, and 0 gives -1 to
        // 1.
        const double margin = std::max(1.0, 0.1 * std::fabs(out.first));
        out = {out.first - margin, out.second + margin};
    }
    return out;
}

}  // namespace quellon
