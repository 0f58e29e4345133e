#include "core/formats/vantor0961.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/fields.h"
#include "core/formats/head_scanner.h"
#include "core/formats/row_text.h"

namespace quellon {

namespace {

constexpr int kColumns = 23;
constexpr int kSumTime = 3;

// The 23-field column-head line the program writes (0xB0 is the degree sign).
constexpr std::string_view kColumnHead =
    "date [yy-mm-dd]\ttime [hh:mm:ss]\tsumTime [s]\tcycle\tstep\tstepTime [s]\t"
    "uBat [V]\tiBat [A]\tQstep [Ah]\tQsum [Ah]\t"
    "uCell1 [V]\tuCell2 [V]\tuCell3 [V]\tuCell4 [V]\t"
    "uCell5 [V]\tuCell6 [V]\tuCell7 [V]\tuCell8 [V]\t"
    "Temp [\xB0"
    "C]\tovt\toct\text [V]\tove";

constexpr std::string_view kExportHeader[] = {"Exported   KORVAN 0961 ASCII data file",
                                              "",
                                              "Operator: ",
                                              "Battery: ",
                                              "Description: ",
                                              "Annotation: ",
                                              "",
                                              kColumnHead};

CellType columnType(int c) {
    if (c <= 2) return CellType::Text;
    if (c <= 6 || c == 20 || c == 21 || c == 23) return CellType::Integer;
    return CellType::Value;
}

// Fields of a column-head line: its tabs, plus one when anything follows the last tab.
std::size_t headFieldCount(std::string_view line) {
    const std::size_t lastTab = line.rfind('\t');
    if (lastTab == std::string_view::npos) return 0;
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    return tabs + (lastTab + 1 < line.size() ? 1 : 0);
}

// A 22-field file lacks the sumTime field; any other count reads as 23 fields.
bool lacksSumTime(std::string_view columnHead) { return headFieldCount(columnHead) == 22; }

// A text cell; sized first, then copied (the dates and times fit the string's
// own buffer, and this copy is much quicker than the library's inline one).
void appendText(std::vector<std::string>& texts, std::string_view v) {
    std::string& s = texts.emplace_back();
    if (v.empty()) return;
    s.resize(v.size());
    std::memcpy(s.data(), v.data(), v.size());
}

// "%d:%d:%d" of a time text; the instrument's "hh:mm:ss" without the pattern machinery.
void readClock(std::string_view time, int* hms) {
    auto digit = [&time](std::size_t i) { return time[i] >= '0' && time[i] <= '9'; };
    if (time.size() == 8 && time[2] == ':' && time[5] == ':' && digit(0) && digit(1) && digit(3) &&
        digit(4) && digit(6) && digit(7)) {
        for (int k = 0; k < 3; ++k) hms[k] = (time[3 * k] - '0') * 10 + (time[3 * k + 1] - '0');
        return;
    }
    scanInts(time, "%d:%d:%d", hms, 3);
}

class Vantor0961Reader final : public FamilyReader {
  public:
    bool setupColumns(DataTable& table, std::string_view columnHead) override {
        noSumTime_ = lacksSumTime(columnHead);
        FieldSplitter fields(columnHead, '\t');
        for (int c = 1; c <= kColumns; ++c) {
            std::string_view label;
            if (c == kSumTime && noSumTime_)
                label = "sumTime [s]";
            else if (c == kColumns)
                label = fields.rest();  // the last label runs to the line end
            else
                label = fields.next();
            table.addColumn(std::string(label), columnType(c), 100);
        }
        for (int c = 1; c <= kColumns; ++c) {
            cols_[c - 1] = &table.column(c);
            isInteger_[c - 1] = columnType(c) == CellType::Integer;
        }
        return true;
    }

    void readRow(DataTable& table, std::string_view line) override {
        // Fields are short: a plain scan for the tab beats a library search per field.
        const char* p = line.data();
        const char* const end = p + line.size();
        auto next = [&p, end]() {
            const char* start = p;
            while (p < end && *p != '\t') ++p;
            const std::string_view field(start, static_cast<std::size_t>(p - start));
            if (p < end) ++p;
            return field;
        };
        const std::string_view date = cutTo(next(), kTextCellMax);
        const std::string_view time = cutTo(next(), kTextCellMax);
        appendText(cols_[0]->texts, date);
        appendText(cols_[1]->texts, time);
        cols_[2]->ints.push_back(sumTime(date, time));
        if (!noSumTime_) next();  // the file's own sumTime is never used
        for (int c = 4; c <= kColumns; ++c) {
            if (isInteger_[c - 1])
                cols_[c - 1]->ints.push_back(parseIntPrefix(next()));
            else
                cols_[c - 1]->values.push_back(parseFloatPrefix(next()));
        }
        table.commitRow();
    }

