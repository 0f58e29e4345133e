/*
 * Builds the series selector list: a fixed "ALL" entry, then one entry per run of consecutive rows
 * sharing the value in the family's series column. A family without a series column, or a table
 * too narrow for it, gets only a "C: 0" entry after "ALL", and only when the table has rows.
 */
#include "core/data/series.h"

#include "core/common/number.h"
#include "core/data/family.h"

namespace quellon {

int seriesColumn(int family) {
    // IMP99 falls to the default and has no series column.
    switch (family) {
        case FILE_VANTORCORR:
            return 12;
        case FILE_KELMOD:
            return 8;
        case FILE_POL99:
            return 5;
        case FILE_VANTOR0961:
            return 4;
        case FILE_DUNMAR:
            return 4;
        default:
            return 0;
    }
}

std::vector<SeriesEntry> seriesEntries(const DataSet& data) {
    std::vector<SeriesEntry> out{{"ALL", 0}};
    const DataTable& t = data.table;
    const int rows = t.rowCount();
    const int col = seriesColumn(data.family);
    if (col == 0 || col > t.columnCount()) {
        if (rows > 0) out.push_back({"C: 0", 0});
        return out;
    }
    // Dunmar labels also need column 5. A narrower Dunmar table falls back to "C:" labels.
    const bool dunmar = data.family == FILE_DUNMAR && t.columnCount() >= 5;
    for (int r = 1; r <= rows; ++r) {
        const int number = t.intAt(r, col);
        // Only adjacent equal numbers merge. Numbers 1, 1, 2, 2, 1 give C: 1 at 0, C: 2 at 2 and
        // C: 1 at 4, so a number that recurs gets another entry.
        if (r > 1 && number == t.intAt(r - 1, col)) continue;
        out.push_back(
            {dunmar ? formatC("R: %d  S: %d", number, t.intAt(r, 5)) : formatC("C: %d", number),
             r - 1});
    }
    return out;
}

}  // namespace quellon
