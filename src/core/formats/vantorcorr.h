// VantorCorr files (family 1): ';'-separated points with cycles.
#pragma once

#include <memory>
#include <string>

#include "core/common/calendar.h"
#include "core/data/data_set.h"
#include "core/formats/family_format.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeVantorCorrReader();

// The column-head line the program writes.
constexpr std::string_view kVantorCorrColumnHead =
    "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*"
    "cm2];"
    "Cycle;";

// The header of an exported file (107 lines, without line ends).
std::vector<std::string> vantorCorrExportHeader(const DataSet& source, const DateTime& now);

void parseVantorCorrHead(std::string_view headText, HeadData& head);
bool copyVantorCorrSaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out);
void appendVantorCorrSaveRow(const DataTable& table, int row, std::string& out);

// Writes `source` (any other family) as a VantorCorr file to `out`, line by line.
bool writeVantorCorr(const DataSet& source, const std::string& out, const DateTime& now);

}  // namespace quellon
