#include "core/formats/vantor99.h"

#include <array>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/head_scanner.h"
#include "core/formats/row_text.h"
#include "core/formats/save.h"

namespace quellon {

namespace {

// ---- reading ----

// IMP data lines: separators are runs of characters below '(' (blank, tab,
// control characters); a number starts where a separator is followed by a
// character above '('.
inline bool isImpSeparator(char c) { return static_cast<unsigned char>(c) < '('; }
inline bool isAboveParen(char c) { return static_cast<unsigned char>(c) > '('; }

class Imp99Reader final : public FamilyReader {
  public:
    bool setupColumns(DataTable& table, std::string_view) override {
        table.addColumn("Index", CellType::Integer, 100);
        table.addColumn("Frequency [Hz]", CellType::Value, 150);
        table.addColumn("ReZx [OhmCm2]", CellType::Value, 150);
        table.addColumn("-ImZx [OhmCm2]", CellType::Value, 150);
        for (int c = 1; c <= 4; ++c) cols_[c - 1] = &table.column(c);
        return true;
    }

    void readRow(DataTable& table, std::string_view line) override {
        const std::size_t n = line.size();
        std::size_t at = 0;
        while (at < n && isImpSeparator(line[at])) ++at;
        float v[3] = {0.0f, 0.0f, 0.0f};
        for (float& value : v) {
            if (at >= n) break;  // missing numbers read as 0
            value = parseFloatPrefix(line.substr(at));
            std::size_t next = at + 1;
            while (next < n && !(isImpSeparator(line[next - 1]) && isAboveParen(line[next])))
                ++next;
            at = next;
        }
        cols_[0]->ints.push_back(table.rowCount() + 1);
        for (int k = 0; k < 3; ++k) cols_[k + 1]->values.push_back(v[k]);
        table.commitRow();
    }

  private:
    std::array<Column*, 4> cols_{};
};

// POL data lines: blank-separated tokens.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

class Tokens {
  public:
    explicit Tokens(std::string_view line) : s_(line) {}
    // The next token; empty when the line has no more.
    std::string_view next() {
        while (p_ < s_.size() && isBlank(s_[p_])) ++p_;
        const std::size_t start = p_;
        while (p_ < s_.size() && !isBlank(s_[p_])) ++p_;
        return s_.substr(start, p_ - start);
    }
    std::size_t position() const { return p_; }

  private:
    std::string_view s_;
    std::size_t p_ = 0;
};

class Pol99Reader final : public FamilyReader {
  public:
    bool setupColumns(DataTable& table, std::string_view) override {
        table.addColumn("Index", CellType::Integer, 100);
        table.addColumn("Date and time", CellType::Text, 150);
        table.addColumn("j [A/cm2]", CellType::Value, 100);
        table.addColumn("E [V]", CellType::Value, 100);
        table.addColumn("Bypass", CellType::Integer, 100);
        for (int c = 1; c <= 5; ++c) cols_[c - 1] = &table.column(c);
        return true;
    }

    // The date and time are the first six tokens as they stand; then the
    // current density in uA/cm2, the potential in mV and the bypass flag.
    void readRow(DataTable& table, std::string_view line) override {
        Tokens tokens(line);
        std::size_t dateStart = std::string_view::npos;
        std::size_t dateEnd = 0;
        for (int k = 0; k < 6; ++k) {
            const std::string_view t = tokens.next();
            if (t.empty()) break;
            if (dateStart == std::string_view::npos)
                dateStart = static_cast<std::size_t>(t.data() - line.data());
            dateEnd = tokens.position();
        }
        const std::string_view date = dateStart == std::string_view::npos
                                          ? std::string_view()
                                          : line.substr(dateStart, dateEnd - dateStart);
        const double j = parseDoublePrefix(tokens.next()) * 0.000001;
        const double e = parseDoublePrefix(tokens.next()) * 0.001;
        cols_[0]->ints.push_back(table.rowCount() + 1);
        cols_[1]->texts.emplace_back(cutTo(date, kTextCellMax));
        cols_[2]->values.push_back(static_cast<float>(j));
        cols_[3]->values.push_back(static_cast<float>(e));
        cols_[4]->ints.push_back(parseIntPrefix(tokens.next()));
        table.commitRow();
    }