  private:
    // Seconds since the first sample with a readable date; that sample and
    // any before it give 0.
    std::int32_t sumTime(std::string_view date, std::string_view time) {
        // Consecutive samples mostly share their date: read it once.
        if (date != lastDate_) {
            lastDate_.assign(date);
            lastDateFields_ = {0, 0, 0};
            scanInts(date, "%d-%d-%d", lastDateFields_.data(), 3);
        }
        int h[3] = {0, 0, 0};
        readClock(time, h);
        const DateTime t{
            lastDateFields_[0], lastDateFields_[1], lastDateFields_[2], h[0], h[1], h[2], 0};
        if (reference_.year == 0 && reference_.month == 0 && reference_.day == 0) {
            reference_ = t;
            return 0;
        }
        return cutToInt(secondsBetween(false, t, reference_));
    }

    std::array<Column*, kColumns> cols_{};
    std::array<bool, kColumns> isInteger_{};
    bool noSumTime_ = false;
    DateTime reference_;
    std::string lastDate_;
    std::array<int, 3> lastDateFields_{0, 0, 0};
};

// One row of the export, gathered from a data set of another family.
struct ExportRow {
    std::string date, time;  // reused from row to row
    std::int32_t sumTime = 0, cycle = 0, step = 0, stepTime = 0;
    double values[12] = {};  // uBat, iBat, Qstep, Qsum, uCell1 .. uCell8
    double temp = 0.0, ext = 0.0;

