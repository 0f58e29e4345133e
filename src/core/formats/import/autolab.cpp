// Autolab NOVA text exports. The column export ("Export ASCII data"): one
// line of column names with units in brackets, such as "Potential applied
// (V);Time (s);WE(1).Current (A)" or "Frequency (Hz);Z' (Ω);-Z'' (Ω)",
// sometimes behind a '#', then the rows, separated by ';', tabs or commas.
// Spectra are also written in the ZView text layout ("Z60W Data File").
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// Blanks and any leading '#' marks are stripped. For example, "# Time (s);WE(1).Current (A)"
// becomes "Time (s);WE(1).Current (A)".
std::string_view namesOf(std::string_view bytes) {
    std::string_view line = trimField(firstLine(bytes));
    while (!line.empty() && line.front() == '#') line.remove_prefix(1);
    return trimField(line);
}

bool isZ60W(std::string_view start) {
    return firstLine(start).find("Z60W Data File") != std::string_view::npos;
}

// A ';' anywhere wins over tabs, and tabs win over the comma default. So a names line holding both
// ';' and tabs splits on ';'.
char delimiterOf(std::string_view names) {
    if (names.find(';') != std::string_view::npos) return ';';
    if (names.find('\t') != std::string_view::npos) return '\t';
    return ',';
}

class AutolabFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "autolab"; }
    std::string_view name() const override { return "Autolab NOVA text"; }
    FileDialogText openDialog() const override {
        return {"Import Autolab NOVA text file.", "(NOVA text file) *.txt *.csv", "*.txt *.csv"};
    }
    // Scores are 90 for the ZView text layout, 85 for NOVA potential or current names, 80 for a
    // frequency plus Z' names line, and 0 otherwise.
    int detect(std::string_view start) const override {
        if (isZ60W(start)) return 90;
        const std::string_view names = namesOf(start);
        for (std::string_view mark : {"WE(1).Current", "WE(1).Potential", "Potential applied ("})
            if (names.find(mark) != std::string_view::npos) return 85;
        if (names.find("Frequency (Hz)") != std::string_view::npos &&
            names.find("Z'") != std::string_view::npos)
            return 80;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        // The ZView layout is read entirely by readZViewText; none of the column logic below
        // applies to it.
        if (isZ60W(bytes)) return readZViewText(bytes, progress);
        ImportRead result;
        ImportRecords records;
        const std::string_view namesLine = namesOf(bytes);
        const char delimiter = delimiterOf(namesLine);
        std::vector<std::string_view> names;
        splitFields(namesLine, delimiter, 512, names);
        const auto e = findColumn(names, {"WE(1).Potential", "Potential applied", "Potential", "E"},
                                  Quantity::E);
        const auto i = findColumn(names, {"WE(1).Current", "Current", "I"}, Quantity::I);
        const auto freq = findColumn(names, {"Frequency"}, Quantity::Frequency);
        const auto re = findColumn(names, {"Z'"}, Quantity::ReZ);
        // "-Z''" is looked up first so that a plain "Z''" column is used only when no negated
        // column exists.
        auto im = findColumn(names, {"-Z''"}, Quantity::MinusImZ);
        if (!im) im = findColumn(names, {"Z''"}, Quantity::MinusImZ, -1.0);
        std::vector<SourceField> fields;
        // A spectrum wins whenever frequency, Z' and Z'' are all found, and potential and current
        // then become optional extras after them. Otherwise both potential and current are
        // required.
        if (freq && re && im) {
            fields = {*freq, *re, *im};
            if (e) fields.push_back(*e);
            if (i) fields.push_back(*i);
        } else if (e && i) {
            fields = {*e, *i};
        } else {
            result.reason =
                "Line 1 names neither the potential and WE(1).Current columns nor the "
                "Frequency, Z' and -Z'' columns.";
            return result;
        }
        // Time and cycle columns are optional and always come after the required fields.
        if (const auto t = findColumn(names, {"Time", "Corrected time"}, Quantity::Time))
            fields.push_back(*t);
        if (const auto c = findColumn(names, {"Scan"}, Quantity::Cycle)) fields.push_back(*c);

        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        cursor.next(line);
        std::size_t number = 1;
        // A decimal comma: commas in a line that is not comma-separated.
        char decimal = '.';
        {
            // A separate cursor looks at the first non-blank data line without moving the main
            // one. The decimal comma is chosen only when the delimiter is not ',' and that line
            // has commas but no point. For example, "0,5;1,2E-3" with ';' gives ','.
            LineCursor probe(withoutBom(bytes).substr(cursor.position()));
            std::string_view first;
            while (probe.next(first) && trimField(first).empty()) {
            }
            if (delimiter != ',' && first.find(',') != std::string_view::npos &&
                first.find('.') == std::string_view::npos)
                decimal = ',';
        }
        RowReader rows(records, fields, delimiter, decimal);
        rows.setCycle(1);
        // The final argument is the reason given when no data line follows the names.
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No data lines after the column names.");
    }
};

}  // namespace

// A single shared instance is created on first use.
const ImportFormat& autolabFormat() {
    static const AutolabFormat kFormat;
    return kFormat;
}

}  // namespace quellon
