/*
 * Turns files of the registered import formats into data sets, and such data sets back into files.
 * importFile reads the whole file and picks a format by key or by detectImportFormat. importBytes
 * then runs that format's read into ImportRecords, and buildImportedDataSet checks the target
 * family and fills its table. importIntoWorkspace wraps this with the workspace's slot refusals
 * and opens the result in a slot. writeImportedDataSet writes a data set out with its family's
 * header and row layout, refusing the data set's own source path. One static format list serves
 * both key lookup and detection, so its order settles ties in detection.
 */
#include "core/formats/import/import_format.h"

#include <algorithm>
#include <new>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/import/readers.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "core/formats/vantor0961.h"
#include "core/formats/vantorcorr.h"

namespace quellon {

namespace {

// Message for any read error that the switch in importFile does not name; it is the default branch
// there.
const Message kNoFile{"Error!", "File does not exist."};

// Any value other than FILE_VANTOR0961, including 0, gets the VantorCorr title.
std::string_view familyTitle(int family) {
    return family == FILE_VANTOR0961 ? "Vantor 0961" : "VantorCorr";
}

// Records count as an impedance spectrum when any one of frequency, real part or negative
// imaginary part is present, even without the other two; buildImportedDataSet uses this to refuse
// the FILE_VANTOR0961 family.
bool isImpedance(const ImportRecords& r) {
    return r.has(Quantity::Frequency) || r.has(Quantity::ReZ) || r.has(Quantity::MinusImZ);
}

// Value i of quantity q narrowed to float, or 0 when the records lack q; i must be below r.rows.
float cell(const ImportRecords& r, Quantity q, std::size_t i) {
    return r.has(q) ? static_cast<float>(r.column(q)[i]) : 0.0f;
}

// VantorCorr: index, time, I, Uwe, Uce, temp, Uext1, Uext2, Freq, ReZx, -ImZx, Cycle.
void fillVantorCorr(const ImportRecords& r, DataTable& t) {
    // Column numbers below (1 index, 2 to 4 and 9 to 11 values, 12 cycle) refer to the layout set
    // up here; appendRows must come first because the loops write by position, not by push_back.
    makeVantorCorrReader()->setupColumns(t, kVantorCorrColumnHead);
    t.appendRows(static_cast<int>(r.rows));
    // Column number to quantity; columns 5 to 8 have no source quantity and keep what appendRows
    // gave them.
    const std::pair<int, Quantity> values[] = {{2, Quantity::Time}, {3, Quantity::I},
                                               {4, Quantity::E},    {9, Quantity::Frequency},
                                               {10, Quantity::ReZ}, {11, Quantity::MinusImZ}};
    std::vector<std::int32_t>& index = t.column(1).ints;
    std::vector<std::int32_t>& cycle = t.column(12).ints;
    // Three rows without a cycle quantity give index 1, 2, 3 and cycle 1, 1, 1.
    for (std::size_t i = 0; i < r.rows; ++i) {
        index[i] = static_cast<std::int32_t>(i + 1);
        cycle[i] = r.has(Quantity::Cycle) ? cutToInt(r.column(Quantity::Cycle)[i]) : 1;
    }
    for (const auto& [c, q] : values) {
        // Absent quantities are skipped, leaving those columns as appendRows made them.
        if (!r.has(q)) continue;
        std::vector<float>& column = t.column(c).values;
        const std::vector<double>& source = r.column(q);
        // RowReader::read refuses values beyond float range, so rows it stored narrow without
        // overflow.
        for (std::size_t i = 0; i < r.rows; ++i) column[i] = static_cast<float>(source[i]);
    }
}

std::string dateText(const DateTime& t) {
    return formatC("%04d-%02d-%02d", t.year, t.month, t.day);
}
// Hour 9, minute 5, second 3 gives "09:05:03"; every part is zero-padded to two digits.
std::string clockText(const DateTime& t) {
    return formatC("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

// Vantor 0961: date, time, sumTime, cycle, step, stepTime, uBat, iBat, Qstep,
// Qsum, uCell1..8, Temp, ovt, oct, ext, ove.
void fillVantor0961(const ImportRecords& r, DataTable& t) {
    // The 0961 layout comes from its reader and column head; appendRows sizes the table so
    // texts[i] below can be written by index.
    makeVantor0961Reader()->setupColumns(t, vantor0961ColumnHead());
    t.appendRows(static_cast<int>(r.rows));
    // The first stamp is the zero point for elapsed seconds when the file has stamps but no time
    // column; without stamps it stays default and is unused.
    const DateTime first = r.stamped && r.rows > 0 ? r.stamps.front() : DateTime{};
    for (std::size_t i = 0; i < r.rows; ++i) {
        const int row = static_cast<int>(i + 1);
        // Elapsed seconds come from the time column through cutToInt, else from the distance to
        // the first stamp, else they stay 0.
        std::int32_t sumTime = 0;
        if (r.has(Quantity::Time))
            sumTime = cutToInt(r.column(Quantity::Time)[i]);
        else if (r.stamped)
            sumTime = cutToInt(secondsBetween(false, r.stamps[i], first));
        // Points without a date and time of their own get those of their
        // seconds, as the exports write them.
        DateTime stamp;
        // Without stamps, date and clock are derived from sumTime, so a file with neither stamps
        // nor times gives every row the stamp of 0 seconds.
        if (r.stamped)
            stamp = r.stamps[i];
        else
            dateFromSeconds(static_cast<float>(sumTime), stamp);
        t.column(1).texts[i] = dateText(stamp);
        t.column(2).texts[i] = clockText(stamp);
        t.setInt(row, 3, sumTime);
        // Cycle and step default to 1 and step time to the total time, so a file with neither
        // reads as one cycle of one step lasting the whole run.
        t.setInt(row, 4, r.has(Quantity::Cycle) ? cutToInt(r.column(Quantity::Cycle)[i]) : 1);
        t.setInt(row, 5, r.has(Quantity::Step) ? cutToInt(r.column(Quantity::Step)[i]) : 1);
        t.setInt(row, 6,
                 r.has(Quantity::StepTime) ? cutToInt(r.column(Quantity::StepTime)[i]) : sumTime);
        // Columns 7 to 9 get voltage, current and step charge, 0 where absent; nothing writes to
        // the higher columns here.
        t.setValue(row, 7, cell(r, Quantity::E, i));
        t.setValue(row, 8, cell(r, Quantity::I, i));
        t.setValue(row, 9, cell(r, Quantity::Charge, i));
    }
}

// "  <label padded to 30 characters><value>", as the VantorCorr header writes.
std::string padded(std::string_view label, std::string_view value) {
    // Short labels are padded with spaces to 30 characters, and longer ones are not cut: "  pH
    // value" (10 characters) gets 20 spaces before its value.
    std::string line(label);
    if (line.size() < 30) line.resize(30, ' ');
    line.append(value);
    return line;
}

// An empty head text is written as "*", so no field in the notes block is blank.
std::string orStar(const std::string& s) { return s.empty() ? "*" : s; }

// The export header with the data set's own head data in its notes block.
std::vector<std::string> vantorCorrHeader(const DataSet& data, const DateTime& now) {
    std::vector<std::string> h = vantorCorrExportHeader(data, now);
    // The 11 lines right after "Experiment notes" are overwritten; the header comes back unchanged
    // when that line is missing or fewer than 11 lines follow it.
    const auto notes = std::find(h.begin(), h.end(), "Experiment notes");
    if (notes == h.end() || h.end() - notes < 12) return h;
    const HeadData& d = data.head;
    // Numbers use %f, so a pH of 7 is written "7.000000"; rest potential is always 0; empty notes
    // become "Imported from " plus the source path.
    const std::string lines[11] = {
        padded("  name", orStar(d.name)),
        padded("  ID sign", orStar(d.idSign)),
        padded("  data and time of run", orStar(d.dateTime)),
        padded("  environment", orStar(d.environment)),
        padded("  material of sample", orStar(d.material)),
        padded("  reference electrode", orStar(d.referenceElectrode)),
        padded("  pH value", formatC("%f", static_cast<double>(d.pH))),
        padded("  rest potential", formatC("%f", 0.0)),
        padded("  exposed area", formatC("%f", static_cast<double>(d.exposedArea))),
        padded("  temperature", formatC("%f", static_cast<double>(d.temperature))),
        padded("  notes", d.notes.empty() ? "Imported from " + data.path : d.notes),
    };
    // Copies over existing lines rather than inserting, so the header keeps its length.
    std::copy(std::begin(lines), std::end(lines), notes + 1);
    return h;
}

std::vector<std::string> vantor0961Header(const DataSet& data) {
    const HeadData& d = data.head;
    // Unlike the other family's header, empty head fields stay empty here, with no "*".
    return {"Exported   KORVAN 0961 ASCII data file",
            "",
            "Operator: " + d.name,
            "Battery: " + d.idSign,
            "Description: " + d.environment,
            "Annotation: " + d.notes,
            "",
            std::string(vantor0961ColumnHead())};
}

// The file name's extension with its dot and ASCII letters lowered: "run.DTA" gives ".dta", and a
// name without a dot gives "". Only the part fileNameOf returns is searched, so a dot in a
// directory does not count.
std::string lowerExtension(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

const std::vector<const ImportFormat*>& importFormats() {
    // Built once on the first call. The order is the menu order, with the delimited format last,
    // and decides ties in detection.
    static const std::vector<const ImportFormat*> kFormats = {
        &gamryFormat(),  &biologicFormat(), &zplotFormat(),       &autolabFormat(),
        &chiFormat(),    &parstatFormat(),  &versaStudioFormat(), &powerSuiteFormat(),
        &maccorFormat(), &newareFormat(),   &delimitedFormat()};
    return kFormats;
}

// Exact, case-sensitive comparison of keys; the first match wins, and null is returned when none
// matches.
const ImportFormat* importFormat(std::string_view key) {
    for (const ImportFormat* f : importFormats())
        if (f->key() == key) return f;
    return nullptr;
}

const ImportFormat* detectImportFormat(std::string_view bytes) {
    // Every detect sees at most kDetectBytes bytes.
    const std::string_view start = cutTo(bytes, kDetectBytes);
    const ImportFormat* best = nullptr;
    int bestConfidence = 0;
    for (const ImportFormat* f : importFormats()) {
        const int c = f->detect(start);
        // Only a confidence above 0 and above every earlier one wins, so all-zero detection gives
        // null, and equal scores keep the earlier format: 40, 90, 90 picks the second.
        if (c > bestConfidence) best = f, bestConfidence = c;
    }
    return best;
}

int importFamilyFor(const ImportRecords& records) {
    return records.battery ? FILE_VANTOR0961 : FILE_VANTORCORR;
}

ImportResult buildImportedDataSet(ImportRecords&& records, int family, std::string_view formatName,
                                  const std::string& path) {
    ImportResult result;
    // 0 means the family is chosen from the records; any other value must name one of the two
    // families.
    if (family == 0) family = importFamilyFor(records);
    if (family != FILE_VANTORCORR && family != FILE_VANTOR0961) {
        result.message =
            Message{"Error!", "Imported data go into a VantorCorr or a Vantor 0961 table."};
        return result;
    }
    // Checked after the family is settled, so it also refuses battery records that carry an
    // impedance quantity.
    if (family == FILE_VANTOR0961 && isImpedance(records)) {
        result.message = Message{"Error!",
                                 "An impedance spectrum has no place in the Vantor 0961 table; "
                                 "import it as VantorCorr."};
        return result;
    }
    // RowReader already stops at kImportMaxRows; this check covers records from any other source.
    if (records.rows > kImportMaxRows) {
        result.message =
            Message{"Error!", formatC("The file holds more than %zu points; nothing was "
                                      "imported.",
                                      kImportMaxRows)};
        return result;
    }
    auto data = std::make_unique<DataSet>();
    data->family = family;
    data->path = path;
    data->importedFrom = std::string(formatName);
    data->head = records.head;
    // Written as !(x > 0) so that a NaN area is replaced by 1, as are zero and negative ones.
    if (!(data->head.exposedArea > 0.0f)) data->head.exposedArea = 1.0f;
    // The first stamp fills the head date and time only when the source gave none, as date, space
    // and clock, capped at kDateTimeCap.
    if (data->head.dateTime.empty() && records.stamped && records.rows > 0)
        setHeadText(data->head.dateTime,
                    dateText(records.stamps.front()) + " " + clockText(records.stamps.front()),
                    HeadData::kDateTimeCap);
    // Only headText is taken from records; the fill calls below still read its rows and columns.
    data->headText = std::move(records.headText);
    if (family == FILE_VANTORCORR)
        fillVantorCorr(records, data->table);
    else
        fillVantor0961(records, data->table);
    result.data = std::move(data);
    return result;
}

ImportResult importBytes(const ImportFormat& format, std::string_view bytes,
                         const std::string& path, const ImportOptions& options,
                         ProgressSink* progress) {
    ImportResult result;
    const std::string name(format.name());
    // Checked before any parsing; kImportMaxBytes is 2 << 30 bytes.
    if (bytes.size() > kImportMaxBytes) {
        result.message = Message{"Error!", "The file is larger than 2 GB; nothing was imported."};
        return result;
    }
    // Only bad_alloc is caught; any other exception thrown by a reader leaves this function.
    try {
        ImportRead read = format.read(bytes, options, progress);
        if (!read.records) {
            result.message =
                Message{"Error!", "Cannot import the file as " + name + ": " + read.reason};
            return result;
        }
        // Replaces the whole result, message included.
        result = buildImportedDataSet(std::move(*read.records), options.family, name, path);
        // A positive area in the options overrides both the source's area and the fallback of 1; 0
        // or less leaves them alone.
        if (result.data && options.area > 0.0f) result.data->head.exposedArea = options.area;
        // Reached after a refusal by buildImportedDataSet too, but not when the reader refused.
        if (progress) progress->progress(100.0);
    } catch (const std::bad_alloc&) {
        // Drops any partly built data set before setting the message.
        result = {};
        result.message =
            Message{"Error!", "Not enough memory to import this file; nothing was imported."};
    }
    return result;
}

ImportResult importFile(std::string_view key, const std::string& path, const ImportOptions& options,
                        ProgressSink* progress) {
    ImportResult result;
    // Other instruments' files are read whole (the budget still applies).
    FileRead bytes = readRegularFile(path);
    // Each known read error gets its own message; any other one falls to kNoFile.
    if (!bytes.ok()) {
        switch (bytes.error) {
            case ReadError::NotRegular:
                result.message = Message{"Error!", "\"" + path + "\" is not a regular file."};
                break;
            case ReadError::Unreadable:
                result.message = Message{"Error!", "Can't read from file."};
                break;
            case ReadError::TooLarge:
                result.message = Message{
                    "Error!", "The file is too large to open: " + gigabytesText(bytes.size) +
                                  " would be needed."};
                break;
            default:
                result.message = kNoFile;
                break;
        }
        return result;
    }
    // Only the exact key "auto" triggers detection; any other key is looked up and, when unknown,
    // refused by name.
    const ImportFormat* format =
        key == "auto" ? detectImportFormat(bytes.bytes()) : importFormat(key);
    if (!format) {
        result.message = Message{
            "Error!", key == "auto" ? "The format of this file was not recognised."
                                    : "Unknown import format \"" + std::string(key) + "\"."};
        return result;
    }
    return importBytes(*format, bytes.bytes(), path, options, progress);
}

std::optional<Message> importRefusal(const Workspace& workspace, const std::string& path) {
    // The same refusal importIntoWorkspace checks first, for callers who want it before reading;
    // only its message is kept.
    if (std::optional<LoadResult> refused = slotRefusal(workspace, path)) return refused->message;
    return std::nullopt;
}

LoadResult importIntoWorkspace(Workspace& workspace, std::string_view key, const std::string& path,
                               const ImportOptions& options, ProgressSink* progress) {
    // Checked before importFile, so a path already open or a full workspace is refused without
    // reading the file.
    if (std::optional<LoadResult> refused = slotRefusal(workspace, path)) return *refused;
    LoadResult result;
    ImportResult read = importFile(key, path, options, progress);
    if (!read.data) {
        result.message = read.message;
        return result;
    }
    // The workspace takes ownership of the data set; filesLoaded counts only imports that
    // succeeded.
    result.slot = workspace.open(std::move(read.data));
    ++workspace.filesLoaded;
    result.status = LoadStatus::kLoaded;
    return result;
}

std::string openListLabel(const DataSet& data) {
    // Path "a/run.DTA" from a format named X gives "a/run.DTA  (X)", with two spaces.
    if (data.importedFrom.empty()) return data.path;
    return data.path + "  (" + data.importedFrom + ")";
}

ImportSaveResult writeImportedDataSet(const DataSet& data, const std::string& out,
                                      const DateTime& now) {
    const Message cannotWrite{"Error.", "Can't write to file."};
    // Refused first, before the family and layout checks.
    if (isSameFile(out, data.path))
        return {false,
                {"Error!",
                 "The source file of an imported data set is never written. "
                 "Choose another file."}};
    if (data.family != FILE_VANTORCORR && data.family != FILE_VANTOR0961)
        return {false, cannotWrite};
    const SaveLayout& layout = familyFormat(data.family).save;
    // A table with fewer columns than its family needs, or a layout without appendRow, is refused
    // before the output is opened.
    const int columns = data.family == FILE_VANTORCORR ? 12 : 23;
    if (data.table.columnCount() < columns || !layout.appendRow) return {false, cannotWrite};
    AtomicFileWriter file(out);
    if (!file.isOpen()) return {false, cannotWrite};
    const std::vector<std::string> header =
        data.family == FILE_VANTORCORR ? vantorCorrHeader(data, now) : vantor0961Header(data);
    for (const std::string& line : header) file.writeLine(line);
    std::string& buf = file.buffer();
    // Rows are 1-based; the layout appends each one to the writer's buffer, each line ends in
    // CRLF, and flushIfLarge is called after every row.
    for (int r = 1; r <= data.table.rowCount(); ++r) {
        layout.appendRow(data.table, r, buf);
        buf.append("\r\n");
        file.flushIfLarge();
    }
    // Only a successful commit counts as written.
    if (!file.commit()) return {false, cannotWrite};
    return {true,
            {"Save file", "Data saved as a " + std::string(familyTitle(data.family)) + " file."}};
}

std::string importSaveSuggestion(const DataSet& data) {
    const std::string_view name = fileNameOf(data.path);
    // The path with the file name cut off its end, keeping any trailing separator.
    const std::string dir = data.path.substr(0, data.path.size() - name.size());
    const std::size_t dot = name.rfind('.');
    // A leading dot counts as part of the stem, so ".data" keeps its whole name as stem.
    const std::string stem(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
    // "run.DTA" gives "run.txt"; a source ending in .txt in any case gets the family key added, so
    // "run.TXT" gives "run_" plus the key plus ".txt", a name other than the source's.
    if (lowerExtension(data.path) != ".txt") return dir + stem + ".txt";
    return dir + stem + "_" + std::string(familyKey(data.family)) + ".txt";
}

Message importSaveNotice(const DataSet& data) {
    // Names the import format and the source's file name without its directory.
    return {"Save imported data",
            "This data set was imported from the " + data.importedFrom + " file " +
                std::string(fileNameOf(data.path)) + ". It is saved as a new " +
                std::string(familyTitle(data.family)) + " file; the source file is never changed."};
}

}  // namespace quellon
