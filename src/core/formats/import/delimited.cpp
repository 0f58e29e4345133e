/*
 * Finds and reads tables of numbers in delimited text. guessDelimited tries every delimiter and
 * decimal mark on the first lines and keeps the longest trailing run of numeric lines with one
 * field count; that gives the layout and, from the line just before the run, the names line.
 * delimitedNames and guessColumnMapping turn that names line into a mapping of source columns to
 * quantities and units. The parse and format functions turn mappings and layouts into text and
 * back, checkColumnMapping rejects unusable mappings, and mappingFields turns a mapping into
 * RowReader fields. DelimitedFormat::read takes the layout and mapping from the options or guesses
 * them, skips header, blank and '#' lines, and feeds every other line to RowReader.
 */
#include "core/formats/import/delimited.h"

#include <algorithm>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/formats/import/import_format.h"
#include "core/formats/import/readers.h"

namespace quellon {

namespace {

// Lines the guess looks at, and how many bytes at most.
constexpr std::size_t kGuessLines = 200;

// A layout's ' ' stands for any run of blanks and tabs and is handed to splitFields as 0; every
// other delimiter is passed as it is.
char splitDelimiter(char layoutDelimiter) { return layoutDelimiter == ' ' ? 0 : layoutDelimiter; }

bool isBlankLine(std::string_view line) { return trimField(line).empty(); }

// Fields of a line; a trailing empty field (a line ending in the delimiter) is not one.
std::size_t fieldsOf(std::string_view line, char delimiter, std::vector<std::string_view>& out) {
    splitFields(line, splitDelimiter(delimiter), 4096, out);
    // Only one trailing empty field is dropped: "1,2," counts 2 fields, while a lone empty field
    // is kept.
    if (out.size() > 1 && out.back().empty()) out.pop_back();
    return out.size();
}

// The numbers of a line of a numeric table (two fields or more, at least
// half of them numbers); 0 for any other line.
std::size_t dataLineNumbers(const std::vector<std::string_view>& fields, char decimal) {
    if (fields.size() < 2) return 0;
    std::size_t numbers = 0;
    for (std::string_view f : fields)
        if (fieldNumber(f, decimal)) ++numbers;
    // Example: 4 fields with 2 numbers gives 2 (2 * 2 >= 4); 4 fields with 1 number gives 0.
    return numbers * 2 >= fields.size() ? numbers : 0;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    // Equal sizes and a match at offset 0 mean the whole strings match, letters compared without
    // case.
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

}  // namespace

const std::vector<MapTargetInfo>& mapTargets() {
    // The order must follow MapTarget, since mapTargetInfo indexes this table by the enum value.
    // ImZ feeds the same quantity as -ImZ with sign -1, and each first unit is the one that is
    // stored empty.
    static const std::vector<MapTargetInfo> kTargets = {
        {MapTarget::Time, "time", "Time", Quantity::Time, 1.0, {"s", "min", "h"}},
        {MapTarget::E, "E", "E", Quantity::E, 1.0, {"V", "mV"}},
        {MapTarget::I, "I", "I", Quantity::I, 1.0, {"A", "mA", "uA"}},
        {MapTarget::Frequency, "freq", "Frequency", Quantity::Frequency, 1.0, {"Hz", "kHz"}},
        {MapTarget::ReZ, "ReZ", "Re Z", Quantity::ReZ, 1.0, {"Ohm", "kOhm", "mOhm"}},
        {MapTarget::MinusImZ, "-ImZ", "-Im Z", Quantity::MinusImZ, 1.0, {"Ohm", "kOhm", "mOhm"}},
        {MapTarget::ImZ, "ImZ", "Im Z", Quantity::MinusImZ, -1.0, {"Ohm", "kOhm", "mOhm"}},
        {MapTarget::Cycle, "cycle", "Cycle", Quantity::Cycle, 1.0, {}},
    };
    return kTargets;
}

const MapTargetInfo& mapTargetInfo(MapTarget target) {
    return mapTargets()[static_cast<std::size_t>(target)];
}

std::optional<ColumnMapping> parseColumnMapping(std::string_view text, std::string& error) {
    ColumnMapping mapping;
    std::vector<std::string_view> items;
    splitFields(text, ',', 64, items);
    for (std::string_view item : items) {
        // Empty items, as from "time=1,,E=2" or a trailing comma, are passed over.
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "\"" + std::string(item) + "\" is not QUANTITY=COLUMN.";
            return std::nullopt;
        }
        const std::string_view key = trimField(item.substr(0, eq));
        std::string_view value = trimField(item.substr(eq + 1));
        std::string_view unit;
        if (const std::size_t colon = value.find(':'); colon != std::string_view::npos) {
            unit = trimField(value.substr(colon + 1));
            value = trimField(value.substr(0, colon));
        }
        const MapTargetInfo* info = nullptr;
        for (const MapTargetInfo& t : mapTargets())
            if (equalNoCase(t.key, key)) info = &t;
        if (!info) {
            error = "Unknown quantity \"" + std::string(key) +
                    "\" (use time, E, I, freq, ReZ, -ImZ, ImZ or cycle).";
            return std::nullopt;
        }
        // The integer prefix gives the column, and the double parse checks that the whole value is
        // numeric: "3x" stops at 1 of 2 characters and is refused.
        const int column = parseIntPrefix(value);
        std::size_t used = 0;
        parseDoublePrefix(value, used);
        if (column < 1 || column > 4096 || used != value.size()) {
            error = "\"" + std::string(value) + "\" is not a column number (1 to 4096).";
            return std::nullopt;
        }
        MappedColumn m{info->target, column, std::string(unit)};
        if (!unit.empty()) {
            const bool known =
                std::find(info->units.begin(), info->units.end(), unit) != info->units.end();
            if (!known) {
                error =
                    "Unknown unit \"" + std::string(unit) + "\" of " + std::string(info->key) + ".";
                return std::nullopt;
            }
            // The table's own unit is stored empty, so "E=2:V" and "E=2" give equal mappings and
            // format back as "E=2".
            if (unit == info->units.front()) m.unit.clear();
        }
        mapping.columns.push_back(m);
    }
    return mapping;
}

std::string formatColumnMapping(const ColumnMapping& mapping) {
    std::string out;
    for (const MappedColumn& m : mapping.columns) {
        if (!out.empty()) out += ',';
        out += mapTargetInfo(m.target).key;
        out += '=';
        out += std::to_string(m.column);
        // The inverse of parseColumnMapping, as "time=1,E=2,I=3:mA".
        if (!m.unit.empty()) out += ":" + m.unit;
    }
    return out;
}

std::string checkColumnMapping(const ColumnMapping& mapping) {
    if (mapping.columns.empty())
        return "No column is mapped to a quantity (for example time=1,E=2,I=3).";
    for (std::size_t i = 0; i < mapping.columns.size(); ++i) {
        const MapTargetInfo& a = mapTargetInfo(mapping.columns[i].target);
        for (std::size_t k = i + 1; k < mapping.columns.size(); ++k) {
            const MapTargetInfo& b = mapTargetInfo(mapping.columns[k].target);
            // Comparing quantities also catches ImZ with -ImZ, which share one; the same target
            // twice gets the label message instead. The first conflict found is returned.
            if (a.quantity == b.quantity)
                return a.target == b.target ? std::string(a.label) + " is mapped to two columns."
                                            : "Map either -Im Z or Im Z, not both.";
        }
    }
    return {};
}

std::vector<SourceField> mappingFields(const ColumnMapping& mapping) {
    std::vector<SourceField> fields;
    for (const MappedColumn& m : mapping.columns) {
        const MapTargetInfo& info = mapTargetInfo(m.target);
        // A unit without a known scale, or the empty one, scales by 1. The column goes from
        // 1-based to 0-based, and only time is read as a duration.
        const double scale = unitScale(info.quantity, m.unit).value_or(1.0);
        fields.push_back(
            {info.quantity, static_cast<std::size_t>(m.column - 1), info.sign * scale,
             info.target == MapTarget::Time ? FieldKind::Duration : FieldKind::Number});
    }
    return fields;
}

std::string formatLayout(const DelimitedLayout& l) {
    std::string out = "delimiter=";
    out += l.delimiter == '\t'  ? "tab"
           : l.delimiter == ' ' ? "space"
           : l.delimiter == ';' ? "semicolon"
                                : "comma";
    out += ";decimal=";
    out += l.decimal == ',' ? "comma" : "point";
    // Example: "delimiter=tab;decimal=point;header=3;names=3".
    out += formatC(";header=%d;names=%d", l.headerLines, l.namesLine);
    return out;
}

std::optional<DelimitedLayout> parseLayout(std::string_view text) {
    DelimitedLayout l;
    std::vector<std::string_view> items;
    splitFields(text, ';', 16, items);
    // Exactly four items are needed; an item without '=' or with an unknown key or value refuses
    // the whole text.
    int seen = 0;
    for (std::string_view item : items) {
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "delimiter") {
            if (value == "tab")
                l.delimiter = '\t';
            else if (value == "space")
                l.delimiter = ' ';
            else if (value == "semicolon")
                l.delimiter = ';';
            else if (value == "comma")
                l.delimiter = ',';
            else
                return std::nullopt;
        } else if (key == "decimal") {
            if (value != "comma" && value != "point") return std::nullopt;
            l.decimal = value == "comma" ? ',' : '.';
        } else if (key == "header") {
            // Header and names line counts are clamped to 0..100000.
            l.headerLines = std::clamp(parseIntPrefix(value), 0, 100000);
        } else if (key == "names") {
            l.namesLine = std::clamp(parseIntPrefix(value), 0, 100000);
        } else {
            return std::nullopt;
        }
        ++seen;
    }
    if (seen != 4) return std::nullopt;
    return l;
}

