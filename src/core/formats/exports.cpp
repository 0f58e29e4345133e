/*
 * Maps each target family code to an export command and runs an export through a fixed chain of
 * checks. Each command holds the save-dialog text, a message title, a row limit and the writer
 * function. exportDataSet asks exportRefusal first, which checks the row limit, then that a writer
 * exists and that the source family's menu state enables this target. It then refuses a read-only
 * output path, and only then calls the writer. Every outcome comes back as an ExportResult
 * carrying a titled message, and the caller supplies the timestamp, usually from currentDateTime.
 */
#include "core/formats/exports.h"

#include <ctime>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/data/family.h"
#include "core/formats/dunmar.h"
#include "core/formats/kelmod.h"
#include "core/formats/vantor0961.h"
#include "core/formats/vantor99.h"
#include "core/formats/vantorcorr.h"

namespace quellon {

namespace {

// Reads the flag for the target from the source family's menu state; a target code outside the six
// families gives false.
bool acceptsSource(int target, int sourceFamily) {
    const FamilyMenuState m = familyMenuState(sourceFamily);
    switch (target) {
        case FILE_VANTORCORR:
            return m.exportVantorCorr;
        case FILE_KELMOD:
            return m.exportKelmod;
        case FILE_IMP99:
            return m.exportImp99;
        case FILE_POL99:
            return m.exportPol99;
        case FILE_VANTOR0961:
            return m.exportVantor0961;
        case FILE_DUNMAR:
            return m.exportDunmar;
        default:
            return false;
    }
}

// Indexed by family code minus one, so entries must stay in family-code order. Only the IMP (100
// rows) and POL (500 rows) exports have a limit; 0 means unlimited.
const ExportCommand kCommands[kFamilyCount] = {
    {FILE_VANTORCORR,
     {"Save VANTORCORR text file.", "(VANTORCORR text file) *.txt", "*.txt"},
     "Export data to VantorCorr file",
     0,
     writeVantorCorr},
    {FILE_KELMOD,
     {"Save KELMOD text file.", "(KELMOD text file) *.txt", "*.txt"},
     "Export data to KELMOD file",
     0,
     writeKelmod},
    {FILE_IMP99,
     {"Save Vantor99 IMP text file.", "(Vantor99 IMP text file) *.txi", "*.txi"},
     "Export data to Vantor99 IMP file",
     100,
     writeImp99},
    {FILE_POL99,
     {"Save Vantor99 POL text file.", "(Vantor99 POL text file) *.txp", "*.txp"},
     "Export data to Vantor99 POL file",
     500,
     writePol99},
    {FILE_VANTOR0961,
     {"Save VANTOR0961 text file.", "(VANTOR0961 text file) *.txt", "*.txt"},
     "Export data to Vantor0961 file",
     0,
     writeVantor0961},
    {FILE_DUNMAR,
     {"Save DUNMAR text file.", "(DUNMAR text file) *.txt", "*.txt"},
     "Export data to DUNMAR file",
     0,
     writeDunmar},
};

}  // namespace

// A code that isFamily rejects gets a default command with a null writer and no limit, which
// exportRefusal then refuses.
const ExportCommand& exportCommand(int targetFamily) {
    static const ExportCommand kNone{};
    return isFamily(targetFamily) ? kCommands[targetFamily - 1] : kNone;
}

// The row limit is tested before the format check. For example, 600 rows sent to POL (limit 500)
// get the "Error!" message even when the source family could not be exported there anyway.
std::optional<Message> exportRefusal(int targetFamily, const DataSet& source) {
    const ExportCommand& cmd = exportCommand(targetFamily);
    if (cmd.maxRows > 0 && source.table.rowCount() > cmd.maxRows)
        return Message{"Error!",
                       formatC("The maximum number of exported results can not be greater than %d",
                               cmd.maxRows)};
    // A null writer only occurs for an unknown target, and the default command then gives an empty
    // message title.
    if (!cmd.write || !acceptsSource(targetFamily, source.family))
        return Message{std::string(cmd.messageTitle), "Bad data file format. Data not exported."};
    return std::nullopt;
}

ExportResult exportDataSet(int targetFamily, const DataSet& source, const std::string& out,
                           const DateTime& now) {
    const ExportCommand& cmd = exportCommand(targetFamily);
    if (auto refusal = exportRefusal(targetFamily, source)) return {false, *refusal};
    // Only ReadOnly stops the export here; any other writeRefusal result goes on to the writer.
    if (writeRefusal(out) == WriteError::ReadOnly)
        return {false, {std::string(cmd.messageTitle), kReadOnlyText}};
    if (!cmd.write(source, out, now))
        return {false,
                {std::string(cmd.messageTitle), formatC("Cannot write file %s.", out.c_str())}};
    return {true, {std::string(cmd.messageTitle), "Data exported."}};
}

// localtime_r is the POSIX reentrant call. tm_year counts from 1900 and tm_mon from 0, hence the
// two offsets; the last field is set to 0.
DateTime currentDateTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

}  // namespace quellon
