/*
 * Reads and writes a semicolon-separated text layout of 25 columns. A FamilyReader builds typed
 * columns from the column-head line and fills them row by row. The head parser takes named fields
 * and the exposed area from the text after "File saved". writeDunmar exports a VANTORCORR,
 * VANTOR0961 or POL99 data set by mapping its columns onto the 25 fields, while
 * copyDunmarSaveHeader and appendDunmarSaveRow save again a table already in this layout. Both
 * writing paths end in appendDunmarLine, so the kLine table alone decides each field's kind and
 * the separator after it.
 */
#include "core/formats/dunmar.h"

#include <algorithm>
#include <array>

#include "core/common/number.h"
#include "core/common/scan.h"
#include "core/data/family.h"
#include "core/formats/fields.h"
#include "core/formats/save.h"

namespace quellon {

namespace {

constexpr int kColumns = 25;

// Only bytes 1 to 31 count; byte 0 and space are not skipped.
inline bool isControl(char c) { return c >= 1 && c <= 31; }

std::string_view skipControls(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isControl(s[i])) ++i;
    return s.substr(i);
}

// Columns are numbered from 1. Column 2 holds the time text, and columns 1, 4, 5, 6 and 25 hold
// integers.
CellType columnType(int c) {
    if (c == 2) return CellType::Text;
    if (c == 1 || (c >= 4 && c <= 6) || c == kColumns) return CellType::Integer;
    return CellType::Value;
}

class DunmarReader final : public FamilyReader {
  public:
    // When the head has fewer separators than columns, rest stops advancing, so every remaining
    // column repeats the last label found. Columns 2, 10 and 13 are made wider than the rest.
    bool setupColumns(DataTable& table, std::string_view columnHead) override {
        std::string_view rest = columnHead;
        std::string label;
        for (int c = 1; c <= kColumns; ++c) {
            const std::size_t at = rest.find(';');
            if (at != std::string_view::npos) {  // else the previous label repeats
                label.assign(rest.substr(0, at));
                rest = skipControls(rest.substr(at + 1));
            }
            table.addColumn(label, columnType(c), (c == 2 || c == 10 || c == 13) ? 150 : 100);
        }
        // readRow relies on these pointers, so setupColumns must run on the same table before any
        // row is read.
        for (int c = 1; c <= kColumns; ++c) cols_[c - 1] = &table.column(c);
        return true;
    }

    // Each of the 25 fields is parsed by its column's type: a numeric prefix for integers and
    // values, and for text the field after leading control bytes, cut to kTextCellMax. The row is
    // committed only after all 25 columns have been filled.
    void readRow(DataTable& table, std::string_view line) override {
        FieldSplitter fields(line, ';');
        for (int c = 1; c <= kColumns; ++c) {
            const std::string_view f = fields.next();
            Column& col = *cols_[c - 1];
            switch (col.type) {
                case CellType::Integer:
                    col.ints.push_back(parseIntPrefix(f));
                    break;
                case CellType::Value:
                    col.values.push_back(parseFloatPrefix(f));
                    break;
                case CellType::Text:
                    col.texts.emplace_back(cutTo(skipControls(f), kTextCellMax));
                    break;
            }
        }
        table.commitRow();
    }

