/*
 * Helpers for the import readers: field splitting and trimming, number, duration and date parsing
 * with a chosen decimal separator, unit lookup from column headings, and RowReader, which appends
 * one parsed line at a time to shared ImportRecords. findColumn turns a heading into a SourceField
 * carrying quantity, column index and signed unit scale, and a RowReader is built over such
 * fields. setCycle and setStamp affect only the lines read after them. Several RowReaders may fill
 * the same ImportRecords, one per table of a file, and the constructor and read pad quantities so
 * every present column stays rows long.
 */
#include "core/formats/import/import_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/formats/loader.h"

namespace quellon {

namespace {

// Newline is not counted as blank.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Equal lengths plus a match at position 0 mean the whole strings match, ignoring case.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

// Field text for a message: short, and without control characters.
std::string quoted(std::string_view field) {
    std::string out = "\"";
    for (char c : cutTo(field, 40)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (field.size() > 40) out += "...";
    out += "\"";
    return out;
}

// A unit spelling and its factor to the base unit of its quantity.
struct Unit {
    std::string_view text;
    double scale;
};

// Spellings match exactly, so case variants are separate entries; "min" scales by 60, so a plain
// 2.5 reads as 150 s.
constexpr Unit kTimeUnits[] = {{"s", 1.0},       {"sec", 1.0},     {"Sec", 1.0},     {"secs", 1.0},
                               {"seconds", 1.0}, {"Seconds", 1.0}, {"ms", 1e-3},     {"min", 60.0},
                               {"h", 3600.0},    {"hr", 3600.0},   {"hours", 3600.0}};
constexpr Unit kPotentialUnits[] = {{"V", 1.0},          {"Volts", 1.0},     {"volts", 1.0},
                                    {"mV", 1e-3},        {"uV", 1e-6},       {"\xB5V", 1e-6},
                                    {"\xC2\xB5V", 1e-6}, {"\xCE\xBCV", 1e-6}};
constexpr Unit kCurrentUnits[] = {{"A", 1.0},
                                  {"Amps", 1.0},
                                  {"amps", 1.0},
                                  {"mA", 1e-3},
                                  {"uA", 1e-6},
                                  {"\xB5"
                                   "A",
                                   1e-6},
                                  {"\xC2\xB5"
                                   "A",
                                   1e-6},
                                  {"\xCE\xBC"
                                   "A",
                                   1e-6},
                                  {"nA", 1e-9}};
constexpr Unit kFrequencyUnits[] = {{"Hz", 1.0}, {"mHz", 1e-3}, {"kHz", 1e3}, {"MHz", 1e6}};
constexpr Unit kImpedanceUnits[] = {
    {"Ohm", 1.0},          {"ohm", 1.0},   {"Ohms", 1.0}, {"ohms", 1.0},       {"\xCE\xA9", 1.0},
    {"\xE2\x84\xA6", 1.0}, {"mOhm", 1e-3}, {"kOhm", 1e3}, {"m\xCE\xA9", 1e-3}, {"k\xCE\xA9", 1e3}};
constexpr Unit kChargeUnits[] = {
    {"Ah", 1.0}, {"A.h", 1.0}, {"A h", 1.0}, {"mAh", 1e-3}, {"mA.h", 1e-3}};
// Counts accept only "#" besides an empty unit.
constexpr Unit kCountUnits[] = {{"#", 1.0}};

template <std::size_t N>
std::optional<double> lookUp(const Unit (&units)[N], std::string_view unit) {
    for (const Unit& u : units)
        if (u.text == unit) return u.scale;
    return std::nullopt;
}

}  // namespace

// Each line is cut to kHeadLineMax, stripped of trailing CRs and appended with a newline until
// headText reaches kHeadTextMax. The last line may be cut short and then gets no newline, and
// lines after that are dropped.
void appendHeadText(std::string& headText, std::string_view line) {
    if (headText.size() >= kHeadTextMax) return;
    std::string_view part = cutTo(line, kHeadLineMax);
    while (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    headText.append(part.substr(0, std::min(part.size(), kHeadTextMax - headText.size())));
    if (headText.size() < kHeadTextMax) headText.push_back('\n');
}

// Notes "a" and then "b" give "a; b", capped at kNotesCap; empty text leaves the notes as they
// were.
void appendNote(HeadData& head, std::string_view text) {
    if (text.empty()) return;
    std::string notes = head.notes;
    if (!notes.empty()) notes += "; ";
    notes.append(text);
    setHeadText(head.notes, notes, HeadData::kNotesCap);
}

// Trims blanks, then one enclosing pair of double quotes and the blanks inside it, so ` " 1.5 " `
// gives "1.5"; inner quotes stay as they are.
std::string_view trimField(std::string_view f) {
    while (!f.empty() && isBlank(f.front())) f.remove_prefix(1);
    while (!f.empty() && isBlank(f.back())) f.remove_suffix(1);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
        f = f.substr(1, f.size() - 2);
        while (!f.empty() && isBlank(f.front())) f.remove_prefix(1);
        while (!f.empty() && isBlank(f.back())) f.remove_suffix(1);
    }
    return f;
}

// A field counts only when it is parsed whole and finite, so "12abc" and "" both give nullopt.
std::optional<double> fieldNumber(std::string_view field, char decimal) {
    field = trimField(field);
    if (field.empty()) return std::nullopt;
    double v = 0.0;
    std::size_t used = 0;
    // The comma route runs only when decimal is ',' and the field has a comma, so with decimal ','
    // the field "1.5" still parses on the plain route.
    if (decimal == ',' && field.find(',') != std::string_view::npos) {
        // A decimal comma: read a copy with the comma as point (one comma at most).
        if (field.size() > 64 || std::count(field.begin(), field.end(), ',') > 1)
            return std::nullopt;
        char buf[64];
        std::copy(field.begin(), field.end(), buf);
        std::replace(buf, buf + field.size(), ',', '.');
        v = parseDoublePrefix(std::string_view(buf, field.size()), used);
    } else {
        v = parseDoublePrefix(field, used);
    }
    if (used != field.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> fieldDuration(std::string_view field, char decimal) {
    field = trimField(field);
    // Without a colon, the value is a plain number in the column's unit; with colons, the result
    // is in seconds.
    if (field.find(':') == std::string_view::npos) return fieldNumber(field, decimal);
    // [d.]h:mm:ss[.fff]: hours may be any number (cumulative times pass 24 h).
    double days = 0.0;
    const std::size_t firstColon = field.find(':');
    // A dot before the first colon separates whole days, so "1.02:30:00" is 86400 + 9000 = 95400
    // s; days must be whole and not negative.
    const std::size_t dot = field.substr(0, firstColon).find('.');
    if (dot != std::string_view::npos) {
        const auto d = fieldNumber(field.substr(0, dot));
        if (!d || *d < 0 || *d != std::floor(*d)) return std::nullopt;
        days = *d;
        field.remove_prefix(dot + 1);
    }
    double parts[3] = {0.0, 0.0, 0.0};
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        // A fourth part, as in "1:2:3:4", is refused.
        if (count == 3) return std::nullopt;  // more than h:mm:ss
        const std::size_t colon = field.find(':', start);
        const std::string_view part = field.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        // Only the seconds part may use the given decimal separator; hours and minutes are always
        // read with '.'.
        const auto v = fieldNumber(part, count == 2 ? decimal : '.');
        // Negative parts are refused, so the result is never negative; a negative sign can only
        // come from the field's scale.
        if (!v || *v < 0) return std::nullopt;
        parts[count++] = *v;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count < 2) return std::nullopt;
    // "h:mm" has no seconds; "h:mm:ss" has.
    const double seconds = count == 3 ? parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]
                                      : parts[0] * 3600.0 + parts[1] * 60.0;
    return days * 86400.0 + seconds;
}

// Reads up to six integers, in month/day/year order for StampMdy and year-month-day otherwise.
// Three are enough, and missing time parts stay 0; no range is checked.
std::optional<DateTime> fieldStamp(std::string_view field, FieldKind kind) {
    field = trimField(field);
    int f[6] = {0, 0, 0, 0, 0, 0};
    const int n = kind == FieldKind::StampMdy ? scanInts(field, "%d/%d/%d %d:%d:%d", f, 6)
                                              : scanInts(field, "%d-%d-%d %d:%d:%d", f, 6);
    if (n < 3) return std::nullopt;
    DateTime t;
    if (kind == FieldKind::StampMdy)
        t = {f[2], f[0], f[1], f[3], f[4], f[5], 0};
    else
        t = {f[0], f[1], f[2], f[3], f[4], f[5], 0};
    return t;
}

// With delimiter 0, runs of blanks separate fields and outer blanks make no empty field. With a
// delimiter, each delimiter ends a field, so "1,,2" gives three with an empty middle. Once
// maxFields fields are taken the rest of the line is dropped: "a,b,c" with 2 gives "a" and "b".
void splitFields(std::string_view line, char delimiter, std::size_t maxFields,
                 std::vector<std::string_view>& out) {
    out.clear();
    if (maxFields == 0) return;
    std::size_t p = 0;
    if (delimiter == 0) {
        while (out.size() < maxFields) {
            while (p < line.size() && isBlank(line[p])) ++p;
            if (p >= line.size()) break;
            const std::size_t start = p;
            while (p < line.size() && !isBlank(line[p])) ++p;
            out.push_back(trimField(line.substr(start, p - start)));
        }
        return;
    }
    while (out.size() < maxFields) {
        const std::size_t at = line.find(delimiter, p);
        if (at == std::string_view::npos) {
            out.push_back(trimField(line.substr(p)));
            return;
        }
        out.push_back(trimField(line.substr(p, at - p)));
        p = at + 1;
    }
}

RowReader::RowReader(ImportRecords& out, std::vector<SourceField> fields, char delimiter,
                     char decimal)
    : out_(out), fields_(std::move(fields)), delimiter_(delimiter), decimal_(decimal) {
    // For each field, a quantity new to out first gets out.rows padding values, so a later table's
    // columns line up with earlier rows. needed_ becomes the highest column index plus 1, so
    // splitFields stops there.
    for (const SourceField& f : fields_) {
        // A quantity that an earlier table of the file lacked: its points there are 0.
        if (!out_.has(f.quantity)) out_.column(f.quantity).assign(out_.rows, padding(f.quantity));
        out_.present[static_cast<int>(f.quantity)] = true;
        needed_ = std::max(needed_, f.column + 1);
        if (f.quantity == Quantity::Cycle) cycleField_ = true;
    }
}

// Missing cycles read as 1, every other missing quantity as 0.
double RowReader::padding(Quantity q) { return q == Quantity::Cycle ? 1.0 : 0.0; }

// Gives every following row this cycle, unless the table has its own cycle column, in which case
// nothing changes; earlier rows without a cycle get 1.
void RowReader::setCycle(int cycle) {
    if (cycleField_) return;
    cycle_ = cycle;
    if (!out_.has(Quantity::Cycle)) out_.column(Quantity::Cycle).assign(out_.rows, 1.0);
    out_.present[static_cast<int>(Quantity::Cycle)] = true;
}

// Rows read before get default stamps, and needed_ grows to include the stamp column.
void RowReader::setStamp(StampSpec stamp) {
    stamp_ = stamp;
    if (!out_.stamped) out_.stamps.assign(out_.rows, DateTime{});
    out_.stamped = true;
    needed_ = std::max(needed_, stamp.column + 1);
}

bool RowReader::read(std::string_view line, std::size_t lineNumber, std::string& error) {
    // Refuses a line once kImportMaxRows rows are stored, so rows never exceeds that limit.
    if (out_.rows >= kImportMaxRows) {
        error =
            formatC("The file holds more than %zu points; nothing was imported.", kImportMaxRows);
        return false;
    }
    splitFields(line, delimiter_, needed_, parts_);
    // Parse every field before storing any, so that a refused line leaves no trace.
    double parsed[kQuantityCount * 2];
    // At most 2 × kQuantityCount fields are parsed; quantities of fields beyond that get only the
    // padding at the end of read.
    const std::size_t count = std::min<std::size_t>(fields_.size(), kQuantityCount * 2);
    for (std::size_t k = 0; k < count; ++k) {
        const SourceField& f = fields_[k];
        if (f.column >= parts_.size()) {
            error = formatC("Line %zu has no column %zu.", lineNumber, f.column + 1);
            return false;
        }
        const std::optional<double> v = f.kind == FieldKind::Duration
                                            ? fieldDuration(parts_[f.column], decimal_)
                                            : fieldNumber(parts_[f.column], decimal_);
        // A clock text is in seconds already; a plain number is in the column's unit.
        const bool clock =
            f.kind == FieldKind::Duration && parts_[f.column].find(':') != std::string_view::npos;
        // A clock text keeps only the sign of the scale. In a minutes column, "0:01:30" and a
        // plain 1.5 (1.5 × 60) both give 90 s.
        const double scaled = v ? (clock ? *v * (f.scale < 0 ? -1.0 : 1.0) : *v * f.scale) : 0.0;
        // Values beyond float range are refused with the same message as non-numbers, since the
        // tables store floats.
        if (!v || !std::isfinite(scaled) ||
            std::fabs(scaled) > static_cast<double>(std::numeric_limits<float>::max())) {
            error = formatC("Line %zu, column %zu: %s is not a number.", lineNumber, f.column + 1,
                            quoted(parts_[f.column]).c_str());
            return false;
        }
        parsed[k] = scaled;
    }
    DateTime stamp;
    // The stamp is also checked before anything is stored.
    if (stamp_) {
        if (stamp_->column >= parts_.size()) {
            error = formatC("Line %zu has no column %zu.", lineNumber, stamp_->column + 1);
            return false;
        }
        const auto t = fieldStamp(parts_[stamp_->column], stamp_->kind);
        if (!t) {
            error = formatC("Line %zu, column %zu: %s is not a date and time.", lineNumber,
                            stamp_->column + 1, quoted(parts_[stamp_->column]).c_str());
            return false;
        }
        stamp = *t;
    }
    // Storing starts only here, after every check has passed: the values, then the cycle from
    // setCycle, then the row count.
    for (std::size_t k = 0; k < count; ++k) out_.column(fields_[k].quantity).push_back(parsed[k]);
    if (cycle_) out_.column(Quantity::Cycle).push_back(*cycle_);
    ++out_.rows;
    // Quantities that other tables of the file carry and this one lacks.
    for (int q = 0; q < kQuantityCount; ++q)
        if (out_.present[q] && out_.values[q].size() < out_.rows)
            out_.values[q].push_back(padding(static_cast<Quantity>(q)));
    // Once any table has set a stamp, every row pushes one, with a default DateTime for tables
    // that lack a stamp column.
    if (out_.stamped) out_.stamps.push_back(stamp);
    return true;
}

std::optional<double> unitScale(Quantity q, std::string_view unit) {
    unit = trimField(unit);
    // An empty unit means the base unit, scale 1; any other spelling must be in the quantity's
    // table.
    if (unit.empty()) return 1.0;
    switch (q) {
        case Quantity::Time:
        case Quantity::StepTime:
            return lookUp(kTimeUnits, unit);
        case Quantity::E:
            return lookUp(kPotentialUnits, unit);
        case Quantity::I:
            return lookUp(kCurrentUnits, unit);
        case Quantity::Frequency:
            return lookUp(kFrequencyUnits, unit);
        case Quantity::ReZ:
        case Quantity::MinusImZ:
            return lookUp(kImpedanceUnits, unit);
        case Quantity::Charge:
            return lookUp(kChargeUnits, unit);
        case Quantity::Cycle:
        case Quantity::Step:
            return lookUp(kCountUnits, unit);
    }
    return std::nullopt;
}

// The heading must start with candidate, ignoring case, followed by nothing, "/unit", "(unit)" or
// "[unit]". With candidate "I", "I (mA)" and "I/mA" give "mA", and "Ia" gives nullopt.
std::optional<std::string_view> nameUnit(std::string_view name, std::string_view candidate) {
    name = trimField(name);
    if (!startsNoCase(name, candidate)) return std::nullopt;
    std::string_view rest = trimField(name.substr(candidate.size()));
    if (rest.empty()) return rest;
    if (rest.front() == '/') return trimField(rest.substr(1));
    if ((rest.front() == '(' && rest.back() == ')') || (rest.front() == '[' && rest.back() == ']'))
        return trimField(rest.substr(1, rest.size() - 2));
    return std::nullopt;
}

std::optional<SourceField> findColumn(const std::vector<std::string_view>& names,
                                      std::initializer_list<std::string_view> candidates,
                                      Quantity q, double sign) {
    // Candidates are tried in order, each against the headings from left to right; the first
    // heading whose name matches and whose unit is known wins. sign multiplies the scale, so sign
    // -1 with "mA" gives -0.001.
    for (std::string_view candidate : candidates)
        for (std::size_t c = 0; c < names.size(); ++c)
            if (const auto unit = nameUnit(names[c], candidate))
                if (const auto scale = unitScale(q, *unit))
                    return SourceField{q, c, sign * *scale, FieldKind::Number};
    return std::nullopt;
}

}  // namespace quellon
