// ZPlot / ZView impedance files (.z). Two layouts:
// - "ZPLOT2 ASCII": "  Key:   value" head lines up to "End Comments"; the
//   line before it names the tab-separated columns (Freq(Hz), Ampl, Bias,
//   Time(Sec), Z'(a), Z''(b), GD, Err, Range); the data follow.
// - the ZView text layout ("ZPlotW Data File", and "Z60W Data File" as
//   Autolab writes it): quoted head lines, a quoted line of column names
//   starting with Freq, then rows of the same nine columns separated by
//   commas or blanks.
// Z''(b) is Im Z (negative for a capacitive arc).
#include "core/common/number.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// Only a trimmed first line starting with "ZPLOT2 ASCII" counts; substr keeps a shorter line from
// going out of range.
bool isZPlot2(std::string_view start) {
    return trimField(firstLine(start)).substr(0, 12) == "ZPLOT2 ASCII";
}

// Either title may appear anywhere in the first line, not only at its start.
bool isZView(std::string_view start) {
    const std::string_view first = firstLine(start);
    return first.find("ZPlotW Data File") != std::string_view::npos ||
           first.find("Z60W Data File") != std::string_view::npos;
}

// Reads head lines up to "End Comments", takes the column names from the line just before it, then
// reads every following line as a row of cycle 1.
ImportRead readZPlot2(std::string_view bytes, ProgressSink* progress) {
    ImportRead result;
    ImportRecords records;
    const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
    LineCursor cursor(bytes);
    std::string_view line, previous;
    std::size_t number = 0;
    std::string date, time;
    bool ended = false;
    // `previous` always holds the last head line read, so once the loop stops at "End Comments" it
    // is the column-name line.
    while (cursor.next(line)) {
        ++number;
        // The whole trimmed line must equal "End Comments"; a line that only contains it stays in
        // the head.
        if (trimField(line) == "End Comments") {
            ended = true;
            break;
        }
        appendHeadText(records.headText, line);
        if (auto v = keyValue(line, "Date"))
            date = sourceText(*v, utf8);
        else if (auto timeText = keyValue(line, "Time"))
            time = sourceText(*timeText, utf8);
        else if (auto potential = keyValue(line, "Open Circuit Potential (V)"))
            appendNote(records.head, "EOC " + sourceText(*potential, utf8) + " V");
        previous = line;
    }
    // Without the end line the head would swallow the whole file, so the read fails instead.
    if (!ended) {
        result.reason = "No \"End Comments\" line ends the head.";
        return result;
    }
    setHeadText(records.head.dateTime, date + (time.empty() ? "" : " " + time),
                HeadData::kDateTimeCap);

    std::vector<std::string_view> names;
    // Column names are tab-separated and at most 64 are kept.
    splitFields(previous, '\t', 64, names);
    const auto freq = findColumn(names, {"Freq"}, Quantity::Frequency);
    // The fuller spelling is tried first, with the bare Z' as a second choice.
    const auto re = findColumn(names, {"Z'(a)", "Z'"}, Quantity::ReZ);
    // Z'' is Im Z, so the -1.0 factor stores -Im Z: a capacitive point with Z'' = -12.5 becomes
    // 12.5.
    const auto im = findColumn(names, {"Z''(b)", "Z''"}, Quantity::MinusImZ, -1.0);
    if (!freq || !re || !im) {
        result.reason =
            "The line before \"End Comments\" does not name the Freq(Hz), Z'(a) and Z''(b) "
            "columns.";
        return result;
    }
    std::vector<SourceField> fields = {*freq, *re, *im};
    // Time is optional and, when found, is added after the three impedance fields.
    if (const auto t = findColumn(names, {"Time"}, Quantity::Time)) fields.push_back(*t);
    // Delimiter 0 is the value the ZView reader below also picks when its first row holds no
    // comma.
    RowReader rows(records, fields, 0);
    rows.setCycle(1);
    // Every remaining line is read as a row; the message is used when none are found.
    return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                            "No data lines after \"End Comments\".");
}

}  // namespace

