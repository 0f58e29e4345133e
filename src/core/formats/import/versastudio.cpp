// VersaStudio data files (.par): sections in angle brackets with "Key=value"
// lines (<Application>, <Action0>, <Experiment>...). Each <SegmentN> holds
// "Definition=" with the comma-separated column names ("E(V), I(A), Elapsed
// Time(s), ... Frequency(Hz), ... Z Real, Z Imag, ...") and then the rows up
// to </SegmentN>. Every segment becomes a cycle; Z Imag is Im Z.
#include "core/common/number.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// "<SegmentN>": the segment's number, nothing for other lines.
std::optional<int> segmentStart(std::string_view line) {
    // Trimming first lets a marker with surrounding blanks still count, and the closing
    // "</SegmentN>" never matches because its third character is '/'.
    line = trimField(line);
    // Ten characters is the shortest match: eight for "<Segment", at least one digit and the
    // closing '>'.
    if (line.size() < 10 || line.substr(0, 8) != "<Segment" || line.back() != '>')
        return std::nullopt;
    // The digits sit between index 8 and the final '>', so "<Segment12>" gives "12"; any non-digit
    // between them, such as a sign or a blank, means the line is not a segment start.
    const std::string_view digits = line.substr(8, line.size() - 9);
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // The number is capped at 1000000, and readSegment builds the matching end marker from this
    // capped value.
    return std::min(parseIntPrefix(digits), 1000000);
}

