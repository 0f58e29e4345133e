/*
 * Writes chosen quantities of a data set as text columns, one line per row, and prepares what the
 * export dialog shows. A code below kFirstExportImpedanceCode names a table column directly. A
 * code in the impedance range is computed row by row from the frequency, real and imaginary
 * columns of the three impedance families. listColumns resolves a macro into labelled ListedColumn
 * entries with the ZView negation flag, and the header helpers replace or drop the header's last
 * line. writeColumnExport then writes the header and rows through AtomicFileWriter, filtering rows
 * by cycle when the family has a cycle column.
 */
#include "core/export/column_export.h"

#include <algorithm>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"

namespace quellon {

namespace {

const Message kExportError{"Error", "An error occurred while exporting data."};
const Message kExported{"", "The data has been successfully exported."};

// This is the 1-based position, among the columns actually listed, of the column negated for
// ZView.
constexpr int kZViewNegatedPosition = 6;

// Frequency, real and imaginary columns of the impedance families.
struct ImpedanceSource {
    int f = 0, R = 0, X = 0;
};
// Returns nullopt for other families or when the table lacks any of the three columns, which also
// hides the impedance codes in exportQuantities and exportQuantityName.
std::optional<ImpedanceSource> impedanceSource(const DataSet& data) {
    ImpedanceSource s;
    switch (data.family) {
        case FILE_VANTORCORR:
            s = {9, 10, 11};
            break;
        case FILE_KELMOD:
            s = {3, 6, 7};
            break;
        case FILE_IMP99:
            s = {2, 3, 4};
            break;
        default:
            return std::nullopt;
    }
    if (std::max({s.f, s.R, s.X}) > data.table.columnCount()) return std::nullopt;
    return s;
}

bool isImpedanceCode(int code) {
    return code >= kFirstExportImpedanceCode && code <= kLastExportImpedanceCode;
}

bool isTableColumn(const DataSet& data, int code) {
    // Codes at or above the impedance range are never table columns, whatever the table's width.
    return code >= 1 && code < kFirstExportImpedanceCode && code <= data.table.columnCount();
}

// Splits on '\n' and drops one trailing '\r' per line. Text ending in a newline yields a final
// empty line, and empty text yields one empty line.
void splitLines(std::string_view text, std::vector<std::string_view>& out) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', from);
        std::string_view line = text.substr(from, nl == std::string_view::npos ? nl : nl - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) return;
        from = nl + 1;
    }
}

// One column of the writer, resolved once.
struct Source {
    // The pointers address the table's column storage and are used only while the table is
    // unchanged during the write. Impedance sources read the f, R and X vectors instead. A None
    // source writes nothing but still gets its separator.
    enum Kind { None, Integer, Value, Text, Impedance } kind = None;
    const std::int32_t* ints = nullptr;
    const float* values = nullptr;
    const std::string* texts = nullptr;
    int code = 0;
    int cycle = 0;
    bool negate = false;
};

}  // namespace

std::vector<QuantityItem> exportQuantities(const DataSet& data) {
    std::vector<QuantityItem> out;
    for (int c = 1; c <= data.table.columnCount(); ++c) out.push_back({c, data.table.label(c)});
    if (impedanceSource(data))
        for (int code = kFirstExportImpedanceCode; code <= kLastExportImpedanceCode; ++code)
            out.push_back({code, Export_quantity_name(code)});
    return out;
}

// This is the same mapping as seriesColumn without Dunmar, and it gives 0 when the table is
// narrower than the column.
int exportCycleColumn(const DataSet& data) {
    int column = 0;
    switch (data.family) {
        case FILE_VANTORCORR:
            column = 12;
            break;
        case FILE_KELMOD:
            column = 8;
            break;
        case FILE_POL99:
            column = 5;
            break;
        case FILE_VANTOR0961:
            column = 4;
            break;
        default:
            return 0;
    }
    return column <= data.table.columnCount() ? column : 0;
}

