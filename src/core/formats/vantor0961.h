// Vantor 0961 files (family 5): battery and cell cycling records, tab-separated.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/common/calendar.h"
#include "core/formats/family_format.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeVantor0961Reader();
// The 23-field column-head line the program writes.
std::string_view vantor0961ColumnHead();
void parseVantor0961Head(std::string_view headText, HeadData& head);
// The export of another family's data set in this layout.
bool writeVantor0961(const DataSet& source, const std::string& out, const DateTime& now);
// Saving edited data back in this layout.
bool copyVantor0961SaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out);
void appendVantor0961SaveRow(const DataTable& table, int row, std::string& out);

}  // namespace quellon