// Reads one header section and any number of segments; head keys are taken from lines between
// segments, while readSegment consumes every line of a segment up to its end marker.
class VersaStudioFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "versastudio"; }
    std::string_view name() const override { return "VersaStudio"; }
    FileDialogText openDialog() const override {
        return {"Import VersaStudio file.", "(VersaStudio file) *.par", "*.par"};
    }
    // Scores 100 for an <Application> first line plus "Name=VersaStudio", 70 for a <Segment1>
    // block with a Definition= line anywhere in the start, 30 for a bare <Application> first line,
    // and 0 otherwise.
    int detect(std::string_view start) const override {
        const bool application = trimField(firstLine(start)) == "<Application>";
        if (application && start.find("Name=VersaStudio") != std::string_view::npos) return 100;
        if (start.find("<Segment1>") != std::string_view::npos &&
            start.find("Definition=") != std::string_view::npos)
            return 70;
        return application ? 30 : 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        ImportRead result;
        ImportRecords records;
        // Whether the file's start decodes as UTF-8 decides how sourceText converts every head
        // value below.
        const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
        LineCursor cursor(withoutBom(bytes));
        std::string_view line;
        std::size_t number = 0;
        std::string date, time;
        int segments = 0;
        // Progress is reported about once per hundredth of the file, and only after a whole
        // segment, because segment lines are read inside readSegment.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 100);
        std::size_t next = step;
        while (cursor.next(line)) {
            ++number;
            if (const auto segment = segmentStart(line)) {
                // A failing segment ends the whole read with the reason readSegment wrote and no
                // records.
                if (!readSegment(cursor, number, *segment, records, result.reason)) return result;
                ++segments;
                if (progress && cursor.position() >= next) {
                    progress->progress(100.0 * static_cast<double>(cursor.position()) /
                                       static_cast<double>(bytes.size()));
                    next = cursor.position() + step;
                }
                continue;
            }
            // Only lines before the first segment go into the head text, but keys after a segment
            // are still recognised below.
            if (segments == 0) appendHeadText(records.headText, line);
            // The chain is exclusive, so a line sets at most one head field.
            if (auto v = keyValue(line, "Working Electrode Area (cm2)", '=')) {
                if (auto a = areaValue(*v)) records.head.exposedArea = *a;
            } else if (auto acquiredDate = keyValue(line, "DateAcquired", '=')) {
                date = sourceText(*acquiredDate, utf8);
            } else if (auto acquiredTime = keyValue(line, "TimeAcquired", '=')) {
                time = sourceText(*acquiredTime, utf8);
            } else if (auto reference = keyValue(line, "Reference Electrode", '=')) {
                setHeadText(records.head.referenceElectrode, sourceText(*reference, utf8),
                            HeadData::kReferenceElectrodeCap);
            } else if (auto comment = keyValue(line, "Comment", '=');
                       comment && records.head.notes.empty()) {
                appendNote(records.head, sourceText(*comment, utf8));
            }
        }
        // The time is joined with one blank only when present, so a file with a date alone keeps
        // just the date.
        setHeadText(records.head.dateTime, date + (time.empty() ? "" : " " + time),
                    HeadData::kDateTimeCap);
        if (segments == 0) {
            result.reason = "No <Segment1> data block found.";
            return result;
        }
        if (records.rows == 0) {
            result.reason = "The data blocks hold no points.";
            return result;
        }
        result.records = std::move(records);
        return result;
    }

  private:
    // Consumes lines from the Definition= line through "</SegmentN>", adding each data line to
    // records as part of cycle `segment`; `number` is the caller's line counter, kept in step so
    // row errors name the right line.
    static bool readSegment(LineCursor& cursor, std::size_t& number, int segment,
                            ImportRecords& records, std::string& error) {
        const std::string end = formatC("</Segment%d>", segment);
        std::string_view line;
        std::optional<std::string_view> definition;
        // Lines between the segment start and its Definition= line are skipped; meeting the end
        // marker or the end of the file first fails.
        while (!definition) {
            if (!cursor.next(line) || trimField(line) == end) {
                error = formatC("<Segment%d> has no Definition= line of column names.", segment);
                return false;
            }
            ++number;
            definition = keyValue(line, "Definition", '=');
        }
        std::vector<std::string_view> names;
        // At most 512 column names are kept.
        splitFields(*definition, ',', 512, names);
        const auto e = findColumn(names, {"E"}, Quantity::E);
        const auto i = findColumn(names, {"I"}, Quantity::I);
        const auto freq = findColumn(names, {"Frequency"}, Quantity::Frequency);
        const auto re = findColumn(names, {"Z Real"}, Quantity::ReZ);
        // The factor -1.0 turns Z Imag (Im Z) into the stored -Im Z, so an Im Z of -3.2 is stored
        // as 3.2.
        const auto im = findColumn(names, {"Z Imag"}, Quantity::MinusImZ, -1.0);
        std::vector<SourceField> fields;
        if (freq && re && im) fields = {*freq, *re, *im};
        if (e && i) fields.insert(fields.end(), {*e, *i});
        if (fields.empty()) {
            error = formatC(
                "<Segment%d> has neither E(V) and I(A) nor Frequency(Hz), Z Real and "
                "Z Imag columns.",
                segment);
            return false;
        }
        // Elapsed time is optional and always placed last.
        if (const auto t = findColumn(names, {"Elapsed Time"}, Quantity::Time))
            fields.push_back(*t);
        RowReader rows(records, fields, ',');
        // The cycle number is the segment's own number, so "<Segment3>" rows form cycle 3 even if
        // segments are missing or out of order.
        rows.setCycle(segment);
        while (cursor.next(line)) {
            ++number;
            if (trimField(line) == end) return true;
            // Blank lines inside a segment are skipped rather than read as rows.
            if (trimField(line).empty()) continue;
            if (!rows.read(line, number, error)) return false;
        }
        // Reaching the end of the file before the end marker fails, even after rows were read.
        error = formatC("<Segment%d> has no end %s: the file is cut.", segment, end.c_str());
        return false;
    }
};

}  // namespace

const ImportFormat& versaStudioFormat() {
    // A function-local static is built once on first call and every caller shares the same
    // instance.
    static const VersaStudioFormat kFormat;
    return kFormat;
}

}  // namespace quellon
