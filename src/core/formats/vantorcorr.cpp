/*
 * Reads, saves and exports VantorCorr data, which has twelve ';'-separated fields per point: an
 * integer index, ten measured values and an integer cycle. VantorCorrReader must have setupColumns
 * called before readRow, because readRow writes through the column pointers that setupColumns
 * caches. parseVantorCorrHead takes header values from keyword lines into HeadData. Saving copies
 * the original header up to the recorded column-head line and then appends rows in the same
 * twelve-field layout. Export writes a fixed 107-line header, then uses RowSource to map each row
 * of another family's table onto the twelve fields.
 */
#include "core/formats/vantorcorr.h"

#include <array>
#include <optional>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/data/family.h"
#include "core/formats/fields.h"
#include "core/formats/save.h"

namespace quellon {

namespace {

// Column 1 (index) and column 12 (cycle) hold integers; columns 2 to 11 hold floating values.
constexpr int kColumns = 12;

// Builds the twelve columns from the column-head line and then appends one row per data line, in
// column order.
class VantorCorrReader final : public FamilyReader {
  public:
    bool setupColumns(DataTable& table, std::string_view columnHead) override {
        FieldSplitter fields(columnHead, ';');
        for (int c = 1; c <= kColumns; ++c) {
            const CellType type = (c == 1 || c == kColumns) ? CellType::Integer : CellType::Value;
            // Names are taken in order from the ';' fields of the column-head line, so the first
            // field names the index column.
            table.addColumn(std::string(fields.next()), type, 100);
        }
        // The pointers are cached only after all twelve columns exist, so readRow does not look
        // columns up (1-based) for each line.
        for (int c = 1; c <= kColumns; ++c) cols_[c - 1] = &table.column(c);
        return true;
    }

    // Each field is read by its numeric prefix, and the pushes follow column order; commitRow then
    // closes the row.
    void readRow(DataTable& table, std::string_view line) override {
        FieldSplitter fields(line, ';');
        cols_[0]->ints.push_back(parseIntPrefix(fields.next()));
        for (int c = 2; c < kColumns; ++c)
            cols_[c - 1]->values.push_back(parseFloatPrefix(fields.next()));
        cols_[kColumns - 1]->ints.push_back(parseIntPrefix(fields.next()));
        table.commitRow();
    }

  private:
    std::array<Column*, kColumns> cols_{};
};

// Head data: "  <keyword padded to 28 characters><value>" lines; the first
// occurrence of the padded keyword counts.
std::optional<std::string_view> keywordValue(std::string_view head, std::string_view keyword) {
    // Padding to 28 characters makes the search match the whole keyword field, so the value begins
    // right after it. For example, "notes" gets 23 blanks. A keyword longer than 28 characters is
    // cut to 28.
    std::string padded(keyword);
    padded.resize(28, ' ');
    const std::size_t at = findNoCase(head, padded);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = head.substr(at + padded.size());
    // The value runs to the end of its line. On the last line, where find gives npos, it runs to
    // the end of the text.
    return value.substr(0, value.find('\n'));
}

// A header line: the label padded with blanks so that the value starts in column 31.
std::string padded(std::string_view label, std::string_view value = {}) {
    std::string line(label);
    // A label of 30 or more characters is kept whole, so its value follows with no gap. For
    // example, "Experiment number" (17 characters) gets 13 blanks.
    if (line.size() < 30) line.resize(30, ' ');
    line.append(value);
    return line;
}

// One row in VantorCorr's twelve columns, taken from a data set of another family.
struct VantorCorrRow {
    // The running index of the point, written as the first field.
    int index = 0;
    double values[10] = {};  // time, I, Uwe, Uce, temp, Uext1, Uext2, Freq, ReZ, ImZ
    // The cycle number, written as the last field. It stays 0 for families that have no cycle
    // column.
    int cycle = 0;
};

// Maps one row of a KELMOD, IMP99, POL99, VANTOR0961 or DUNMAR table onto a VantorCorrRow; any
// other family gives an all-zero row. It holds references to the data set, so it must not outlive
// it.
class RowSource {
  public:
    explicit RowSource(const DataSet& d) : d_(d), t_(d.table) {
        // Times are seconds relative to row 1, so row 1's stamp is kept. With an empty table it
        // stays a default DateTime.
        if (t_.rowCount() > 0) firstStamp_ = stamp(1);
    }