  private:
    std::array<Column*, 5> cols_{};
};

// ---- head data ----

// Lines 1-6: name; "year month day material"; "area environment";
// "temperature pH" (IMP: one more number, passed over); "word idSign"; notes.
// False at the first element that does not match; what was read stays.
bool scanVantor99Head(HeadScanner& s, HeadData& head, int* date, bool impedance) {
    std::string_view line;
    s.skipSpace();
    if (!s.line(line)) return false;
    setHeadText(head.name, line, HeadData::kNameCap);
    for (int k = 0; k < 3; ++k)
        if (!s.integer(date[k])) return false;
    s.skipSpace();
    if (!s.line(line)) return false;
    setHeadText(head.material, line, HeadData::kMaterialCap);
    if (!s.number(head.exposedArea)) return false;
    s.skipSpace();
    if (!s.line(line)) return false;
    setHeadText(head.environment, line, HeadData::kEnvironmentCap);
    if (!s.number(head.temperature) || !s.number(head.pH)) return false;
    if (impedance) {
        s.skipSpace();
        if (!s.line(line)) return false;  // the rest of line 4
    }
    if (!s.word(line)) return false;  // the first word of line 5
    s.skipSpace();
    if (!s.line(line)) return false;
    setHeadText(head.idSign, line, HeadData::kIdSignCap);
    s.skipSpace();
    if (!s.line(line)) return false;
    setHeadText(head.notes, line, HeadData::kNotesCap);
    return true;
}

// The date text is made of the three date numbers, 0 for those not read.
void parseVantor99Head(std::string_view text, HeadData& head, bool impedance) {
    HeadScanner s(text);
    int date[3] = {0, 0, 0};
    scanVantor99Head(s, head, date, impedance);
    setHeadText(head.dateTime, formatC("%d-%d-%d", date[0], date[1], date[2]),
                HeadData::kDateTimeCap);
}

// ---- export ----

// Lines 1-7 of an exported file.
void writeExportHeader(AtomicFileWriter& file, std::string_view identification,
                       std::string_view line4, const DataSet& source, const DateTime& now) {
    file.writeLine(identification);
    file.writeLine(formatC("%d %d %d *", now.year, now.month, now.day));
    file.writeLine("1 *");
    file.writeLine(line4);
    file.writeLine("0 *");
    file.writeLine("Data from " + oneLine(fileNameOf(source.path)));
    file.writeLine(formatC("%d 0", source.table.rowCount()));
}

// "%d %d %d %d %d %d    %f %f %d": the date and time, current x 1,000,000,
// potential x 1000 and the series number.
struct PolPoint {
    DateTime t;
    double current = 0.0, potential = 0.0;
    std::int32_t series = 0;
};

PolPoint polPoint(const DataSet& source, const SourceCells& cells, int r) {
    PolPoint p;
    int f[6] = {0, 0, 0, 0, 0, 0};
    switch (source.family) {
        case FILE_VANTORCORR:
            dateFromSeconds(static_cast<float>(cells.value(r, 2)), p.t);
            p.current = cells.value(r, 3);
            p.potential = cells.value(r, 4);
            p.series = cells.integer(r, 12);
            break;
        case FILE_VANTOR0961:
            scanInts(cells.text(r, 1), "%d-%d-%d", f, 3);
            scanInts(cells.text(r, 2), "%d:%d:%d", f + 3, 3);
            p.t = {f[0], f[1], f[2], f[3], f[4], f[5], 0};
            p.current = cells.value(r, 8);
            p.potential = cells.value(r, 7);
            p.series = cells.integer(r, 4);
            break;
        case FILE_DUNMAR:
            scanInts(cells.text(r, 2), "%d-%d-%d %d:%d:%d", f, 6);
            p.t = {f[0], f[1], f[2], f[3], f[4], f[5], 0};
            p.current = cells.value(r, 10);
            p.potential = cells.value(r, 8);
            p.series = cells.integer(r, 6);
            break;
        default:
            break;
    }
    return p;
}

void appendPolPoint(std::string& out, const PolPoint& p) {
    for (int v : {p.t.day, p.t.month, p.t.year, p.t.hour, p.t.minute}) {
        appendInt(out, v);
        out.push_back(' ');
    }
    appendInt(out, p.t.second);
    out.append("    ");
    appendF(out, p.current * 1000000.0, 6);
    out.push_back(' ');
    appendF(out, p.potential * 1000.0, 6);
    out.push_back(' ');
    appendInt(out, p.series);
}

}  // namespace

std::unique_ptr<FamilyReader> makeImp99Reader() { return std::make_unique<Imp99Reader>(); }
std::unique_ptr<FamilyReader> makePol99Reader() { return std::make_unique<Pol99Reader>(); }

void parseImp99Head(std::string_view text, HeadData& head) { parseVantor99Head(text, head, true); }
void parsePol99Head(std::string_view text, HeadData& head) { parseVantor99Head(text, head, false); }

// "\t%e\t%e\t%e\t0\t0\t0": frequency, real part, imaginary part as stored.
bool writeImp99(const DataSet& source, const std::string& out, const DateTime& now) {
    AtomicFileWriter file(out);
    if (!file.isOpen()) return false;
    writeExportHeader(file, "IMP-SKV v.3.5 impedance spectrum ASCII data file", "0 0 0", source,
                      now);
    std::array<int, 3> columns{0, 0, 0};
    if (source.family == FILE_KELMOD)
        columns = {3, 6, 7};
    else if (source.family == FILE_VANTORCORR)
        columns = {9, 10, 11};
    const SourceCells cells(source.table);
    std::string& buf = file.buffer();
    for (int r = 1; r <= source.table.rowCount(); ++r) {
        for (int c : columns) {
            buf.push_back('\t');
            appendE(buf, cells.value(r, c));
        }
        buf.append("\t0\t0\t0\r\n");
        file.flushIfLarge();
    }
    return file.commit();
}

bool writePol99(const DataSet& source, const std::string& out, const DateTime& now) {
    AtomicFileWriter file(out);
    if (!file.isOpen()) return false;
    writeExportHeader(file, "POL-SKV v.3.5 Polarisation curve ASCII data file", "0 0", source, now);
    const SourceCells cells(source.table);
    std::string& buf = file.buffer();
    for (int r = 1; r <= source.table.rowCount(); ++r) {
        appendPolPoint(buf, polPoint(source, cells, r));
        buf.append("\r\n");
        file.flushIfLarge();
    }
    return file.commit();
}

// Lines 1-6 copied; line 7 gets the current point count in place of its first token.
bool copyVantor99SaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out) {
    std::string_view line7;
    if (!copyLines(source, 6, out) || !source.next(line7)) return false;
    std::size_t at = 0;
    while (at < line7.size() && isBlank(line7[at])) ++at;
    while (at < line7.size() && !isBlank(line7[at])) ++at;
    std::string line = std::to_string(data.table.rowCount());
    line.append(line7.substr(at));
    out.writeLine(line);
    return true;
}

// Columns 2-4 as "%20f", then three zeros right-aligned in 20 characters. A
// value of 20 characters or more (1e12 and up, -1e11 and down) would run
// into the one before it and both would read as one number: it gets a blank
// in front.
void appendImp99SaveRow(const DataTable& table, int r, std::string& out) {
    const SourceCells cells(table);
    for (int c = 2; c <= 4; ++c) {
        const std::size_t start = out.size();
        appendFixedRight(out, cells.value(r, c), 6, 20);
        if (out[start] != ' ') out.insert(start, 1, ' ');
    }
    out.append("                   0                   0                   0");
}

// The date-and-time text, "    %f" j x 1,000,000, " %f" E x 1000, " %d" bypass.
void appendPol99SaveRow(const DataTable& table, int r, std::string& out) {
    const SourceCells cells(table);
    out.append(cells.text(r, 2));
    out.append("    ");
    appendF(out, cells.value(r, 3) * 1000000.0, 6);
    out.push_back(' ');
    appendF(out, cells.value(r, 4) * 1000.0, 6);
    out.push_back(' ');
    appendInt(out, cells.integer(r, 5));
}

}  // namespace quellon
