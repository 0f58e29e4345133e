// Vantor99 files: impedance spectra ".txi" (family 3) and polarisation curves
// ".txp" (family 4), both with a fixed six-line header and a point-count line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/common/calendar.h"
#include "core/formats/family_format.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeImp99Reader();
std::unique_ptr<FamilyReader> makePol99Reader();
void parseImp99Head(std::string_view headText, HeadData& head);
void parsePol99Head(std::string_view headText, HeadData& head);
// The exports of another family's data set in these layouts.
bool writeImp99(const DataSet& source, const std::string& out, const DateTime& now);
bool writePol99(const DataSet& source, const std::string& out, const DateTime& now);
// Saving edited data back: both copy lines 1-6 and renumber line 7.
bool copyVantor99SaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out);
void appendImp99SaveRow(const DataTable& table, int row, std::string& out);
void appendPol99SaveRow(const DataTable& table, int row, std::string& out);

}  // namespace quellon
