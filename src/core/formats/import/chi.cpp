// CH Instruments text exports: the date on line 1, the technique on line 2
// ("A.C. Impedance", "Linear Sweep Voltammetry", "Tafel Plot"...), head lines
// with "Instrument Model:  CHI660E", then a comma-separated line of column
// names with units ("Freq/Hz, Z'/ohm, Z"/ohm, Z/ohm, Phase/deg" or
// "Potential/V, Current/A") and the rows. Z" is Im Z.
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// Bound on the lines searched for the names line; a file whose names line comes later is refused
// with the "No line of column names" reason.
constexpr std::size_t kHeadLinesMax = 200;

// Only the first 30 lines are searched, and the first one for which keyValue finds "Instrument
// Model" decides the result: true only when its value starts with "CHI".
bool hasModel(std::string_view start) {
    LineCursor cursor(start);
    std::string_view line;
    for (std::size_t n = 0; n < 30 && cursor.next(line); ++n)
        if (auto v = keyValue(line, "Instrument Model")) return v->substr(0, 3) == "CHI";
    return false;
}

// A line of column names: comma-separated, the first a name with a unit.
bool isNamesLine(std::string_view line) {
    std::vector<std::string_view> f;
    splitFields(line, ',', 64, f);
    // The first field must hold a '/' (a name with a unit, as "Freq/Hz") and must not parse as a
    // number, so a data row such as "1e5, 2.3" is never taken for the names line.
    return f.size() >= 2 && f[0].find('/') != std::string_view::npos && !fieldNumber(f[0]);
}

class ChiFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "chi"; }
    std::string_view name() const override { return "CH Instruments text"; }
    FileDialogText openDialog() const override {
        return {"Import CH Instruments text file.", "(CH Instruments text file) *.txt", "*.txt"};
    }
    // Scores 100 when the model line names a CHI instrument, otherwise 0.
    int detect(std::string_view start) const override { return hasModel(start) ? 100 : 0; }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        // Whether head text is taken as UTF-8 is judged from the first kDetectBytes bytes only.
        const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        std::size_t number = 0;
        bool named = false;
        while (number < kHeadLinesMax && cursor.next(line)) {
            ++number;
            if (number > 2 && isNamesLine(line)) {
                named = true;
                break;
            }
            // Reached only for head lines, so the names line itself never goes into headText.
            appendHeadText(records.headText, line);
            const std::string text = sourceText(trimField(line), utf8);
            if (number == 1)
                setHeadText(records.head.dateTime, text, HeadData::kDateTimeCap);
            else if (number == 2)
                setHeadText(records.head.name, text, HeadData::kNameCap);
            else if (auto v = keyValue(line, "Note"); v && !v->empty())
                appendNote(records.head, sourceText(*v, utf8));
            else if (auto h = keyValue(line, "Header"); h && !h->empty())
                appendNote(records.head, sourceText(*h, utf8));
        }
        if (!named) {
            result.reason =
                "No line of column names (Freq/Hz, Z'/ohm... or Potential/V, Current/A) found.";
            return result;
        }
        std::vector<std::string_view> names;
        splitFields(line, ',', 64, names);
        const auto freq = findColumn(names, {"Freq"}, Quantity::Frequency);
        const auto re = findColumn(names, {"Z'"}, Quantity::ReZ);
        // Both spellings of the imaginary column are accepted, and its values are negated into -Im
        // Z.
        const auto im = findColumn(names, {"Z\"", "Z''"}, Quantity::MinusImZ, -1.0);
        const auto e = findColumn(names, {"Potential"}, Quantity::E);
        const auto i = findColumn(names, {"Current"}, Quantity::I);
        std::vector<SourceField> fields;
        // When all three impedance columns are present they win over Potential and Current.
        if (freq && re && im)
            fields = {*freq, *re, *im};
        else if (e && i)
            fields = {*e, *i};
        else {
            result.reason =
                "The column names hold neither Freq/Hz, Z'/ohm and Z\"/ohm nor Potential/V and "
                "Current/A.";
            return result;
        }
        // A Time column is optional and is appended after the required fields.
        if (const auto t = findColumn(names, {"Time"}, Quantity::Time)) fields.push_back(*t);
        RowReader rows(records, fields, ',');
        // The file holds one sweep, so every row goes to cycle 1.
        rows.setCycle(1);
        // Reading goes on from the cursor, numbering lines after `number`; the total byte count
        // lets progress be reported as a share of the file.
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No data lines after the column names.");
    }
};

}  // namespace

const ImportFormat& chiFormat() {
    // One shared instance, built on first use.
    static const ChiFormat kFormat;
    return kFormat;
}

}  // namespace quellon