DelimitedGuess guessDelimited(std::string_view bytes) {
    // The first lines, with their line numbers (from 1); blank lines are passed over.
    struct Line {
        std::string_view text;
        int number;
    };
    std::vector<Line> lines;
    // Only the first kDetectBytes bytes and at most kGuessLines non-blank lines are judged; each
    // line keeps its line number in the file, blank lines counted.
    LineCursor cursor(cutTo(bytes, kDetectBytes));
    std::string_view l;
    int number = 0;
    while (lines.size() < kGuessLines && cursor.next(l)) {
        ++number;
        if (!isBlankLine(l)) lines.push_back({l, number});
    }
    // A last line cut by the byte limit is not judged.
    if (bytes.size() > kDetectBytes && cursor.atEnd() && lines.size() > 1) lines.pop_back();

    // The longest run of data lines wins; between runs of one length, the
    // one with more numbers (a decimal comma splits a line into fewer numbers
    // when taken for the delimiter).
    DelimitedGuess best;
    std::size_t bestRun = 0, bestNumbers = 0;
    std::vector<std::string_view> fields;
    // Ties in run length and numbers keep the earlier trial, so this order (tab, semicolon, comma,
    // space; point before comma) decides between equal readings.
    for (char delimiter : {'\t', ';', ',', ' '}) {
        for (char decimal : {'.', ','}) {
            if (decimal == delimiter) continue;
            // The data start from the first line after which every line is a
            // numeric line of the same field count.
            std::size_t start = lines.size();
            std::size_t count = 0, numbers = 0;
            // Scans backwards from the last line and stops at the first line that is not numeric
            // or has another field count; `start` ends as the first line of the run.
            for (std::size_t i = lines.size(); i-- > 0;) {
                const std::size_t n = fieldsOf(lines[i].text, delimiter, fields);
                const std::size_t lineNumbers = dataLineNumbers(fields, decimal);
                if (lineNumbers == 0 || (count != 0 && n != count)) break;
                count = n;
                numbers += lineNumbers;
                start = i;
            }
            const std::size_t run = lines.size() - start;
            // A run needs two fields or more; it wins only when strictly longer, or as long with
            // strictly more numbers.
            if (count < 2 || run == 0 || run < bestRun ||
                (run == bestRun && numbers <= bestNumbers))
                continue;
            bestRun = run;
            bestNumbers = numbers;
            best = {};
            best.columns = static_cast<int>(count);
            best.layout.delimiter = delimiter;
            best.layout.decimal = decimal;
            best.layout.headerLines = lines[start].number - 1;
            if (start > 0) {
                const std::size_t n = fieldsOf(lines[start - 1].text, delimiter, fields);
                // The line just before the run is the names line when its field count is within
                // one of the data's: 3 data fields accept 2 to 4 names.
                if (n + 1 >= count && n <= count + 1)
                    best.layout.namesLine = lines[start - 1].number;
            }
        }
    }
    // The names are read from the whole input, not only the judged part.
    if (best.columns > 0) best.names = delimitedNames(bytes, best.layout);
    return best;
}

