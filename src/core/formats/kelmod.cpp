/*
 * Reads, writes and saves KELMOD impedance data, a ';'-separated layout of eight columns.
 * KelmodReader builds the table columns from the column-head line in setupColumns and then fills
 * them in readRow through pointers cached there, so setupColumns must succeed before any row is
 * read. parseKelmodHead fills head fields from the head text in a fixed order and stops at the
 * first mismatch. writeKelmod exports another family's data set into this layout with a head it
 * makes itself, while copyKelmodSaveHeader and appendKelmodSaveRow write edited KELMOD data back.
 */
#include "core/formats/kelmod.h"

#include <algorithm>
#include <array>

#include "core/common/number.h"
#include "core/common/scan.h"
#include "core/data/family.h"
#include "core/formats/fields.h"
#include "core/formats/save.h"

namespace quellon {

namespace {

constexpr int kColumns = 8;

class KelmodReader final : public FamilyReader {
  public:
    // Seven fields must each end in ';'; the eighth label is everything after the seventh ';',
    // further semicolons included.
    bool setupColumns(DataTable& table, std::string_view columnHead) override {
        FieldSplitter fields(columnHead, ';');
        std::array<std::string_view, kColumns> labels;
        for (int c = 0; c < kColumns - 1; ++c) {
            if (fields.rest().find(';') == std::string_view::npos)
                return false;  // fewer than 8 fields
            labels[c] = fields.next();
        }
        labels[kColumns - 1] = fields.rest();
        // Column 1 and column 8 hold integers, column 2 text (150 wide), columns 3 to 7 values;
        // column indexes here are 1-based.
        for (int c = 1; c <= kColumns; ++c) {
            const CellType type = c == 2                      ? CellType::Text
                                  : (c == 1 || c == kColumns) ? CellType::Integer
                                                              : CellType::Value;
            table.addColumn(std::string(labels[c - 1]), type, c == 2 ? 150 : 100);
        }
        for (int c = 1; c <= kColumns; ++c) cols_[c - 1] = &table.column(c);
        return true;
    }

    // Each row pushes exactly one cell into each of the eight columns before commitRow, so all
    // columns keep the same length.
    void readRow(DataTable& table, std::string_view line) override {
        FieldSplitter fields(line, ';');
        cols_[0]->ints.push_back(parseIntPrefix(fields.next()));
        // The text cell is cut to kTextCellMax characters.
        cols_[1]->texts.emplace_back(cutTo(fields.next(), kTextCellMax));
        for (int c = 3; c < kColumns; ++c)
            cols_[c - 1]->values.push_back(parseFloatPrefix(fields.next()));
        cols_[kColumns - 1]->ints.push_back(parseIntPrefix(fields.rest()));
        table.commitRow();
    }