    void clearNumbers() {
        sumTime = cycle = step = stepTime = 0;
        std::fill(std::begin(values), std::end(values), 0.0);
        temp = ext = 0.0;
    }
};

void setDateTime(ExportRow& row, const DateTime& t) {
    row.date.clear();
    appendZeroPadded(row.date, t.year, 4);
    row.date.push_back('-');
    appendZeroPadded(row.date, t.month, 2);
    row.date.push_back('-');
    appendZeroPadded(row.date, t.day, 2);
    row.time.clear();
    appendZeroPadded(row.time, t.hour, 2);
    row.time.push_back(':');
    appendZeroPadded(row.time, t.minute, 2);
    row.time.push_back(':');
    appendZeroPadded(row.time, t.second, 2);
}

// POL99's "day month year hour minute second".
DateTime polStamp(std::string_view text) {
    int f[6] = {0, 0, 0, 0, 0, 0};
    scanInts(text, "%d %d %d %d %d %d", f, 6);
    return {f[2], f[1], f[0], f[3], f[4], f[5], 0};
}

void fillExportRow(const DataSet& source, const SourceCells& cells, int r, const DateTime& firstPol,
                   ExportRow& row) {
    row.clearNumbers();
    row.date.clear();
    row.time.clear();
    switch (source.family) {
        case FILE_VANTORCORR: {
            DateTime t;
            dateFromSeconds(static_cast<float>(cells.value(r, 2)), t);
            setDateTime(row, t);
            row.sumTime = row.stepTime = cutToInt(cells.value(r, 2));
            row.cycle = cells.integer(r, 12);
            row.step = 1;
            row.values[0] = cells.value(r, 4);
            row.values[1] = cells.value(r, 3);
            row.temp = cells.value(r, 6);
            row.ext = cells.value(r, 7);
            break;
        }
        case FILE_DUNMAR: {
            const std::string_view stamp = cells.text(r, 2);
            row.date.assign(stamp.substr(0, 10));
            row.time.assign(stamp.size() > 11 ? stamp.substr(11, 8) : std::string_view());
            row.sumTime = cutToInt(cells.value(r, 3));
            row.cycle = cells.integer(r, 6);
            row.step = cells.integer(r, 5);
            row.stepTime = cutToInt(cells.value(r, 7));
            row.values[0] = cells.value(r, 8);
            row.values[1] = cells.value(r, 9);
            row.values[2] = cells.value(r, 11);
            row.values[3] = cells.value(r, 12);
            for (int k = 0; k < 8; ++k) row.values[4 + k] = cells.value(r, 15 + k);
            row.temp = cells.value(r, 23);
            row.ext = cells.value(r, 24);
            break;
        }
        case FILE_POL99: {
            const DateTime t = polStamp(cells.text(r, 2));
            setDateTime(row, t);
            row.sumTime = row.stepTime = cutToInt(secondsBetween(false, t, firstPol));
            row.cycle = cells.integer(r, 5);
            row.step = 1;
            row.values[0] = cells.value(r, 4);
            row.values[1] = cells.value(r, 3);
            break;
        }
        default:
            break;
    }
}

// "%s\t%s\t%d\t%d\t%d\t%d\t" twelve "%.3E\t", "%.1f\t%d\t%d\t%.3E\t%d"; the
// status counters are always 0.
void appendExportRow(std::string& out, const ExportRow& row) {
    out.append(row.date);
    out.push_back('\t');
    out.append(row.time);
    for (std::int32_t v : {row.sumTime, row.cycle, row.step, row.stepTime}) {
        out.push_back('\t');
        appendInt(out, v);
    }
    for (double v : row.values) {
        out.push_back('\t');
        appendE3(out, v, true);
    }
    out.push_back('\t');
    appendF(out, row.temp, 1);
    out.append("\t0\t0\t");
    appendE3(out, row.ext, true);
    out.append("\t0");
}

}  // namespace

std::unique_ptr<FamilyReader> makeVantor0961Reader() {
    return std::make_unique<Vantor0961Reader>();
}

std::string_view vantor0961ColumnHead() { return kColumnHead; }

// "Operator:", "Battery:", "Description:" and "Annotation:" after the first
// line, in this order, with blank lines allowed between them. Each value is
// the rest of its own line: an empty value stays empty rather than taking
// the next line.
void parseVantor0961Head(std::string_view text, HeadData& head) {
    HeadScanner s(text);
    std::string_view firstLine;
    if (!s.line(firstLine)) return;
    const struct {
        std::string_view keyword;
        std::string HeadData::*field;
        std::size_t capacity;
    } fields[] = {
        {"Operator:", &HeadData::name, HeadData::kNameCap},
        {"Battery:", &HeadData::idSign, HeadData::kIdSignCap},
        {"Description:", &HeadData::environment, HeadData::kEnvironmentCap},
        {"Annotation:", &HeadData::notes, HeadData::kNotesCap},
    };
    for (const auto& f : fields) {
        s.skipSpace();
        if (!s.literal(f.keyword)) return;
        s.skipBlanks();
        setHeadText(head.*f.field, s.restOfLine(), f.capacity);
    }
}

bool writeVantor0961(const DataSet& source, const std::string& out, const DateTime&) {
    AtomicFileWriter file(out);
    if (!file.isOpen()) return false;
    for (std::string_view line : kExportHeader) file.writeLine(line);
    const SourceCells cells(source.table);
    const int rows = source.table.rowCount();
    const DateTime firstPol =
        source.family == FILE_POL99 && rows > 0 ? polStamp(cells.text(1, 2)) : DateTime{};
    ExportRow row;
    std::string& buf = file.buffer();
    for (int r = 1; r <= rows; ++r) {
        fillExportRow(source, cells, r, firstPol, row);
        appendExportRow(buf, row);
        buf.append("\r\n");
        file.flushIfLarge();
    }
    return file.commit();
}

// The header ends at the column-head line the loader recognised. A file
// without the identification line gets one ("KORVAN 0961 v 1 ASCII data
// file" and an empty line); its column-head line, and a 22-field one of any
// file, become the table's 23 labels, so that the rows written with their
// sumTime field load again into the same columns.
bool copyVantor0961SaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out) {
    const int headLine = data.columnHeadLine;
    if (headLine < 1 || data.table.columnCount() < kColumns) return false;
    std::string_view line;
    bool noIdentification = false;
    for (int n = 1; n <= headLine; ++n) {
        if (!source.next(line)) return false;
        if (n == 1 && containsNoCase(line, "Operator:")) {
            noIdentification = true;
            out.writeLine("KORVAN 0961 v 1 ASCII data file");
            out.writeLine("");
        }
        if (n < headLine) out.writeLine(line);
    }
    if (!noIdentification && !lacksSumTime(line)) {
        out.writeLine(line);
        return true;
    }
    std::string labels;
    for (int c = 1; c <= kColumns; ++c) {
        if (c > 1) labels.push_back('\t');
        labels.append(data.table.label(c));
    }
    // An empty last label (a short column-head line) would make the line
    // count 22 fields and shift every data field; one more tab keeps 23.
    if (lacksSumTime(labels)) labels.push_back('\t');
    out.writeLine(labels);
    return true;
}

// Every field followed by a tab: texts, "%d" x4, "%.03e" x12, "%.01f", "%d" x2, "%.03e", "%d".
void appendVantor0961SaveRow(const DataTable& table, int r, std::string& out) {
    const SourceCells cells(table);
    for (int c = 1; c <= kColumns; ++c) {
        switch (c) {
            case 1:
            case 2:
                out.append(cells.text(r, c));
                break;
            case 19:
                appendF(out, cells.value(r, c), 1);
                break;
            default:
                if (columnType(c) == CellType::Integer)
                    appendInt(out, cells.integer(r, c));
                else
                    appendE3(out, cells.value(r, c));
        }
        out.push_back('\t');
    }
}

}  // namespace quellon