    VantorCorrRow row(int r) const {
        VantorCorrRow out;
        switch (d_.family) {
            case FILE_KELMOD:
                out.index = intCell(r, 1);
                // Elapsed time of this row against row 1, from the date-time text in column 2.
                out.values[0] = secondsBetween(false, stamp(r), firstStamp_);
                set(out, r, {0, 0, 0, 0, 0, 0, 0, 3, 6, 7});
                out.cycle = intCell(r, 8);
                break;
            case FILE_IMP99:
                out.index = intCell(r, 1);
                // IMP99 rows have no time stamp, so the time is the zero-based row number: row 1
                // gives 0 and row 2 gives 1.
                out.values[0] = r - 1;
                set(out, r, {0, 0, 0, 0, 0, 0, 0, 2, 3, 4});
                break;
            case FILE_POL99:
                out.index = intCell(r, 1);
                out.values[0] = secondsBetween(false, stamp(r), firstStamp_);
                set(out, r, {0, 3, 4, 0, 0, 0, 0, 0, 0, 0});
                out.cycle = intCell(r, 5);
                break;
            case FILE_VANTOR0961:
                // The index is the row number itself, not a cell.
                out.index = r;
                set(out, r, {3, 8, 7, 0, 19, 22, 0, 0, 0, 0});
                out.cycle = intCell(r, 4);
                break;
            case FILE_DUNMAR:
                out.index = intCell(r, 1);
                set(out, r, {3, 9, 8, 0, 23, 24, 0, 0, 0, 0});
                out.cycle = intCell(r, 6);
                break;
            default:
                break;
        }
        return out;
    }

  private:
    // Columns past the table's width read as 0, so a narrower table does not index out of range.
    int intCell(int r, int c) const { return c <= t_.columnCount() ? t_.intAt(r, c) : 0; }
    double valueCell(int r, int c) const {
        return c >= 1 && c <= t_.columnCount() ? static_cast<double>(t_.valueAt(r, c)) : 0.0;
    }
    // A 0 entry is skipped rather than read, so a time already stored in values[0] survives this
    // call.
    void set(VantorCorrRow& out, int r, std::array<int, 10> source) const {
        for (int k = 0; k < 10; ++k)
            if (source[k] != 0) out.values[k] = valueCell(r, source[k]);
    }
    // Date and time of a row: KELMOD "month/day/year h:m:s", POL99 "day month year h m s".
    DateTime stamp(int r) const {
        // Fields that the scan does not fill stay 0.
        int f[6] = {0, 0, 0, 0, 0, 0};
        DateTime t;
        // Column 2 holds the stamp text. Without it, and for any family other than KELMOD and
        // POL99, the default DateTime is returned.
        if (t_.columnCount() < 2) return t;
        const std::string& text = t_.textAt(r, 2);
        if (d_.family == FILE_KELMOD) {
            scanInts(text, "%d/%d/%d %d:%d:%d", f, 6);
            // The fields are reordered so that the year, scanned last, comes first, followed by
            // month and day.
            t = {f[2], f[0], f[1], f[3], f[4], f[5], 0};
        } else if (d_.family == FILE_POL99) {
            scanInts(text, "%d %d %d %d %d %d", f, 6);
            // The text gives day, month and year; they are reordered to year, month and day.
            t = {f[2], f[1], f[0], f[3], f[4], f[5], 0};
        }
        return t;
    }