  private:
    std::array<Column*, kColumns> cols_{};
};

constexpr std::string_view kMaterials[] = {
    "Steel", "Stainless steel",  "Copper",   "Graphite", "Nickel",
    "Zinc",  "Galvanized steel", "Aluminum", "Platinum", "Painted steel",
    "Iron"};

// Codes 0 to 10 index the table (3 gives "Graphite"), 100 gives "Other", and any other code gives
// an empty name.
std::string_view materialName(int code) {
    if (code >= 0 && code <= 10) return kMaterials[code];
    return code == 100 ? "Other" : "";
}

}  // namespace

std::unique_ptr<FamilyReader> makeKelmodReader() { return std::make_unique<KelmodReader>(); }

// "%[^;];%d;%[^\n]\n%f;%f;%f;\n;%[^\n]\n%[^\n]"
void parseKelmodHead(std::string_view text, HeadData& head) {
    // Each step below returns on the first mismatch, so fields already set stay and later ones
    // keep their previous values.
    Scanner s(text);
    std::string_view v;
    int code = 0;
    if (!s.until(';', v)) return;
    setHeadText(head.dateTime, v, HeadData::kDateTimeCap);
    if (!s.literal(";") || !s.integer(code)) return;
    head.material = std::string(materialName(code));
    if (!s.literal(";") || !s.restOfLine(v)) return;
    setHeadText(head.environment, v, HeadData::kEnvironmentCap);
    s.skipSpace();
    // Area, temperature and pH come in that order on one line, each followed by ';'.
    if (!s.number(head.exposedArea) || !s.literal(";")) return;
    if (!s.number(head.temperature) || !s.literal(";")) return;
    if (!s.number(head.pH) || !s.literal(";")) return;
    s.skipSpace();
    if (!s.literal(";") || !s.restOfLine(v)) return;
    setHeadText(head.idSign, v, HeadData::kIdSignCap);
    s.skipSpace();
    if (!s.restOfLine(v)) return;
    setHeadText(head.notes, v, HeadData::kNotesCap);
}

// Only the two families mapped below can be exported; any other family returns false and no file
// is written.
bool writeKelmod(const DataSet& source, const std::string& out, const DateTime& now) {
    // Number, frequency, real part, imaginary part and status columns (0 = none).
    int number = 1, freq, re, im, status;
    if (source.family == FILE_VANTORCORR) {
        freq = 9, re = 10, im = 11, status = 12;
    } else if (source.family == FILE_IMP99) {
        freq = 2, re = 3, im = 4, status = 0;
    } else {
        return false;
    }
    const DataTable& t = source.table;
    // The table must have at least as many columns as the highest index used, for example 12 for
    // the first family.
    if (t.columnCount() < std::max({number, freq, re, im, status})) return false;

    AtomicFileWriter file(out);
    if (!file.isOpen()) return false;
    for (std::string_view line : {";0;", "1.0;1.0;1.0;", ";"}) file.writeLine(line);
    file.writeLine("Data exported from " + oneLine(source.path));
    file.writeLine("0;1;1;1");
    file.writeLine("1.0;0.0");
    file.writeLine("No;Time;Frequency[Hz];ReZ[Ohm];ImZ[Ohm];ReZ[Ohm*cm2];ImZ[Ohm*cm2];STATUS");
    // One stamp, built from `now` without zero padding (month/day/year), is written on every row.
    const std::string stamp = formatC("%d/%d/%d %d:%d:%d", now.month, now.day, now.year, now.hour,
                                      now.minute, now.second);
    std::string& buf = file.buffer();
    for (int r = 1; r <= t.rowCount(); ++r) {
        appendInt(buf, t.intAt(r, number));
        buf.push_back(';');
        buf.append(stamp);
        // Real and imaginary parts are written twice, so the Ohm*cm2 columns repeat the Ohm values
        // unscaled.
        for (int c : {freq, re, im, re, im}) {
            buf.push_back(';');
            appendF(buf, t.valueAt(r, c));
        }
        buf.push_back(';');
        // A status index of 0 means the family has none, and 0 is written.
        appendInt(buf, status ? t.intAt(r, status) : 0);
        buf.append("\r\n");
        file.flushIfLarge();
    }
    // Nothing replaces `out` unless commit succeeds.
    return file.commit();
}

// The header ends at the column-head line the loader recognised.
bool copyKelmodSaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out) {
    // A column-head line number of 0 means none was recorded, and saving is refused.
    return data.columnHeadLine > 0 && copyLines(source, data.columnHeadLine, out);
}

// Writes the same eight-field order readRow reads; the caller adds the line end.
void appendKelmodSaveRow(const DataTable& t, int r, std::string& out) {
    appendInt(out, t.intAt(r, 1));
    out.push_back(';');
    out.append(t.textAt(r, 2));
    out.push_back(';');
    for (int c = 3; c <= 7; ++c) {
        appendF(out, t.valueAt(r, c));
        out.push_back(';');
    }
    appendInt(out, t.intAt(r, 8));
}

}  // namespace quellon