std::vector<std::string> delimitedNames(std::string_view bytes, const DelimitedLayout& layout) {
    std::vector<std::string> names;
    // A namesLine of 0 means there is no names line, so no names.
    if (layout.namesLine < 1) return names;
    LineCursor cursor(bytes);
    std::string_view line;
    // Every line counts, blank ones too, matching the numbers guessDelimited gives; a file shorter
    // than namesLine gives no names.
    for (int n = 1; n <= layout.namesLine; ++n)
        if (!cursor.next(line)) return names;
    line = trimField(line);
    while (!line.empty() && line.front() == '#') line.remove_prefix(1);
    std::vector<std::string_view> fields;
    fieldsOf(line, layout.delimiter, fields);
    // Each name is cut to 200 bytes.
    for (std::string_view f : fields) names.emplace_back(cutTo(f, 200));
    return names;
}

ColumnMapping guessColumnMapping(const std::vector<std::string>& names) {
    struct Candidates {
        MapTarget target;
        std::initializer_list<std::string_view> names;
    };
    // Targets claim columns in this order, each at most one, and within a target the earlier
    // candidate name wins. -Im Z comes before Im Z, so "-Z''" is matched before "Z''" can be.
    static const Candidates kCandidates[] = {
        {MapTarget::Time, {"Time", "Elapsed Time", "Test Time", "T"}},
        {MapTarget::E,
         {"E", "Ewe", "<Ewe>", "Potential", "Potential applied", "WE(1).Potential", "Vf", "Voltage",
          "U"}},
        {MapTarget::I, {"I", "<I>", "Current", "WE(1).Current", "Im", "Amps"}},
        {MapTarget::Frequency, {"Frequency", "Freq", "f"}},
        {MapTarget::ReZ, {"Z'", "Zre", "Z real", "Zreal", "Re(Z)", "ReZ", "Re Z"}},
        {MapTarget::MinusImZ, {"-Z''", "-Z\"", "-Im(Z)", "-Zim", "-Zimag", "-ImZ", "-Im Z"}},
        {MapTarget::ImZ, {"Z''", "Z\"", "Zim", "Zimg", "Z imag", "Zimag", "Im(Z)", "ImZ", "Im Z"}},
        {MapTarget::Cycle, {"Cycle", "cycle number", "Cycle Index", "Cyc#"}},
    };
    ColumnMapping mapping;
    std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<bool> used(names.size(), false);
    for (const Candidates& c : kCandidates) {
        const MapTargetInfo& info = mapTargetInfo(c.target);
        // Only one form of the imaginary part.
        if (c.target == MapTarget::ImZ &&
            std::any_of(mapping.columns.begin(), mapping.columns.end(),
                        [](const MappedColumn& m) { return m.target == MapTarget::MinusImZ; }))
            continue;
        bool found = false;
        for (std::string_view candidate : c.names) {
            for (std::size_t k = 0; k < views.size() && !found; ++k) {
                if (used[k]) continue;
                // A column counts only when nameUnit matches it to the candidate and its unit has
                // a scale for the quantity; `used` keeps a column from being taken by two targets.
                const auto unit = nameUnit(views[k], candidate);
                if (!unit) continue;
                const auto scale = unitScale(info.quantity, *unit);
                if (!scale) continue;
                // The mapping's own unit of the same factor ("Ohms" is "Ohm").
                std::string unitText;
                // Stores the first of the target's units with the same scale, empty for the
                // table's unit.
                for (std::string_view u : info.units)
                    if (unitScale(info.quantity, u) == scale) {
                        unitText = u == info.units.front() ? "" : std::string(u);
                        break;
                    }
                // Columns are stored from 1, as in a mapping text.
                mapping.columns.push_back({c.target, static_cast<int>(k + 1), unitText});
                used[k] = true;
                found = true;
            }
            if (found) break;
        }
    }
    return mapping;
}