// Collects the head up to the quoted column line, taking the date stamp and the comment that
// follows it, then reads rows by fixed column positions, since the nine columns always come in one
// order.
ImportRead readZViewText(std::string_view bytes, ProgressSink* progress) {
    ImportRead result;
    ImportRecords records;
    const bool utf8 = looksUtf8(cutTo(bytes, kDetectBytes));
    LineCursor cursor(withoutBom(bytes));
    std::string_view line;
    std::size_t number = 0;
    bool named = false;
    bool afterDate = false;
    while (cursor.next(line)) {
        ++number;
        const std::string_view text = trimField(line);
        // The column line is the first one that holds a quote and names both Freq and Z'.
        if (line.find('"') != std::string_view::npos &&
            text.find("Freq") != std::string_view::npos &&
            text.find("Z'") != std::string_view::npos) {
            named = true;
            break;
        }
        appendHeadText(records.headText, line);
        if (auto v = keyValue(text, "Date")) {
            // "Date: 12-17-2019    Time: 16:24:35"
            std::string stamp = sourceText(*v, utf8);
            // A stamp of the form "d    Time: t" is split at "Time:", skipping its five
            // characters, and rejoined as "d t" with one blank; both parts are trimmed again by
            // sourceText.
            if (const std::size_t at = stamp.find("Time:"); at != std::string::npos) {
                std::string clock = sourceText(std::string_view(stamp).substr(at + 5), false);
                stamp = sourceText(std::string_view(stamp).substr(0, at), false);
                if (!clock.empty()) stamp += " " + clock;
            }
            setHeadText(records.head.dateTime, stamp, HeadData::kDateTimeCap);
            afterDate = true;
        } else if (afterDate) {
            // The comment line follows the date.
            if (!text.empty() && line.find('"') == std::string_view::npos)
                appendNote(records.head, sourceText(text, utf8));
            afterDate = false;
        }
        // The search stops after 1000 head lines, so a file without a column line by then is
        // refused below.
        if (number > 1000) break;
    }
    if (!named) {
        result.reason = "No quoted column line (Freq(Hz) ... Z'(a) Z''(b)) found.";
        return result;
    }
    // The nine columns in their fixed order: Freq(Hz), Ampl, Bias, Time(Sec),
    // Z'(a), Z''(b), GD, Err, Range; commas or blanks between them.
    const std::size_t dataStart = cursor.position();
    char delimiter = 0;
    {
        // A separate cursor looks ahead at the first non-blank row without moving the main cursor
        // past it.
        LineCursor probe(withoutBom(bytes).substr(dataStart));
        std::string_view first;
        while (probe.next(first) && trimField(first).empty()) {
        }
        // One comma in that first row makes every row comma-separated; otherwise delimiter 0
        // applies to all rows.
        if (first.find(',') != std::string_view::npos) delimiter = ',';
    }
    // Positions are fixed: frequency at 0, time at 3, Z' at 4 and Z'' at 5, the last negated to
    // -Im Z.
    RowReader rows(records,
                   {{Quantity::Frequency, 0, 1.0, FieldKind::Number},
                    {Quantity::ReZ, 4, 1.0, FieldKind::Number},
                    {Quantity::MinusImZ, 5, -1.0, FieldKind::Number},
                    {Quantity::Time, 3, 1.0, FieldKind::Number}},
                   delimiter);
    rows.setCycle(1);
    return readRecordsToEnd(cursor, number, rows, records, bytes.size(), progress,
                            "No data lines after the column line.");
}

namespace {

class ZPlotFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "zplot"; }
    std::string_view name() const override { return "ZPlot / ZView"; }
    FileDialogText openDialog() const override {
        return {"Import ZPlot / ZView file.", "(ZPlot / ZView file) *.z", "*.z"};
    }
    // ZPLOT2 and ZPlotW titles score 100; a Z60W title scores only 70.
    int detect(std::string_view start) const override {
        if (isZPlot2(start)) return 100;
        const std::string_view first = firstLine(start);
        if (first.find("ZPlotW Data File") != std::string_view::npos) return 100;
        if (first.find("Z60W Data File") != std::string_view::npos) return 70;
        return 0;
    }
    ImportRead read(std::string_view bytes, const ImportOptions&,
                    ProgressSink* progress) const override {
        // The layout is chosen again from the whole file's first line, with ZPLOT2 tested first.
        if (isZPlot2(bytes)) return readZPlot2(bytes, progress);
        if (isZView(bytes)) return readZViewText(bytes, progress);
        ImportRead result;
        result.reason = "Line 1 is neither \"ZPLOT2 ASCII\" nor a ZView data file title.";
        return result;
    }
};

}  // namespace

const ImportFormat& zplotFormat() {
    static const ZPlotFormat kFormat;
    return kFormat;
}

}  // namespace quellon
