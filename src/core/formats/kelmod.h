// KELMOD files (family 2): impedance spectra, ';'-separated, with date stamps and a status series.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/common/calendar.h"
#include "core/formats/family_format.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeKelmodReader();
void parseKelmodHead(std::string_view headText, HeadData& head);
// The export of another family's data set in this layout.
bool writeKelmod(const DataSet& source, const std::string& out, const DateTime& now);
// Saving edited data back in this layout.
bool copyKelmodSaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out);
void appendKelmodSaveRow(const DataTable& table, int row, std::string& out);

}  // namespace quellon