std::vector<std::vector<std::string>> previewLines(std::string_view bytes,
                                                   const DelimitedLayout& layout,
                                                   std::size_t maxLines) {
    std::vector<std::vector<std::string>> out;
    LineCursor cursor(bytes);
    std::string_view line;
    std::vector<std::string_view> fields;
    while (out.size() < maxLines && cursor.next(line)) {
        // Unlike fieldsOf, a trailing empty field is kept, and at most 256 fields are shown per
        // line.
        splitFields(line, splitDelimiter(layout.delimiter), 256, fields);
        std::vector<std::string>& row = out.emplace_back();
        for (std::string_view f : fields) row.emplace_back(cutTo(f, 200));
    }
    return out;
}

// ------------------------------------------------------------------ the reader

namespace {

class DelimitedFormat final : public ImportFormat {
  public:
    std::string_view key() const override { return "csv"; }
    std::string_view name() const override { return "Delimited text"; }
    FileDialogText openDialog() const override {
        return {"Import delimited text file.", "(Delimited text file) *.csv *.txt *.tsv *.dat",
                "*.csv *.txt *.tsv *.dat"};
    }
    // Any numeric table is delimited text, but every maker's format is surer.
    int detect(std::string_view start) const override {
        // Scores 10, below the maker formats' scores, whenever a table of two columns or more is
        // found.
        return guessDelimited(start).columns >= 2 ? 10 : 0;
    }

