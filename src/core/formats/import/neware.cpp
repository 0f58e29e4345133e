// Neware BTS CSV exports: one line of column names, "DataPoint,Cycle Index,
// Step Index,Step Type,Time,Cumulative Time,Current(A),Voltage(V),
// Capacity(Ah),...,Date,...", then one record per line. Times are
// "hh:mm:ss" (hours past 24 in the cumulative time); Capacity counts within
// a step; currents and capacities may be in mA and mAh.
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

char delimiterOf(std::string_view names) {
    // The delimiter is a tab only when the names hold a tab and no comma: "Cycle
    // Index<TAB>Voltage(V)" gives a tab, while any comma, as in "DataPoint,Cycle Index", gives a
    // comma.
    return names.find('\t') != std::string_view::npos && names.find(',') == std::string_view::npos
               ? '\t'
               : ',';
}

class NewareFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "neware"; }
    std::string_view name() const override { return "Neware CSV"; }
    FileDialogText openDialog() const override {
        return {"Import Neware CSV file.", "(Neware CSV file) *.csv", "*.csv"};
    }
    int detect(std::string_view start) const override {
        const std::string_view first = firstLine(start);
        auto has = [first](std::string_view s) { return first.find(s) != std::string_view::npos; };
        if ((has("Cycle Index") || has("Cycle ID")) && (has("Step Index") || has("Step ID")) &&
            has("Voltage"))
            return 100;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        records.battery = true;
        const std::string_view namesLine = firstLine(bytes);
        const char delimiter = delimiterOf(namesLine);
        std::vector<std::string_view> names;
        splitFields(namesLine, delimiter, 512, names);
        const auto cycle = findColumn(names, {"Cycle Index", "Cycle ID", "Cycle"}, Quantity::Cycle);
        const auto e = findColumn(names, {"Voltage"}, Quantity::E);
        // findColumn turns a unit suffix into a factor, so under "Current(mA)" a value of 1500 is
        // stored as 1.5 A; "Capacity(mAh)" is converted the same way.
        const auto i = findColumn(names, {"Current"}, Quantity::I);
        if (!cycle || !e || !i) {
            result.reason = "Line 1 names no Cycle Index, Voltage or Current column.";
            return result;
        }
        std::vector<SourceField> fields = {*cycle, *e, *i};
        if (auto s = findColumn(names, {"Step Index", "Step ID"}, Quantity::Step))
            fields.push_back(*s);
        if (auto q = findColumn(names, {"Capacity"}, Quantity::Charge)) fields.push_back(*q);
        // Durations: the unit may be a clock pattern ("Time(h:min:s.ms)").
        auto duration = [&names](std::initializer_list<std::string_view> candidates,
                                 Quantity q) -> std::optional<SourceField> {
            // The candidates are tried in order over all columns, so "Cumulative Time" wins over
            // "Total Time" wherever the two stand. An unknown unit falls back to factor 1, where
            // findColumn would pass the column over.
            for (std::string_view candidate : candidates)
                for (std::size_t c = 0; c < names.size(); ++c)
                    if (const auto unit = nameUnit(names[c], candidate))
                        return SourceField{q, c, unitScale(q, *unit).value_or(1.0),
                                           FieldKind::Duration};
            return std::nullopt;
        };
        if (auto t = duration({"Cumulative Time", "Total Time", "Test Time"}, Quantity::Time))
            fields.push_back(*t);
        // The plain "Time" column is the step's time; "Cumulative Time" never matches the
        // candidate "Time", because a column name must start with the candidate.
        if (auto t = duration({"Time", "Step Time", "Relative Time"}, Quantity::StepTime))
            fields.push_back(*t);
        RowReader rows(records, fields, delimiter);
        // The first candidate that names any column sets the stamp, and within that candidate the
        // leftmost column wins.
        for (std::string_view stamp : {"Date", "Realtime", "Real Time"}) {
            bool found = false;
            for (std::size_t c = 0; c < names.size() && !found; ++c)
                if (nameUnit(names[c], stamp)) {
                    rows.setStamp({c, FieldKind::StampYmd});
                    found = true;
                }
            if (found) break;
        }
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        cursor.next(line);
        std::size_t number = 1;
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No records after the column names.");
    }
};

}  // namespace

// Built once, on the first call, and shared by every caller.
const ImportFormat& newareFormat() {
    static const NewareFormat kFormat;
    return kFormat;
}

}  // namespace quellon
