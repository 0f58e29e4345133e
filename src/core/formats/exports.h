// The export commands: a data set written in another family's layout.
#pragma once

#include <optional>
#include <string>

#include "core/common/calendar.h"
#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/formats/family_format.h"

namespace quellon {

struct ExportCommand {
    int target = 0;
    FileDialogText saveDialog;
    std::string_view messageTitle;
    int maxRows = 0;  // more rows are refused; 0 = no limit
    // Writer of the target layout; null while the target is not writable.
    bool (*write)(const DataSet& source, const std::string& out, const DateTime& now) = nullptr;
};

const ExportCommand& exportCommand(int targetFamily);

// The refusal shown before any dialog, when `source` cannot be exported to the target.
std::optional<Message> exportRefusal(int targetFamily, const DataSet& source);

struct ExportResult {
    bool ok = false;
    Message message;  // "Data exported." or why nothing was written
};

// Writes the export; the file appears only when it is complete.
ExportResult exportDataSet(int targetFamily, const DataSet& source, const std::string& out,
                           const DateTime& now);

// The local date and time of now.
DateTime currentDateTime();

}  // namespace quellon