    ImportRead read(std::string_view bytes, const ImportOptions& options,
                    ProgressSink* progress) const override {
        ImportRead result;
        DelimitedLayout layout;
        // A given layout replaces the guess entirely, so no table check is made on it.
        if (options.layout) {
            layout = *options.layout;
        } else {
            const DelimitedGuess guess = guessDelimited(bytes);
            if (guess.columns < 2) {
                result.reason = "No table of numbers found.";
                return result;
            }
            layout = guess.layout;
        }
        const ColumnMapping mapping =
            options.mapping ? *options.mapping : guessColumnMapping(delimitedNames(bytes, layout));
        if (std::string why = checkColumnMapping(mapping); !why.empty()) {
            // A user's own mapping gets its exact fault; a guessed one gets a hint to give a
            // mapping.
            result.reason = options.mapping
                                ? why
                                : "The column names do not tell which column is which: give a "
                                  "column mapping (for example time=1,E=2,I=3).";
            return result;
        }
        ImportRecords records;
        RowReader rows(records, mappingFields(mapping), splitDelimiter(layout.delimiter),
                       layout.decimal);
        LineCursor cursor(bytes);
        std::string_view line;
        std::size_t number = 0;
        // Progress is reported about every 1% of the bytes; the step is at least 1 byte for tiny
        // inputs.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 100);
        std::size_t next = step;
        while (cursor.next(line)) {
            ++number;
            // Header lines are counted by raw line number, blank lines included, as in the guess.
            if (number <= static_cast<std::size_t>(layout.headerLines)) {
                appendHeadText(records.headText, line);
                continue;
            }
            // The blank test comes first, so front() is only reached on a non-empty trimmed line.
            if (isBlankLine(line) || trimField(line).front() == '#') continue;
            // The first row RowReader refuses ends the read, with its reason.
            if (!rows.read(line, number, result.reason)) return result;
            if (progress && cursor.position() >= next) {
                progress->progress(100.0 * static_cast<double>(cursor.position()) /
                                   static_cast<double>(bytes.size()));
                next = cursor.position() + step;
            }
        }
        // A file of header, blank and '#' lines only yields this reason instead of empty records.
        if (records.rows == 0) {
            result.reason = "No data lines found after the header.";
            return result;
        }
        result.records = std::move(records);
        return result;
    }
};

}  // namespace

const ImportFormat& delimitedFormat() {
    // One shared instance, built on first use.
    static const DelimitedFormat kFormat;
    return kFormat;
}

}  // namespace quellon