std::vector<int> exportCycles(const DataSet& data) {
    std::vector<int> out;
    const int column = exportCycleColumn(data);
    if (column == 0) return out;
    // Cycle 0 is never added, so rows numbered 0 are skipped. Non-adjacent repeats are caught by
    // find, so 1, 1, 2, 1, 0 gives [1, 2] in order of first appearance.
    int last = 0;  // rows of one cycle come together: skip the search for them
    for (int r = 1; r <= data.table.rowCount(); ++r) {
        const int c = data.table.intAt(r, column);
        if (c == last) continue;
        last = c;
        if (c != 0 && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

bool isZViewHeader(std::string_view header) { return containsNoCase(header, "ZView"); }

// For example, "run.dat" becomes "run.datz".
std::string zviewTarget(std::string_view dataPath) { return std::string(dataPath) + "z"; }

std::optional<std::string> exportQuantityName(const DataSet& data, int code) {
    if (isTableColumn(data, code)) return data.table.label(code);
    if (isImpedanceCode(code) && impedanceSource(data)) return Export_quantity_name(code);
    return std::nullopt;
}

std::string columnEntryLabel(std::string_view name, int cycle) {
    std::string out(name);
    if (cycle >= 1) out += formatC(" (cycle: %d)", cycle);
    return out;
}

ListedColumns listColumns(const DataSet& data, const ExportMacro& macro, bool zview) {
    ListedColumns out;
    std::vector<int> unknown;
    for (const ExportColumn& c : macro.columns) {
        std::optional<std::string> name = exportQuantityName(data, c.code);
        if (!name) {
            unknown.push_back(c.code);
            continue;
        }
        ListedColumn listed;
        listed.column = c;
        // The position counts only columns already listed, so skipped unknown codes do not shift
        // it. Only floating-point table columns qualify.
        listed.negated = zview &&
                         static_cast<int>(out.columns.size()) + 1 == kZViewNegatedPosition &&
                         isTableColumn(data, c.code) && data.table.type(c.code) == CellType::Value;
        // A negated column's label loses one leading '-'.
        if (listed.negated && !name->empty() && name->front() == '-') name->erase(0, 1);
        listed.label = columnEntryLabel(*name, c.cycle);
        out.columns.push_back(std::move(listed));
    }
    // The unknown codes are listed in macro order, and the wording switches between singular and
    // plural.
    if (!unknown.empty()) {
        std::string codes;
        for (std::size_t i = 0; i < unknown.size(); ++i)
            codes += (i ? ", " : "") + std::to_string(unknown[i]);
        out.warning =
            Message{"Warning", "The list \"" + macro.name + "\" names " +
                                   (unknown.size() == 1 ? "the code " : "the codes ") + codes +
                                   ", which this data set does not have. " +
                                   (unknown.size() == 1 ? "That column is" : "Those columns are") +
                                   " left out."};
    }
    return out;
}

std::string generatedHeaderLine(const std::vector<ListedColumn>& columns,
                                std::string_view separator, const DateTime& now,
                                std::string_view dataPath) {
    std::string line;
    // With no columns the line is empty, so no timestamp is written either.
    if (columns.empty()) return line;
    for (const ListedColumn& c : columns) {
        line += c.label;
        line += separator;
    }
    // Every label is followed by the separator, so the timestamp comes after the last one. Day and
    // month print unpadded (3, 7) while time prints padded (09:05:00).
    line += formatC(" %d-%d-%d %02d:%02d:%02d  ", now.year, now.month, now.day, now.hour,
                    now.minute, now.second);
    line += dataPath;
    return line;
}

std::string withGeneratedLine(std::string_view header, std::string_view line) {
    // Keeps everything through the last newline and appends the line: "a\nb" with "L" gives
    // "a\nL". A header without a newline is replaced whole.
    const std::size_t nl = header.rfind('\n');
    if (nl == std::string_view::npos) return std::string(line);
    std::string out(header.substr(0, nl + 1));
    out += line;
    return out;
}

std::string withoutLastLine(std::string_view header) {
    const std::size_t nl = header.rfind('\n');
    // Drops the last line and the newline before it: "a\nb" gives "a", and a single-line header
    // gives an empty string.
    return nl == std::string_view::npos ? std::string() : std::string(header.substr(0, nl));
}

ExportOutcome writeColumnExport(const DataSet& data, const ExportJob& job) {
    ExportOutcome out;
    // The error message is preset so that every early return reports failure.
    out.message = kExportError;
    if (job.target.empty()) return out;
    AtomicFileWriter writer(job.target);
    if (!writer.isOpen()) return out;

    std::vector<std::string_view> header;
    splitLines(job.header, header);
    // Every header line goes out before any row.
    for (std::string_view line : header) writer.writeLine(line);

    const DataTable& t = data.table;
    const int n = t.rowCount();
    std::vector<float> f, R, X;
    std::vector<Source> sources;
    for (const ListedColumn& listed : job.columns) {
        Source s;
        s.code = listed.column.code;
        s.cycle = listed.column.cycle;
        s.negate = listed.negated;
        if (isTableColumn(data, s.code)) {
            const Column& col = t.column(s.code);
            switch (col.type) {
                case CellType::Integer:
                    s.kind = Source::Integer, s.ints = col.ints.data();
                    break;
                case CellType::Value:
                    s.kind = Source::Value, s.values = col.values.data();
                    break;
                case CellType::Text:
                    s.kind = Source::Text, s.texts = col.texts.data();
                    break;
            }
        } else if (const auto src = impedanceSource(data); src && isImpedanceCode(s.code)) {
            s.kind = Source::Impedance;
            // The three source columns are converted once and shared by all impedance codes. An
            // empty table converts nothing, and with n 0 no row loop runs.
            if (f.empty() && n > 0) {
                f = t.columnAsFloats(src->f);
                R = t.columnAsFloats(src->R);
                X = t.columnAsFloats(src->X);
            }
        }
        sources.push_back(s);
    }

    // The cycle of each row is collected only when the family has a cycle column; without one no
    // row is filtered.
    std::vector<std::int32_t> cycles;
    if (const int column = exportCycleColumn(data)) {
        cycles.resize(static_cast<std::size_t>(n));
        for (int r = 1; r <= n; ++r) cycles[static_cast<std::size_t>(r - 1)] = t.intAt(r, column);
    }

    std::string& buffer = writer.buffer();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (!cycles.empty()) {
            const int c = cycles[i];
            bool kept = true;
            for (const Source& s : sources) {
                // A column's own cycle overrides job.cycle, and a wanted value of 0 imposes
                // nothing. A row must match every column's wanted cycle, so columns asking for
                // cycles 2 and 3 keep no row.
                const int wanted = s.cycle >= 1 ? s.cycle : job.cycle;
                if (wanted >= 1 && c != wanted) {
                    kept = false;
                    break;
                }
            }
            if (!kept) continue;
        }
        const std::size_t mark = buffer.size();
        for (const Source& s : sources) {
            switch (s.kind) {
                case Source::Integer:
                    appendInt(buffer, s.ints[i]);
                    break;
                case Source::Value:
                    appendE(buffer, s.negate ? -s.values[i] : s.values[i]);
                    break;
                case Source::Text:
                    buffer += s.texts[i];
                    break;
                case Source::Impedance: {
                    float v = 0.0f;
                    // v starts at 0 and is written as Impedance_quantity leaves it for this row's
                    // R, X and f.
                    Impedance_quantity(s.code, R[i], X[i], f[i], v);
                    appendE(buffer, v);
                    break;
                }
                case Source::None:
                    break;
            }
            buffer += job.separator;
        }
        // Each source appends its separator, so the buffer stays at mark only when there are no
        // listed columns.
        if (buffer.size() == mark) continue;  // nothing to write: no empty line
        // Lines end in CRLF, and the last column's separator comes before it.
        buffer += "\r\n";
        ++out.rows;
        writer.flushIfLarge();
    }
    // On a failed commit, rows drops back to 0 and the preset error message stays.
    if (!writer.commit()) {
        out.rows = 0;
        return out;
    }
    out.done = true;
    out.message = kExported;
    return out;
}

}  // namespace quellon
