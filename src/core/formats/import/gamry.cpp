// Gamry Framework data files (.DTA): "KEY<TAB>TYPE<TAB>value..." head lines
// and tables opened by "NAME<TAB>TABLE[<TAB>count]", then a line of column
// names and a line of units, then rows that start with a tab. An impedance
// run keeps its spectrum in ZCURVE; a polarisation run its sweep in CURVE (a
// cyclic voltammogram in CURVE1, CURVE2...; each becomes a cycle).
#include <algorithm>
#include <cctype>

#include "core/common/number.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// position is the cursor offset just after the TABLE line, where the names line begins; lineNumber
// is that TABLE line's number.
struct Table {
    std::size_t position = 0;  // bytes before its names line
    std::size_t lineNumber = 0;
    int cycle = 1;
};

// "ZCURVE" and "CURVE", "CURVE1"...: the tables that are imported.
enum class TableKind { None, Impedance, Sweep };

// "CURVE" alone is cycle 1, "CURVE12" is cycle 12 (capped at 1000000), and any non-digit after
// "CURVE" makes it no imported table.
TableKind tableKind(std::string_view name, int& cycle) {
    cycle = 1;
    if (name == "ZCURVE") return TableKind::Impedance;
    if (name.substr(0, 5) != "CURVE") return TableKind::None;
    const std::string_view digits = name.substr(5);
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return TableKind::None;
    if (!digits.empty()) cycle = std::min(parseIntPrefix(digits), 1000000);
    return TableKind::Sweep;
}

// The first word of a Gamry unit ("V vs. Ref." is "V").
double gamryScale(Quantity q, std::string_view unit) {
    // Example: "V vs. Ref." is scaled as "V"; a unit without a known scale gives 1.
    unit = trimField(unit);
    return unitScale(q, unit.substr(0, unit.find(' '))).value_or(1.0);
}

class GamryFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "gamry"; }
    std::string_view name() const override { return "Gamry DTA"; }
    FileDialogText openDialog() const override {
        return {"Import Gamry DTA file.", "(Gamry DTA file) *.dta", "*.dta *.DTA"};
    }
    int detect(std::string_view start) const override {
        // A first line of "EXPLAIN" scores 100; otherwise a TAG line and a "CURVE\tTABLE" line,
        // which a ZCURVE table line also holds, score 60.
        if (trimField(firstLine(start)) == "EXPLAIN") return 100;
        if (start.find("\nTAG\t") != std::string_view::npos &&
            (start.find("CURVE\tTABLE") != std::string_view::npos))
            return 60;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
        std::string date, time;
        std::vector<Table> sweeps, spectra;

        // Head lines and where the tables are.
        LineCursor cursor(bytes);
        std::string_view line;
        std::size_t number = 0;
        std::vector<std::string_view> f;
        int notesLeft = 0;
        bool inTable = false;
        // This first pass only gathers head data and table positions; rows are read later by
        // readTable.
        while (cursor.next(line)) {
            ++number;
            // Lines starting with a tab are table rows or, right after NOTES, note lines;
            // notesLeft counts how many of the next ones are notes.
            if (!line.empty() && line.front() == '\t') {
                if (notesLeft > 0) {
                    --notesLeft;
                    appendNote(records.head, sourceText(trimField(line), utf8));
                }
                continue;
            }
            // Any line without a leading tab ends the notes.
            notesLeft = 0;
            // At most four fields: key, type, value and the rest.
            splitFields(line, '\t', 4, f);
            if (f.size() >= 2 && f[1] == "TABLE") {
                int cycle = 1;
                const TableKind kind = tableKind(f[0], cycle);
                if (kind == TableKind::Impedance) spectra.push_back({cursor.position(), number, 1});
                if (kind == TableKind::Sweep) sweeps.push_back({cursor.position(), number, cycle});
                // After the first table, head lines are no longer copied to headText, but their
                // keys are still read.
                inTable = true;
                continue;
            }
            if (!inTable) appendHeadText(records.headText, line);
            if (f.size() < 3) continue;
            const std::string value = sourceText(f[2], utf8);
            if (f[0] == "DATE")
                date = value;
            else if (f[0] == "TIME")
                time = value;
            else if (f[0] == "TITLE")
                setHeadText(records.head.name, value, HeadData::kNameCap);
            else if (f[0] == "AREA") {
                if (auto a = areaValue(f[2])) records.head.exposedArea = *a;
            } else if (f[0] == "EOC") {
                appendNote(records.head, "EOC " + value + " V");
            } else if (f[0] == "NOTES") {
                // The NOTES value is the number of tab-indented note lines that follow, clamped to
                // 0..1000.
                notesLeft = std::clamp(parseIntPrefix(f[2]), 0, 1000);
            }
        }
        std::string stamp = date;
        // Date and time are joined by one space; either one alone is used as it is.
        if (!time.empty()) stamp += (stamp.empty() ? "" : " ") + time;
        setHeadText(records.head.dateTime, stamp, HeadData::kDateTimeCap);

        // Any ZCURVE table makes the run an impedance run, and all its CURVE tables are then
        // ignored.
        const bool impedance = !spectra.empty();
        const std::vector<Table>& tables = impedance ? spectra : sweeps;
        if (tables.empty()) {
            result.reason = "No ZCURVE or CURVE table found.";
            return result;
        }
        // Tables are read in file order into one record set, each with its own cycle; the first
        // failure ends the read.
        for (const Table& table : tables)
            if (!readTable(bytes, table, impedance, records, progress, result.reason))
                return result;
        if (records.rows == 0) {
            result.reason = impedance ? "The ZCURVE table holds no points."
                                      : "The CURVE table holds no points.";
            return result;
        }
        result.records = std::move(records);
        return result;
    }

  private:
    static bool readTable(std::string_view bytes, const Table& table, bool impedance,
                          ImportRecords& records, ProgressSink* progress, std::string& error) {
        // Reads from the names line of the table on, so this cursor's positions are relative to
        // table.position.
        LineCursor cursor(bytes.substr(table.position));
        std::string_view namesLine, unitsLine;
        const char* name = impedance ? "ZCURVE" : "CURVE";
        if (!cursor.next(namesLine) || !cursor.next(unitsLine)) {
            error = formatC("The %s table ends before its column names and units.", name);
            return false;
        }
        std::vector<std::string_view> names, units;
        // The leading tab of the names and units lines is cut off, so names[0] is the first named
        // column.
        splitFields(namesLine.substr(std::min<std::size_t>(1, namesLine.size())), '\t', 256, names);
        splitFields(unitsLine.substr(std::min<std::size_t>(1, unitsLine.size())), '\t', 256, units);
        auto column = [&](std::string_view columnName, Quantity q,
                          double sign = 1.0) -> std::optional<SourceField> {
            // The first exact name match is used; a units line with fewer fields leaves that
            // column's scale at 1.
            for (std::size_t c = 0; c < names.size(); ++c)
                if (names[c] == columnName)
                    return SourceField{q, c, sign * gamryScale(q, c < units.size() ? units[c] : ""),
                                       FieldKind::Number};
            return std::nullopt;
        };
        std::vector<SourceField> fields;
        if (impedance) {
            const auto freq = column("Freq", Quantity::Frequency);
            const auto re = column("Zreal", Quantity::ReZ);
            // Zimag is negated into -Im Z.
            const auto im = column("Zimag", Quantity::MinusImZ, -1.0);
            if (!freq || !re || !im) {
                error = "The ZCURVE table has no Freq, Zreal or Zimag column.";
                return false;
            }
            fields = {*freq, *re, *im};
            // Time, Idc and Vdc are optional and appended in that order when present.
            for (const auto& extra : {column("Time", Quantity::Time), column("Idc", Quantity::I),
                                      column("Vdc", Quantity::E)})
                if (extra) fields.push_back(*extra);
        } else {
            const auto e = column("Vf", Quantity::E);
            const auto i = column("Im", Quantity::I);
            if (!e || !i) {
                error = "The CURVE table has no Vf or Im column.";
                return false;
            }
            fields = {*e, *i};
            if (const auto t = column("T", Quantity::Time)) fields.push_back(*t);
        }
        // Rows start with a tab (the field before it is empty); the table
        // ends at the first line that does not.
        for (SourceField& field : fields) ++field.column;
        RowReader rows(records, fields, '\t');
        rows.setCycle(table.cycle);
        std::string_view line;
        // Skips the names and units lines after the TABLE line; each row then advances the number
        // before it is read.
        std::size_t number = table.lineNumber + 2;
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 100);
        std::size_t next = step;
        // The table ends at the first empty line, line without a leading tab, or the end of the
        // file.
        while (cursor.next(line) && !line.empty() && line.front() == '\t') {
            ++number;
            if (!rows.read(line, number, error)) return false;
            // Adding table.position turns the cursor offset into a file offset, so progress is a
            // share of the whole file.
            if (progress && table.position + cursor.position() >= next) {
                progress->progress(100.0 * static_cast<double>(table.position + cursor.position()) /
                                   static_cast<double>(bytes.size()));
                next = table.position + cursor.position() + step;
            }
        }
        return true;
    }
};

}  // namespace

const ImportFormat& gamryFormat() {
    // One shared instance, built on first use.
    static const GamryFormat kFormat;
    return kFormat;
}

}  // namespace quellon
