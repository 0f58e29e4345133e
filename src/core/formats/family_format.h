// How one file family plugs into the loader: its signature, where its header
// ends, the open dialog, and a reader that builds the table's columns and rows.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "core/common/atomic_file.h"
#include "core/common/text.h"
#include "core/data/data_set.h"
#include "core/data/data_table.h"
#include "core/data/family.h"
#include "core/data/head_data.h"

namespace quellon {

class FamilyReader {
  public:
    virtual ~FamilyReader() = default;
    // Creates the table's columns from the column-head line (empty for
    // families without one). False refuses the file ("Bad file format.").
    virtual bool setupColumns(DataTable& table, std::string_view columnHead) = 0;
    // Appends one row for one data line; every line is a point.
    virtual void readRow(DataTable& table, std::string_view line) = 0;
};

struct FileDialogText {
    std::string_view title;
    std::string_view filter;
    std::string_view pattern;
};

// Saving edited data: the source file's header is copied, then every row is
// written anew in the family's data-line layout.
struct SaveLayout {
    // Writes the saved file's header from the source file's lines (the cursor
    // stands at line 1). False when the source ends before its header does;
    // nothing is then kept.
    bool (*copyHeader)(LineCursor& source, const DataSet& data, AtomicFileWriter& out) = nullptr;
    // Appends one data line, without its line end.
    void (*appendRow)(const DataTable& table, int row, std::string& out) = nullptr;
};

// Where a family stands in File > Open and File > Export: the commands are
// named "MENU_FILE_OPEN_" / "MENU_FILE_EXPORT_" followed by the group's name
// and "_" when the family sits in a submenu, then its own name.
struct FamilyMenuEntry {
    int position = 0;             // order in the menu, from 1
    std::string_view name;        // "KELMOD", "IMP"
    std::string_view label;       // "KELMOD", "IMP"
    std::string_view groupName;   // "VANTOR99", or empty
    std::string_view groupLabel;  // "Vantor 99"
};

struct FamilyFormat {
    int family = 0;
    // What the family is called where a person picks one ("Vantor 99 IMP").
    std::string_view displayName;
    FamilyMenuEntry menu;
    // Test of the first line.
    bool (*signature)(std::string_view firstLine) = nullptr;
    // When headLines > 0: the head text is exactly that many lines and the
    // next line is skipped. Otherwise the head text is every line before the
    // first one containing headEnd, and the column-head line is that line
    // (when columnHead is empty) or the first later line containing columnHead.
    int headLines = 0;
    std::string_view headEnd;
    std::string_view columnHead;
    FileDialogText openDialog;
    // Null (or giving null) while the family's table layout is not readable.
    std::unique_ptr<FamilyReader> (*makeReader)() = nullptr;
    // Fills the head data from the head text (the fields were cleared before).
    void (*parseHead)(std::string_view headText, HeadData& head) = nullptr;
    SaveLayout save;
};

// The format of a family code 1..6.
const FamilyFormat& familyFormat(int family);

// The six family codes in the order of the File > Open and Export menus.
std::array<int, kFamilyCount> familiesInMenuOrder();

}  // namespace quellon
