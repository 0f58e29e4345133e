// One open measurement file: its table, family, head data and path.
#pragma once

#include <optional>
#include <string>

#include "core/data/data_table.h"
#include "core/data/edit_history.h"
#include "core/data/head_data.h"

namespace quellon {

struct DataSet {
    DataTable table;
    int family = 0;
    HeadData head;
    std::string path;      // full path, as the list of open files shows it
    std::string headText;  // header lines joined with "\n"
    // Line number (from 1) of the column-head line, 0 when the family has none;
    // saving copies the header up to this line.
    int columnHeadLine = 0;
    // The other maker's format the data set was imported from ("Gamry DTA");
    // empty for a file of the family itself. An imported data set is saved as
    // a new file of its family, never over its source.
    std::string importedFrom;
    // The Tafel slopes (V/decade) of the last Tafel analysis of this data set
    // in this run, offered to the polarisation resistance; never saved.
    struct Slopes {
        double Ba = 0.0, Bc = 0.0;
    };
    std::optional<Slopes> tafelSlopes;
    // The point edits since the file was read or last saved, for undo and redo.
    EditHistory history;
};

}  // namespace quellon
