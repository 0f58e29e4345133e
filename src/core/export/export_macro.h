// Lists of columns for the column export ("macros"): the quantities to
// write in order, each with an optional own cycle, the separator and the
// header. Saved lists live per file family in config.ini's export section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/config/macro_sections.h"

namespace quellon {

// The export window holds the working list and at most 49 saved lists of
// the current family.
constexpr int kExportSlots = 50;
constexpr int kMaxSavedExportLists = kExportSlots - 1;

// Quantity codes of a column: below 218 a column of the data set's table,
// 218 to 233 an impedance quantity computed per row.
constexpr int kFirstExportImpedanceCode = 218;
constexpr int kLastExportImpedanceCode = 233;

struct ExportColumn {
    int code = 0;
    int cycle = 0;  // 0: no own cycle; n >= 1: only rows of cycle n
    bool operator==(const ExportColumn&) const = default;
};

struct ExportMacro {
    std::string name;                   // empty for the working list
    std::vector<ExportColumn> columns;  // in output order, at most kMaxExportColumns
    std::string header;                 // lines joined with '\n'
    std::string separator;              // any bytes, also none
    bool operator==(const ExportMacro&) const = default;
};

// Entries of the separator ring.
enum SeparatorEntry {
    SEPARATOR_OTHER = 0,
    SEPARATOR_SPACE = 1,
    SEPARATOR_TAB = 2,
    SEPARATOR_SEMICOLON = 3,
    SEPARATOR_COMMA = 4,
};
// The separator an entry stands for ("Other": `otherText`).
std::string separatorOf(int entry, std::string_view otherText);
// The entry of a separator: 1 to 4 for " ", tab, ";" and ",", else Other.
int separatorEntry(std::string_view separator);

// The saved lists of one family, in file order. Blocks whose separator field
// is neither quoted nor a code 1 to 4 are left out.
std::vector<ExportMacro> familyExportMacros(std::string_view configBytes, int family);
// The blocks written for a list (column lines numbered from 0).
ExportMacroBlock exportMacroBlock(const ExportMacro& macro, int family);
// Replaces the family's blocks in config.ini by `macros`, in this order.
// False when config.ini could not be read or replaced (it is then unchanged).
bool storeFamilyExportMacros(const std::string& programDir, int family,
                             const std::vector<ExportMacro>& macros);

// Why a list cannot be saved under `name` beside `saved` with this header,
// or nothing. Refused: a 50th list, an empty name, a name with a double quote,
// ';' or a line break (they would break the file's fields), a name already
// used (any case), and a name or header line holding the words that delimit
// the blocks and sections of config.ini.
std::optional<Message> saveListRefusal(std::string_view name, std::string_view header,
                                       const std::vector<ExportMacro>& saved);
// The first check alone: room for one more list.
std::optional<Message> saveListRoomRefusal(const std::vector<ExportMacro>& saved);

// "CODE[:CYCLE],..." as typed on the command line, e.g. "9,219:2,220:2".
// Codes are integers, cycles integers from 0; blanks around items are
// allowed. On a fault, nothing, with `error` telling what is wrong.
std::optional<std::vector<ExportColumn>> parseColumnList(std::string_view text, std::string& error);

}  // namespace quellon
