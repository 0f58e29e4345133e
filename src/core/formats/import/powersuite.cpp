// PowerSuite text exports: a tab-separated line of column names, "Frequency
// Zre  Zimg" for a spectrum (Zimg is Im Z), "E(Volts)  I(Amps)  T(Seconds)"
// for a sweep, then the rows (blanks after the tabs; lines may end in CR CR LF).
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

class PowerSuiteFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "powersuite"; }
    std::string_view name() const override { return "PowerSuite text"; }
    FileDialogText openDialog() const override {
        return {"Import PowerSuite text file.", "(PowerSuite text file) *.txt", "*.txt"};
    }
    int detect(std::string_view start) const override {
        std::vector<std::string_view> names;
        // splitFields trims each name, so the blanks after the tabs do not spoil the exact
        // comparisons below.
        splitFields(firstLine(start), '\t', 64, names);
        if (names.size() >= 3 && names[0] == "Frequency" && names[1] == "Zre" && names[2] == "Zimg")
            return 90;
        if (findColumn(names, {"Zre"}, Quantity::ReZ) &&
            findColumn(names, {"Zimg"}, Quantity::MinusImZ))
            return 70;
        if (findColumn(names, {"E"}, Quantity::E) && findColumn(names, {"I"}, Quantity::I) &&
            findColumn(names, {"T"}, Quantity::Time))
            return 50;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        std::vector<std::string_view> names;
        splitFields(firstLine(bytes), '\t', 512, names);
        const auto freq = findColumn(names, {"Frequency", "Freq"}, Quantity::Frequency);
        const auto re = findColumn(names, {"Zre", "Z'"}, Quantity::ReZ);
        // The sign -1 stores Zimg as -Im Z; the candidates are tried in order, so a "Zimg" column
        // is taken before one named "Zim".
        const auto im = findColumn(names, {"Zimg", "Zim", "Z''"}, Quantity::MinusImZ, -1.0);
        const auto e = findColumn(names, {"E", "Potential"}, Quantity::E);
        const auto i = findColumn(names, {"I", "Current"}, Quantity::I);
        std::vector<SourceField> fields;
        // With both groups named, each line must hold all five values, plus the time when its
        // column was found.
        if (freq && re && im) fields = {*freq, *re, *im};
        if (e && i) fields.insert(fields.end(), {*e, *i});
        if (fields.empty()) {
            result.reason = "Line 1 names neither Frequency, Zre and Zimg nor E and I.";
            return result;
        }
        if (const auto t = findColumn(names, {"T", "Time"}, Quantity::Time)) fields.push_back(*t);
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        cursor.next(line);
        std::size_t number = 1;
        RowReader rows(records, fields, '\t');
        // No cycle column is read, so every point is given cycle 1.
        rows.setCycle(1);
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No data lines after the column names.");
    }
};

}  // namespace

const ImportFormat& powerSuiteFormat() {
    static const PowerSuiteFormat kFormat;
    return kFormat;
}

}  // namespace quellon
