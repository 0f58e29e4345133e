// The state of the export window while it is open: the data set's
// quantities and cycles, the family's saved lists (read from config.ini when
// the window opens, written back when it closes or after an export), the
// working list built under "New list of columns", and the list shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/common/calendar.h"
#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/export/column_export.h"
#include "core/export/export_macro.h"

namespace quellon {

class ExportSession {
  public:
    // Reads the saved lists of the data set's family from config.ini in
    // `programDir` (none when it cannot be read). The data set must outlive
    // the session.
    ExportSession(const DataSet& data, std::string programDir);

    const DataSet& data() const { return data_; }
    const std::vector<QuantityItem>& quantities() const { return quantities_; }
    const std::vector<int>& cycles() const { return cycles_; }
    // The saved lists in list order; list entry e >= 1 is saved()[e - 1].
    const std::vector<ExportMacro>& saved() const { return saved_; }
    const ExportMacro& working() const { return working_; }

    // The list entry shown: 0 the working list, e >= 1 a saved list.
    int shown() const { return shown_; }
    bool showsSaved() const { return shown_ >= 1; }
    // The entries of the list of columns of the list shown.
    const std::vector<ListedColumn>& listed() const { return listed_; }

    struct View {
        std::string header;                 // the header text box
        std::optional<int> separatorEntry;  // a saved list's separator
        std::optional<std::string> separatorText;
        std::optional<std::string> target;  // the output file ("" empties it)
        std::optional<Message> warning;     // columns left out
    };
    // Shows a list entry. The working list is emptied and its header is a
    // single blank; a saved list gives its header, separator and, for a ZView
    // list, the proposed output file.
    View show(int entry);

    // Appends a quantity (with its own cycle, 0 for none) to the working
    // list. Refused when the list is full or the code is not offered.
    std::optional<Message> addColumn(int code, int cycle);
    // Removes the last column of the working list; false when it is empty.
    bool removeLastColumn();

    // Saves the working list under `name` with this header and separator,
    // appends it to the saved lists and shows it. Refused as
    // `saveListRefusal` says; the working list then stays as it is.
    std::optional<Message> saveList(const std::string& name, const std::string& header,
                                    const std::string& separator);
    // Deletes a saved list; the entry now at its position (or the one
    // before, when it was the last) is returned, to be shown.
    int deleteList(int entry);

    // The generated last header line of the list shown.
    std::string headerLine(std::string_view separator, const DateTime& now) const;

    // Writes the file with the columns of the list shown, then writes the
    // saved lists back to config.ini (whether the export succeeded or not).
    ExportOutcome exportTo(const std::string& target, const std::string& header,
                           const std::string& separator, int cycle);
    // Writes the saved lists of the family back to config.ini.
    bool storeLists() const;

  private:
    const DataSet& data_;
    std::string programDir_;
    std::vector<QuantityItem> quantities_;
    std::vector<int> cycles_;
    std::vector<ExportMacro> saved_;
    ExportMacro working_;
    int shown_ = 0;
    std::vector<ListedColumn> listed_;
};

}  // namespace quellon
