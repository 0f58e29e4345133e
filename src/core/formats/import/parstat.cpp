// Parstat text exports: one
// tab-separated line of column names with units, "Potential (V)  Current (A)
// Elapsed Time (s)  Frequency (Hz)  Zre (ohms)  Zim (ohms) ...", then the
// rows. DC points (frequency 0) and spectrum points share the table; Zim is Im Z.
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

class ParstatFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "parstat"; }
    std::string_view name() const override { return "Parstat text"; }
    FileDialogText openDialog() const override {
        return {"Import Parstat text file.", "(Parstat text file) *.txt", "*.txt"};
    }
    int detect(std::string_view start) const override {
        const std::string_view first = firstLine(start);
        auto has = [first](std::string_view s) { return first.find(s) != std::string_view::npos; };
        if (has("Zre (ohms)") && has("Zim (ohms)")) return 90;
        if (has("Potential (V)") && has("Current (A)") && has("Elapsed Time (s)")) return 80;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        std::vector<std::string_view> names;
        splitFields(firstLine(bytes), '\t', 512, names);
        const auto e = findColumn(names, {"Potential"}, Quantity::E);
        const auto i = findColumn(names, {"Current"}, Quantity::I);
        const auto freq = findColumn(names, {"Frequency"}, Quantity::Frequency);
        const auto re = findColumn(names, {"Zre"}, Quantity::ReZ);
        // The sign -1 stores the source's Zim as -Im Z, so -25 ohms is kept as 25.
        const auto im = findColumn(names, {"Zim"}, Quantity::MinusImZ, -1.0);
        std::vector<SourceField> fields;
        if (e && i) fields = {*e, *i};
        // When both groups are named, each line must carry all five values; with one group, the
        // other group's quantities stay absent.
        if (freq && re && im) fields.insert(fields.end(), {*freq, *re, *im});
        if (fields.empty()) {
            result.reason =
                "Line 1 names neither Potential (V) and Current (A) nor Frequency (Hz), "
                "Zre (ohms) and Zim (ohms).";
            return result;
        }
        if (const auto t = findColumn(names, {"Elapsed Time", "Time"}, Quantity::Time))
            fields.push_back(*t);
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

const ImportFormat& parstatFormat() {
    static const ParstatFormat kFormat;
    return kFormat;
}

}  // namespace quellon