  private:
    std::array<Column*, kColumns> cols_{};
};

// One data line of the layout shared by the export and by saving.
enum class Kind { Int, Text, E, F };
struct FieldFormat {
    Kind kind;
    std::string_view after;
};
// Entry c gives the kind of field c+1 and the separator written after it. The last field ends
// without a tab.
constexpr FieldFormat kLine[kColumns] = {
    {Kind::Int, ";\t"},   {Kind::Text, ";\t"},  {Kind::E, ";\t"},   {Kind::Int, ";\t\t"},
    {Kind::Int, ";\t\t"}, {Kind::Int, ";\t\t"}, {Kind::E, ";\t"},   {Kind::F, ";\t"},
    {Kind::E, ";\t"},     {Kind::E, ";\t\t"},   {Kind::E, ";\t\t"}, {Kind::E, ";\t\t"},
    {Kind::E, ";\t\t\t"}, {Kind::E, ";\t\t"},   {Kind::F, ";\t"},   {Kind::F, ";\t"},
    {Kind::F, ";\t"},     {Kind::F, ";\t"},     {Kind::F, ";\t"},   {Kind::F, ";\t"},
    {Kind::F, ";\t"},     {Kind::F, ";\t"},     {Kind::F, ";\t"},   {Kind::F, ";\t"},
    {Kind::Int, ";"},
};

struct DunmarRow {
    // Integer fields are held as doubles and cast back to long long when they are written.
    double values[kColumns] = {};  // integers too, written with "%d"
    std::string time;
};

// `values`: the 25 fields (the text field's entry unused).
void appendDunmarLine(const double* values, std::string_view time, std::string& out) {
    // The Text kind writes the time string, so values at that position is never read.
    for (int c = 0; c < kColumns; ++c) {
        switch (kLine[c].kind) {
            case Kind::Int:
                appendInt(out, static_cast<long long>(values[c]));
                break;
            case Kind::Text:
                out.append(time);
                break;
            case Kind::E:
                appendE(out, values[c]);
                break;
            case Kind::F:
                appendF(out, values[c]);
                break;
        }
        out.append(kLine[c].after);
    }
}

std::string stampText(const DateTime& t) {
    return formatC("%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                   t.second, t.hundredths);
}

// Scans six integers from column 2 of row r. f starts at zeros, so any field the scan does not
// fill stays 0. The first three numbers go into the stamp in reverse order and the last three in
// order, with hundredths set to 0.
DateTime polStamp(const DataTable& t, int r) {
    int f[6] = {0, 0, 0, 0, 0, 0};
    scanInts(t.textAt(r, 2), "%d %d %d %d %d %d", f, 6);
    return {f[2], f[1], f[0], f[3], f[4], f[5], 0};
}

}  // namespace

std::unique_ptr<FamilyReader> makeDunmarReader() { return std::make_unique<DunmarReader>(); }

namespace {
void parseDunmarFields(std::string_view text, HeadData& head) {
    const std::size_t at = findNoCase(text, "File saved");
    // Nothing is parsed when the marker is missing or stands at the very start of the text.
    if (at == std::string_view::npos || at == 0) return;
    const std::string_view from = text.substr(at);

    // "File saved %[^\n] %*[^\n] User:%[^\n] Sample:%[^\n] Environment:%[^\n]
    //  Reference electrode:%[^\n] pH:%[^\n] temperature:%[^\n] Description:%[^\n] Name:%[^\n]"
    Scanner s(from);
    std::string_view v, skipped;
    auto dropTab = [](std::string_view x) {
        return (!x.empty() && x[0] == '\t') ? x.substr(1) : x;
    };
    // Each keyword must follow in exactly this order. The first one that is missing ends parsing,
    // and the fields after it keep their previous values.
    auto field = [&](std::string_view keyword, std::string_view& out) {
        s.skipSpace();
        return s.literal(keyword) && s.restOfLine(out);
    };
    if (!s.literal("File saved")) return;
    s.skipSpace();
    if (!s.restOfLine(v)) return;
    setHeadText(head.dateTime, v, HeadData::kDateTimeCap);
    s.skipSpace();
    // The line after the date and time is read and discarded.
    if (!s.restOfLine(skipped)) return;
    const struct {
        std::string_view keyword;
        std::string HeadData::*field;
        std::size_t capacity;
    } texts[] = {
        {"User:", &HeadData::idSign, HeadData::kIdSignCap},
        {"Sample:", &HeadData::material, HeadData::kMaterialCap},
        {"Environment:", &HeadData::environment, HeadData::kEnvironmentCap},
        {"Reference electrode:", &HeadData::referenceElectrode, HeadData::kReferenceElectrodeCap},
    };
    for (const auto& t : texts) {
        if (!field(t.keyword, v)) return;
        // One leading tab is dropped, matching the "keyword\tvalue" lines that writeDunmar writes.
        setHeadText(head.*t.field, dropTab(v), t.capacity);
    }
    if (!field("pH:", v)) return;
    head.pH = parseFloatPrefix(v);
    if (!field("temperature:", v)) return;
    head.temperature = parseFloatPrefix(v);
    if (!field("Description:", v)) return;
    setHeadText(head.notes, dropTab(v), HeadData::kNotesCap);
    if (!field("Name:", v)) return;
    setHeadText(head.name, dropTab(v), HeadData::kNameCap);
}

// The exposed area is found on its own, wherever it stands after "File saved".
void parseDunmarArea(std::string_view text, HeadData& head) {
    const std::size_t saved = findNoCase(text, "File saved");
    if (saved == std::string_view::npos || saved == 0) return;
    const std::size_t at = findNoCase(text, "expose area:", saved);
    if (at == std::string_view::npos) return;
    // 12 is the length of "expose area:", so rest starts at the value.
    const std::string_view rest = text.substr(at + 12);
    const std::size_t end = rest.find('\n');
    // The area is set only when a line end follows the value; at the very end of the text it stays
    // unchanged.
    if (end != std::string_view::npos) head.exposedArea = parseFloatPrefix(rest.substr(0, end));
}
}  // namespace

void parseDunmarHead(std::string_view text, HeadData& head) {
    parseDunmarFields(text, head);
    parseDunmarArea(text, head);
}

bool writeDunmar(const DataSet& source, const std::string& out, const DateTime& now) {
    const int family = source.family;
    std::string_view sourceName;
    if (family == FILE_VANTORCORR)
        sourceName = "VANTORCORR";
    else if (family == FILE_VANTOR0961)
        sourceName = "VANTOR0961";
    else if (family == FILE_POL99)
        sourceName = "POL99";
    else
        return false;
    const DataTable& t = source.table;
    // The highest source column each mapping below reads: 12 for VANTORCORR, 22 for VANTOR0961 and
    // 5 for POL99.
    const int needed = family == FILE_VANTORCORR ? 12 : family == FILE_VANTOR0961 ? 22 : 5;
    if (t.columnCount() < needed) return false;

    AtomicFileWriter file(out);
    if (!file.isOpen()) return false;
    const HeadData& h = source.head;
    file.writeLine("DUNMAR version. 1.0 - data exported from " + std::string(sourceName));
    file.writeLine("VANTOR 1361 version: 2.00");
    file.writeLine("device No: 000000");
    file.writeLine(formatC("File saved %04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                           now.hour, now.minute, now.second));
    file.writeLine("");
    file.writeLine("Filename " + oneLine(source.path));
    file.writeLine("User:\t" + h.idSign);
    file.writeLine("Sample:\t" + h.material);
    file.writeLine("Environment:\t" + h.environment);
    file.writeLine("Reference electrode:\t" + h.referenceElectrode);
    file.writeLine(formatC("pH:\t%.03f", static_cast<double>(h.pH)));
    file.writeLine(formatC("temperature:\t%.01f", static_cast<double>(h.temperature)));
    file.writeLine("Description:\t" + h.notes);
    file.writeLine("Name:\t" + h.name);
    for (std::string_view line :
         {"Calculation:\t0", "sample weight:\t0.000000", "mole weight:\t0.000000", "x:\t1.000000",
          "type of AIR calculation:\t0", "expose area:\t1.0", "meas cell:\t0",
          "number of cells:\t1", "meas Uext:\t0", "meas temperature:\t0",
          "off temperature:\t0.000000", "on temperature:\t100.000000", "Future option 1:\t0",
          "Future option 2:\t0", "Future option 3:\t0", "Future option 4:\t0",
          "number of experiments:\t0", "", "RESULTS TABLE:"})
        file.writeLine(line);
    file.writeLine(kDunmarColumnHead);

    // POL99 times are written as seconds since the stamp of row 1.
    const DateTime first = (family == FILE_POL99 && t.rowCount() > 0) ? polStamp(t, 1) : DateTime{};
    std::string& buf = file.buffer();
    DunmarRow row;
    for (int r = 1; r <= t.rowCount(); ++r) {
        double* v = row.values;
        // The row buffer is reused, so each row is cleared first; output fields that a family does
        // not map are written as 0.
        std::fill(v, v + kColumns, 0.0);
        DateTime stamp;
        switch (family) {
            case FILE_VANTORCORR:
                v[0] = t.intAt(r, 1);
                // VANTORCORR keeps the time in seconds in column 2, and the stamp text is derived
                // from it.
                dateFromSeconds(t.valueAt(r, 2), stamp);
                row.time = stampText(stamp);
                v[2] = v[6] = t.valueAt(r, 2);
                v[4] = 1;
                v[5] = t.intAt(r, 12);
                v[7] = t.valueAt(r, 4);
                v[8] = v[9] = t.valueAt(r, 3);
                v[22] = t.valueAt(r, 6);
                v[23] = t.valueAt(r, 7);
                break;
            case FILE_VANTOR0961:
                v[0] = r;
                // VANTOR0961 already holds the date and time as text in columns 1 and 2; ".00"
                // supplies the hundredths the other stamps carry.
                row.time = t.textAt(r, 1);
                row.time += ' ';
                row.time += t.textAt(r, 2);
                row.time += ".00";
                v[2] = v[6] = t.valueAt(r, 3);
                v[4] = t.intAt(r, 5);
                v[5] = t.intAt(r, 4);
                v[7] = t.valueAt(r, 7);
                v[8] = v[9] = t.valueAt(r, 8);
                v[10] = t.valueAt(r, 9);
                v[11] = t.valueAt(r, 10);
                for (int k = 0; k < 8; ++k) v[14 + k] = t.valueAt(r, 11 + k);
                v[22] = t.valueAt(r, 19);
                v[23] = t.valueAt(r, 22);
                break;
            default:  // FILE_POL99
                v[0] = t.intAt(r, 1);
                stamp = polStamp(t, r);
                row.time = stampText(stamp);
                v[2] = v[6] = secondsBetween(false, stamp, first);
                v[4] = 1;
                v[5] = t.intAt(r, 5);
                v[7] = t.valueAt(r, 4);
                v[8] = v[9] = t.valueAt(r, 3);
                break;
        }
        // Lines are appended straight to the writer's buffer, and flushIfLarge is checked after
        // every row.
        appendDunmarLine(row.values, row.time, buf);
        buf.append("\r\n");
        file.flushIfLarge();
    }
    return file.commit();
}

// Copies up to and including "RESULTS TABLE:", then the column-head line.
bool copyDunmarSaveHeader(LineCursor& source, const DataSet&, AtomicFileWriter& out) {
    std::string_view line;
    while (source.next(line)) {
        out.writeLine(line);
        // The marker is matched case-insensitively, and copyLines then copies the one line after
        // it, the column head. The result is false when the marker never appears.
        if (containsNoCase(line, "RESULTS TABLE:")) return copyLines(source, 1, out);
    }
    return false;
}

void appendDunmarSaveRow(const DataTable& t, int r, std::string& out) {
    double values[kColumns] = {};
    // Table columns beyond 25 are ignored. Fields of missing columns, and text columns, stay 0.
    const int columns = std::min(kColumns, t.columnCount());
    for (int c = 1; c <= columns; ++c) {
        const Column& col = t.column(c);
        // Rows are numbered from 1, while column storage is indexed from 0.
        const auto i = static_cast<std::size_t>(r - 1);
        if (col.type == CellType::Integer)
            values[c - 1] = col.ints[i];
        else if (col.type == CellType::Value)
            values[c - 1] = col.values[i];
    }
    // The time field is taken from column 2 when the table has it, and is left empty otherwise.
    appendDunmarLine(values, columns >= 2 ? std::string_view(t.textAt(r, 2)) : std::string_view(),
                     out);
}

}  // namespace quellon
