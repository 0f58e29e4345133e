// The column export: a data set written as a plain text table, one line per
// row, the chosen quantities in the chosen order, each value followed by the
// separator, under a header whose last line is generated (the column labels,
// the date, the time and the data file's path).
//
// ZView mode (a header that mentions ZView, any case) follows the
// conventions of that program's "Calculated Data File": the sixth column,
// when it is a stored floating-point column, is written negated and listed
// without its leading "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/calendar.h"
#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/export/export_macro.h"
#include "core/quantities/quantities.h"

namespace quellon {

// What the export offers for a data set: every table column under its
// number and label, and for the impedance families (1 to 3) the sixteen
// impedance quantities 218 to 233.
std::vector<QuantityItem> exportQuantities(const DataSet& data);

// The column that holds a row's cycle for the export's filters, 0 when the
// family has none here (families 3 and 6) or the table lacks it.
int exportCycleColumn(const DataSet& data);
// The distinct cycle numbers of the rows, in order of first appearance
// (0 left out: it stands for "all").
std::vector<int> exportCycles(const DataSet& data);

bool isZViewHeader(std::string_view header);
// The output proposed for a ZView list: the data file's path with "z" appended.
std::string zviewTarget(std::string_view dataPath);

// The name of a quantity code in this data set, nothing when the code names
// no table column and no impedance quantity the data set can give.
std::optional<std::string> exportQuantityName(const DataSet& data, int code);

// An entry of the list of columns: "%s" or "%s (cycle: %d)".
std::string columnEntryLabel(std::string_view name, int cycle);

// A list's columns as the window lists them and the writer writes them.
struct ListedColumn {
    ExportColumn column;
    std::string label;     // the list entry
    bool negated = false;  // ZView mode: the sixth column, stored as floating point
};
struct ListedColumns {
    std::vector<ListedColumn> columns;
    std::optional<Message> warning;  // some columns named no quantity and were left out
};
// The columns of a list for this data set. A code that names nothing here
// (above 233 in a hand-edited config.ini, a column the table lacks) is left
// out, and the warning names the list and the codes.
ListedColumns listColumns(const DataSet& data, const ExportMacro& macro, bool zview);

// The generated last header line: every entry followed by the separator,
// " %d-%d-%d " with year, month and day, "hh:mm:ss", two blanks and the data
// file's path. Empty without entries.
std::string generatedHeaderLine(const std::vector<ListedColumn>& columns,
                                std::string_view separator, const DateTime& now,
                                std::string_view dataPath);
// A header of at most one line becomes `line`; a longer one has its last
// line replaced by `line`.
std::string withGeneratedLine(std::string_view header, std::string_view line);
// The header without its last line.
std::string withoutLastLine(std::string_view header);

struct ExportJob {
    std::vector<ListedColumn> columns;
    std::string header;     // written line by line (CR LF), also when empty
    std::string separator;  // after every value, the last one included
    int cycle = 0;          // 0: all rows; n >= 1: rows of cycle n for columns without their own
    std::string target;
};

struct ExportOutcome {
    bool done = false;
    Message message;  // success ("" title) or "An error occurred while exporting data."
    int rows = 0;     // data lines written
};

// Writes the file through a temporary file renamed over `target` when
// complete: on any failure the previous file stays as it was.
//
// A row is dropped (no line) when the family filters cycles and a column's
// own cycle k >= 1 differs from the row's cycle, or a column without one
// meets a job cycle v >= 1 that differs. Table cells are written as stored
// (text unchanged, integers "%d", floating point "%e"); impedance quantities
// from the family's frequency, real and imaginary columns with "%e".
ExportOutcome writeColumnExport(const DataSet& data, const ExportJob& job);

}  // namespace quellon
