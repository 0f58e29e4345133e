// Files of other makers' instruments: one reader per format behind one small
// interface (name, file patterns, a confidence from the content, a read into
// records), and the import that turns the records into a data set of the
// family whose table fits them: polarisation and impedance into VantorCorr's
// twelve columns, battery records into Vantor 0961's twenty-three.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/calendar.h"
#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/data/workspace.h"
#include "core/formats/family_format.h"
#include "core/formats/import/delimited.h"
#include "core/formats/import/import_records.h"
#include "core/formats/loader.h"

namespace quellon {

// Files larger than this are refused before they are read.
constexpr std::size_t kImportMaxBytes = std::size_t{2} << 30;

struct ImportOptions {
    int family = 0;  // FILE_VANTORCORR or FILE_VANTOR0961; 0: the family that fits
    // Delimited text: the layout (the guess when absent) and the columns of
    // each quantity (guessed from the column names when absent).
    std::optional<DelimitedLayout> layout;
    std::optional<ColumnMapping> mapping;
    float area = 0.0f;  // cm2; 0 keeps the source's area (1 cm2 when it states none)
};

// A reader's outcome: the records, or why the file is not of its format.
struct ImportRead {
    std::optional<ImportRecords> records;
    std::string reason;  // "No ZCURVE or CURVE table found."
};

class ImportFormat {
  public:
    virtual ~ImportFormat() = default;
    // The name on the command line ("gamry") and the one shown ("Gamry DTA").
    virtual std::string_view key() const = 0;
    virtual std::string_view name() const = 0;
    // The open dialog: title, filter text and pattern(s) ("*.dta").
    virtual FileDialogText openDialog() const = 0;
    // How sure `start` (the first bytes of a file) is of this format: 0 (not
    // at all) to 100 (its signature).
    virtual int detect(std::string_view start) const = 0;
    // The whole file. Refuses with the reason; never gives half a file.
    virtual ImportRead read(std::string_view bytes, const ImportOptions& options,
                            ProgressSink* progress) const = 0;
};

// Every format, in menu order; the delimited text last.
const std::vector<const ImportFormat*>& importFormats();
// The format of a command-line key, null when there is none.
const ImportFormat* importFormat(std::string_view key);
// The format whose reader is surest of the content; null when none is.
const ImportFormat* detectImportFormat(std::string_view bytes);
// How many bytes of a file detection looks at.
constexpr std::size_t kDetectBytes = 65536;

struct ImportResult {
    std::unique_ptr<DataSet> data;   // null when refused
    std::optional<Message> message;  // why it was refused
};

// Reads `bytes` with `format` into a data set whose path is `path`.
ImportResult importBytes(const ImportFormat& format, std::string_view bytes,
                         const std::string& path, const ImportOptions& options = {},
                         ProgressSink* progress = nullptr);
// The same for a file; `key` "auto" detects the format from the content.
ImportResult importFile(std::string_view key, const std::string& path,
                        const ImportOptions& options = {}, ProgressSink* progress = nullptr);

// The refusals before a file is read: a path already open, an eleventh file.
std::optional<Message> importRefusal(const Workspace& workspace, const std::string& path);
// As loadFile does for the families: refuses a path already open and an
// eleventh file, then imports into the first free slot.
LoadResult importIntoWorkspace(Workspace& workspace, std::string_view key, const std::string& path,
                               const ImportOptions& options = {}, ProgressSink* progress = nullptr);

// The table and head data of records in a family's layout (VantorCorr or
// Vantor 0961); the message when they do not fit it.
ImportResult buildImportedDataSet(ImportRecords&& records, int family, std::string_view formatName,
                                  const std::string& path);

// The family whose table fits records of this kind.
int importFamilyFor(const ImportRecords& records);

// The entry of the list of open files: the path, and for an imported data
// set the format it came from.
std::string openListLabel(const DataSet& data);

// Writes an imported data set as a file of its family: the family's export
// header with the data set's head data, then its points in the family's
// data-line layout. Never writes the source file.
struct ImportSaveResult {
    bool ok = false;
    Message message;
};
ImportSaveResult writeImportedDataSet(const DataSet& data, const std::string& out,
                                      const DateTime& now);
// A first file name for saving, beside the source ("run.DTA" gives
// "run.txt"; never the source's own name).
std::string importSaveSuggestion(const DataSet& data);
// Told once before an imported data set is first saved.
Message importSaveNotice(const DataSet& data);

}  // namespace quellon