    const DataSet& d_;
    const DataTable& t_;
    DateTime firstStamp_;
};

}  // namespace

std::unique_ptr<FamilyReader> makeVantorCorrReader() {
    return std::make_unique<VantorCorrReader>();
}

// Each text keyword feeds one HeadData member through a member pointer, together with that
// member's capacity. A keyword that is not found leaves its member unchanged.
void parseVantorCorrHead(std::string_view text, HeadData& head) {
    struct TextField {
        std::string_view keyword;
        std::string HeadData::*field;
        std::size_t capacity;
    };
    const TextField texts[] = {
        {"name", &HeadData::name, HeadData::kNameCap},
        {"ID sign", &HeadData::idSign, HeadData::kIdSignCap},
        {"data and time of run", &HeadData::dateTime, HeadData::kDateTimeCap},
        {"environment", &HeadData::environment, HeadData::kEnvironmentCap},
        {"material of sample", &HeadData::material, HeadData::kMaterialCap},
        {"reference electrode", &HeadData::referenceElectrode, HeadData::kReferenceElectrodeCap},
        {"notes", &HeadData::notes, HeadData::kNotesCap},
    };
    for (const TextField& f : texts)
        if (auto v = keywordValue(text, f.keyword)) setHeadText(head.*f.field, *v, f.capacity);
    const std::pair<std::string_view, float HeadData::*> numbers[] = {
        {"pH value", &HeadData::pH},
        {"exposed area", &HeadData::exposedArea},
        {"temperature", &HeadData::temperature},
    };
    // Numbers are read by the numeric prefix of the rest of the keyword line. A missing keyword
    // keeps the old value.
    for (const auto& [keyword, field] : numbers)
        if (auto v = keywordValue(text, keyword)) head.*field = parseFloatPrefix(*v);
}

// The header ends at the column-head line the loader recognised.
bool copyVantorCorrSaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out) {
    // A column-head line of 0 means the loader recorded none, and the save then fails instead of
    // copying a header.
    return data.columnHeadLine > 0 && copyLines(source, data.columnHeadLine, out);
}

// Writes one data line in the reader's layout (integer, ten E-format values, integer) with no
// trailing ';' and no line end.
void appendVantorCorrSaveRow(const DataTable& t, int r, std::string& out) {
    appendInt(out, t.intAt(r, 1));
    for (int c = 2; c <= 11; ++c) {
        out.push_back(';');
        appendE(out, t.valueAt(r, c));
    }
    out.push_back(';');
    appendInt(out, t.intAt(r, 12));
}

