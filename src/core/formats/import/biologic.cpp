// BioLogic EC-Lab text exports (.mpt): "EC-Lab ASCII FILE", then "Nb header
// lines : N"; line N holds the tab-separated column names with their units
// ("freq/Hz", "Re(Z)/Ohm", "-Im(Z)/Ohm", "time/s", "Ewe/V", "<I>/mA",
// "cycle number"), the data follow. An export without its header starts
// with the names line. Numbers may carry a decimal comma.
#include <algorithm>

#include "core/common/number.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// The trimmed first line must equal this text exactly, with case counted. That match selects the
// full-header path and the top detection score.
constexpr std::string_view kSignature = "EC-Lab ASCII FILE";

// A tab is required together with at least one of the three unit-tagged names, so a single-column
// line never qualifies.
bool namesLineLike(std::string_view line) {
    return line.find('\t') != std::string_view::npos &&
           (line.find("freq/Hz") != std::string_view::npos ||
            line.find("Ewe/V") != std::string_view::npos ||
            line.find("time/s") != std::string_view::npos);
}

class BiologicFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "biologic"; }
    std::string_view name() const override { return "BioLogic EC-Lab text"; }
    FileDialogText openDialog() const override {
        return {"Import BioLogic EC-Lab text file.", "(EC-Lab text file) *.mpt", "*.mpt"};
    }
    // Scores are 100 for the EC-Lab signature, 60 for a headerless export whose first line is the
    // names line, and 0 otherwise.
    int detect(std::string_view start) const override {
        const std::string_view first = trimField(firstLine(start));
        if (first == kSignature) return 100;
        return namesLineLike(first) ? 60 : 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        // The UTF-8 decision looks only at the first kDetectBytes of the file. It governs how
        // sourceText converts every header value.
        const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        std::size_t number = 0;
        // number counts the lines consumed so far, so it is 1 after this first line.
        if (!cursor.next(line)) {
            result.reason = "The file is empty.";
            return result;
        }
        ++number;
        std::string_view names = line;
        if (trimField(line) == kSignature) {
            appendHeadText(records.headText, line);
            std::optional<std::string_view> count;
            if (cursor.next(line)) ++number, count = keyValue(line, "Nb header lines");
            const int headerLines = count ? parseIntPrefix(*count) : 0;
            if (headerLines < 3) {
                result.reason = "No \"Nb header lines\" count on line 2.";
                return result;
            }
            bool titled = false;
            while (number < static_cast<std::size_t>(headerLines)) {
                if (!cursor.next(line)) {
                    result.reason =
                        formatC("The file ends inside its %d header lines.", headerLines);
                    return result;
                }
                ++number;
                if (number == static_cast<std::size_t>(headerLines)) break;
                appendHeadText(records.headText, line);
                headLine(line, utf8, records.head, titled);
            }
            names = line;
        } else if (!namesLineLike(line)) {
            result.reason =
                "Neither \"EC-Lab ASCII FILE\" nor a line of column names (freq/Hz, Ewe/V, "
                "time/s) on line 1.";
            return result;
        }

        std::vector<std::string_view> columns;
        splitFields(names, '\t', 512, columns);
        const auto freq = findColumn(columns, {"freq"}, Quantity::Frequency);
        const auto re = findColumn(columns, {"Re(Z)"}, Quantity::ReZ);
        const auto im = findColumn(columns, {"-Im(Z)"}, Quantity::MinusImZ);
        // Both the plain and the averaged ("<...>") potential names are accepted, tried in this
        // order.
        const auto e = findColumn(columns, {"Ewe", "<Ewe>", "Ecell", "<Ecell>"}, Quantity::E);
        const auto i = findColumn(columns, {"<I>", "I"}, Quantity::I);
        std::vector<SourceField> fields;
        // Either impedance column alone commits the file to a spectrum. A spectrum then needs freq
        // and both Re(Z) and -Im(Z), and the error message names what is missing. Files without
        // impedance columns need both potential and current.
        if (re || im) {
            if (!freq) {
                result.reason = "Re(Z)/Ohm and -Im(Z)/Ohm columns but no freq/Hz column found.";
                return result;
            }
            if (!re || !im) {
                result.reason = "The spectrum needs both a Re(Z)/Ohm and a -Im(Z)/Ohm column.";
                return result;
            }
            fields = {*freq, *re, *im};
            if (e) fields.push_back(*e);
            if (i) fields.push_back(*i);
        } else if (e && i) {
            fields = {*e, *i};
        } else {
            result.reason =
                "No freq/Hz, Re(Z)/Ohm and -Im(Z)/Ohm columns, and no Ewe/V and I/mA columns "
                "found.";
            return result;
        }
        // "time" and "cycle number" are optional and always appended after the required fields.
        if (const auto t = findColumn(columns, {"time"}, Quantity::Time)) fields.push_back(*t);
        if (const auto c = findColumn(columns, {"cycle number"}, Quantity::Cycle))
            fields.push_back(*c);

        // A decimal comma shows in the first data line: commas and no points.
        const std::size_t dataStart = cursor.position();
        char decimal = '.';
        {
            // The first non-blank data line is probed without moving the main cursor. Because the
            // delimiter is always a tab here, any comma in that line with no point means a decimal
            // comma. For example, "1,5E3\t12,3" gives ','.
            LineCursor probe(withoutBom(bytes).substr(dataStart));
            std::string_view first;
            while (probe.next(first) && trimField(first).empty()) {
            }
            if (first.find(',') != std::string_view::npos &&
                first.find('.') == std::string_view::npos)
                decimal = ',';
        }
        RowReader rows(records, fields, '\t', decimal);
        rows.setCycle(1);  // when no column numbers the cycles
        return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                                "No data lines after the column names.");
    }

  private:
    // "Key : value" lines of the header.
    static void headLine(std::string_view line, bool utf8, HeadData& head, bool& titled) {
        // Keys are tested in this order and the first match wins. A non-blank line that matches no
        // key becomes the name only while titled is false. titled is passed by reference, so every
        // later unkeyed line is ignored.
        if (auto v = keyValue(line, "Acquisition started on")) {
            setHeadText(head.dateTime, sourceText(*v, utf8), HeadData::kDateTimeCap);
        } else if (auto area = keyValue(line, "Electrode surface area")) {
            // The area is set only when areaValue yields a value; otherwise exposedArea keeps
            // whatever it held before.
            if (auto a = areaValue(*area)) head.exposedArea = *a;
        } else if (auto comments = keyValue(line, "Comments")) {
            // Empty Comments lines are skipped, and each non-empty one is appended as a separate
            // note.
            if (!comments->empty()) appendNote(head, sourceText(*comments, utf8));
        } else if (auto material = keyValue(line, "Electrode material")) {
            setHeadText(head.material, sourceText(*material, utf8), HeadData::kMaterialCap);
        } else if (auto electrolyte = keyValue(line, "Electrolyte")) {
            setHeadText(head.environment, sourceText(*electrolyte, utf8),
                        HeadData::kEnvironmentCap);
        } else if (auto reference = keyValue(line, "Reference electrode")) {
            setHeadText(head.referenceElectrode, sourceText(*reference, utf8),
                        HeadData::kReferenceElectrodeCap);
        } else if (auto user = keyValue(line, "User")) {
            setHeadText(head.idSign, sourceText(*user, utf8), HeadData::kIdSignCap);
        } else if (!titled && !trimField(line).empty()) {
            // The technique's name is the first line after the count.
            setHeadText(head.name, sourceText(line, utf8), HeadData::kNameCap);
            // Setting this stops any later unkeyed line from replacing the name.
            titled = true;
        }
    }
};

}  // namespace

// A single shared instance is created on first use.
const ImportFormat& biologicFormat() {
    static const BiologicFormat kFormat;
    return kFormat;
}

}  // namespace quellon
