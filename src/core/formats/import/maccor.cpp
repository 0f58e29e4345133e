// Maccor battery tester text exports: line 1 "Today's Date ...  Date of
// Test:<TAB>date<TAB> Filename:<TAB>path Procedure: name<TAB>Comment/Barcode:
// text", then the tab-separated column names "Rec#  Cyc#  Step  Test (Sec)
// Step (Sec)  Amp-hr  Watt-hr  Amps  Volts  State  ES  DPt Time ...", then
// one record per line. Amp-hr counts within a charge or discharge.
#include "core/common/text.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

constexpr std::size_t kNamesLineMax = 10;

// A names line starts with "Rec#" once blanks, CR and quotes are trimmed, and holds "Cyc#"
// somewhere on the line.
bool isNamesLine(std::string_view line) {
    line = trimField(line);
    return line.substr(0, 4) == "Rec#" && line.find("Cyc#") != std::string_view::npos;
}

// The text after `key` up to the next tab.
std::optional<std::string_view> after(std::string_view line, std::string_view key) {
    const std::size_t at = findNoCase(line, key);
    if (at == std::string_view::npos) return std::nullopt;
    // With "Date of Test:<TAB>X<TAB> Filename:..." and the key "Date of Test:", the tabs and
    // blanks after the key are skipped and "X" is returned; with no later tab the rest of the line
    // is taken.
    std::string_view rest = line.substr(at + key.size());
    while (!rest.empty() && (rest.front() == '\t' || rest.front() == ' ')) rest.remove_prefix(1);
    return trimField(rest.substr(0, rest.find('\t')));
}

class MaccorFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "maccor"; }
    std::string_view name() const override { return "Maccor text"; }
    FileDialogText openDialog() const override {
        return {"Import Maccor text file.", "(Maccor text file) *.txt *.0*", "*.txt *.0*"};
    }
    // 100 for the head line a Maccor export starts with, 90 when only the names line is found
    // among the first kNamesLineMax lines.
    int detect(std::string_view start) const override {
        const std::string_view first = firstLine(start);
        if (first.find("Today's Date") != std::string_view::npos &&
            first.find("Date of Test") != std::string_view::npos)
            return 100;
        LineCursor cursor(start);
        std::string_view line;
        for (std::size_t n = 0; n < kNamesLineMax && cursor.next(line); ++n)
            if (isNamesLine(line)) return 90;
        return 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        records.battery = true;
        // The encoding is judged once, from the first kDetectBytes, and applies to every head
        // field that sourceText converts below.
        const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        std::size_t number = 0;
        bool named = false;
        // number counts the lines consumed, so the line numbers in a data line's error reason go
        // on from the head; after the break, line still holds the names line.
        while (number < kNamesLineMax && cursor.next(line)) {
            ++number;
            if (isNamesLine(line)) {
                named = true;
                break;
            }
            appendHeadText(records.headText, line);
            if (auto v = after(line, "Date of Test:"))
                setHeadText(records.head.dateTime, sourceText(*v, utf8), HeadData::kDateTimeCap);
            if (auto v = after(line, "Filename:")) {
                std::string_view path = *v;
                // The procedure can follow the path inside the same tab-delimited field, so the
                // path is cut before " Procedure:"; when that text is absent the whole field is
                // kept.
                path = path.substr(0, findNoCase(path, " Procedure:"));
                setHeadText(records.head.name, sourceText(fileNameOf(path), utf8),
                            HeadData::kNameCap);
            }
            if (auto v = after(line, "Procedure:"))
                setHeadText(records.head.environment, sourceText(*v, utf8),
                            HeadData::kEnvironmentCap);
            if (auto v = after(line, "Comment/Barcode:"))
                setHeadText(records.head.notes, sourceText(*v, utf8), HeadData::kNotesCap);
        }
        if (!named) {
            result.reason = "No \"Rec#  Cyc#  Step ...\" line of column names found.";
            return result;
        }
        std::vector<std::string_view> names;
        splitFields(line, '\t', 512, names);
        // Cycle, voltage and current are required and lead the fields; the cycle comes from a
        // column, so setCycle is not called.
        const auto cycle = findColumn(names, {"Cyc#", "Cycle"}, Quantity::Cycle);
        const auto e = findColumn(names, {"Volts", "Voltage"}, Quantity::E);
        const auto i = findColumn(names, {"Amps", "Current"}, Quantity::I);
        if (!cycle || !e || !i) {
            result.reason = "The column names hold no Cyc#, Amps or Volts column.";
            return result;
        }
        std::vector<SourceField> fields = {*cycle, *e, *i};
        // In the export the plain "Step" column comes before "Step (Sec)", and findColumn takes
        // the first column that matches.
        if (auto s = findColumn(names, {"Step"}, Quantity::Step)) fields.push_back(*s);
        if (auto t = findColumn(names, {"Test (Sec)", "Test Time", "TestTime"}, Quantity::Time)) {
            // Read as a duration, so both plain seconds and "h:mm:ss" values are accepted.
            t->kind = FieldKind::Duration;
            fields.push_back(*t);
        }
        if (auto t =
                findColumn(names, {"Step (Sec)", "Step Time", "StepTime"}, Quantity::StepTime)) {
            t->kind = FieldKind::Duration;
            fields.push_back(*t);
        }
        if (auto q = findColumn(names, {"Amp-hr", "Capacity"}, Quantity::Charge))
            fields.push_back(*q);
        RowReader rows(records, fields, '\t');
        // The stamp column is optional; when several columns are named "DPt Time" the last one is
        // kept, because each match replaces the stamp.
        for (std::size_t c = 0; c < names.size(); ++c)
            if (trimField(names[c]) == "DPt Time") rows.setStamp({c, FieldKind::StampMdy});
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No records after the column names.");
    }
};

}  // namespace

// Built once, on the first call, and shared by every caller.
const ImportFormat& maccorFormat() {
    static const MaccorFormat kFormat;
    return kFormat;
}

}  // namespace quellon