std::vector<std::string> vantorCorrExportHeader(const DataSet& source, const DateTime& now) {
    std::vector<std::string> h;
    h.reserve(107);
    h.emplace_back("Exported   VantorCorr05 ASCII");
    // The date is written day first, then month and year.
    h.push_back(formatC("Date: %02d-%02d-%04d    Time: %02d:%02d:%02d", now.day, now.month,
                        now.year, now.hour, now.minute, now.second));
    h.emplace_back("");
    h.push_back(padded("Experiment number", "1"));
    h.push_back(padded("Begin Information:", "Cell Information"));
    h.push_back(padded("End Information:", "Cell Information"));
    h.push_back(padded("Begin Experiment:", "1"));

    const std::pair<std::string_view, std::string_view> experiment[] = {
        {"Type of Experiment:", "Potentiodynamic"},
        {"Description of Experiment:", "Potentiodynamic linear steps"},
        {"Axes Type:", "5"},
        {"Termination Break Power:", "0"},
        {"Termination Time:", "0"},
        {"Time Value:", "0.000000"},
        {"Time Unit:", "1"},
        {"Termination Voltage:", "1"},
        {"Lower Voltage:", "-10.000000"},
        {"Higher Voltage:", "10.000000"},
        {"Termination Current:", "1"},
        {"Lower Current:", "-1.000000"},
        {"Higher Current:", "1.000000"},
        {"Termination Uext1:", "0"},
        {"Lower Uext1:", "0.000000"},
        {"Higher Uext1:", "0.000000"},
        {"Termination Uext2:", "0"},
        {"Lower Uext2:", "0.000000"},
        {"Higher Uext2:", "0.000000"},
        {"Type of Data Acquisition:", "1"},
        {"Point Per Second:", "1.000000"},
        {"Max Point Per Second:", "10.000000"},
        {"Min Point Per Second:", "1.000000"},
        {"Number of Samples:", "100"},
        {"Number of Graphs:", "2"},
        {"Types of Graphs:", "4010 4020"},
        {"Desc:", "0.000000"},
    };
    for (const auto& [label, value] : experiment)
        h.push_back(padded(std::string("  ") + std::string(label), value));
    // Writes Delay1 to Delay5; the loops below write Unit Delay1 to Unit Delay4 and E1 to E4.
    for (int i = 1; i <= 5; ++i) h.push_back(padded(formatC("  Delay%d:", i), "0.000000"));
    for (int i = 1; i <= 4; ++i) h.push_back(padded(formatC("  Unit Delay%d:", i), "1"));
    h.push_back(padded("  Offset E0:", "1.000000"));
    for (int i = 1; i <= 4; ++i) h.push_back(padded(formatC("  E%d:", i), "1.000000"));
    for (int i = 1; i <= 4; ++i) h.push_back(padded(formatC("  E%d Type:", i), "2"));
    const std::pair<std::string_view, std::string_view> experimentTail[] = {
        {"  E2 Use:", "1"},
        {"  E3 Use:", "1"},
        {"  SH:", "0.100000"},
        {"  ST:", "0.100000"},
        {"  ST Unit:", "0.001000"},
        {"  Number of Cycles:", "1"},
        {"  Scaning Rate1:", "1.000000"},
        {"  Scaning Rate Unit1:", "1"},
        {"  Scaning Rate2:", "-1.000000"},
        {"  Scaning Rate Unit2:", "1"},
        {"  Scaning Rate3:", "1.000000"},
        {"  Scaning Rate Unit3:", "1"},
        {"  Type of Setup Device:", "2"},
        {"  File Directory:", "*"},
        {"Setup Device:", ""},
        {"  Currenet Range:", "1"},
        {"  Auto Range:", "1"},
        {"  Potential Range:", "0"},
        {"  Measure I:", "1"},
        {"  Measure Ew:", "1"},
        {"  Measure Ece:", "1"},
        {"  Measure T:", "1"},
        {"  Measure Uext1:", "0"},
        {"    Description Uext1:", "default"},
        {"    Unit:", "default"},
        {"    Gain:", "0.000000"},
        {"    X0:", "0.000000"},
        {"  Measure Uext2:", "0"},
        {"    Description Uext1:", "default"},
        {"    Unit:", "default"},
        {"    Gain:", "0.000000"},
        {"    X0:", "0.000000"},
        {"  IR Compensation:", "0"},
        {"  Low Pass Filter:", "0"},
        {"  Off Time:", "0"},
        {"  On/Off Ratio:", "0"},
        {"  Banwidth Pstat:", "1"},
        {"  Banwidth Gstat:", "1"},
    };
    // Tail labels carry their own indentation, including the unindented "Setup Device:" section
    // line.
    for (const auto& [label, value] : experimentTail) h.push_back(padded(label, value));
    h.emplace_back("Experiment notes");
    const std::pair<std::string_view, std::string_view> notes[] = {
        {"  name", "*"},
        {"  ID sign", "user one"},
        {"  data and time of run", "01:01:2007  00:00:00"},
        {"  environment", "*"},
        {"  material of sample", "*"},
        {"  reference electrode", "*"},
        {"  pH value", "5.500000"},
        {"  rest potential", "1.000000"},
        {"  exposed area", "1.000000"},
        {"  temperature", "20.000000"},
    };
    for (const auto& [label, value] : notes) h.push_back(padded(label, value));
    // The notes line records the source path through oneLine.
    h.push_back(padded("  notes", "Data exported from " + oneLine(source.path)));
    // Four blank lines and the column head bring the total to 107 lines, the size reserved above.
    for (int i = 0; i < 4; ++i) h.emplace_back("");
    h.emplace_back(kVantorCorrColumnHead);
    return h;
}

bool writeVantorCorr(const DataSet& source, const std::string& out, const DateTime& now) {
    AtomicFileWriter file(out);
    // Nothing is written if the output cannot be opened.
    if (!file.isOpen()) return false;
    for (const std::string& line : vantorCorrExportHeader(source, now)) file.writeLine(line);
    const RowSource rows(source);
    std::string& buf = file.buffer();
    // Rows are appended to the writer's buffer with CRLF endings, and flushIfLarge is called after
    // each one.
    for (int r = 1; r <= source.table.rowCount(); ++r) {
        const VantorCorrRow row = rows.row(r);
        appendInt(buf, row.index);
        for (double v : row.values) {
            buf.push_back(';');
            appendE(buf, v);
        }
        buf.push_back(';');
        appendInt(buf, row.cycle);
        buf.append("\r\n");
        file.flushIfLarge();
    }
    // The result of commit decides success, so a failed final write reports false.
    return file.commit();
}

}  // namespace quellon
