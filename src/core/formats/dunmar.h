// DUNMAR files (family 6): test records by repetition, step and cycle, ';' and tab separated.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/common/calendar.h"
#include "core/formats/family_format.h"

namespace quellon {

// The column-head line the program writes.
constexpr std::string_view kDunmarColumnHead =
    "Indeks;\tGlobal time;\t\tSum Time[s];\tRepeat No;\tStep No;\tCycles No;\tStep "
    "time[s];\tU/E[V];\t\tCurr[A];"
    "\tCurr density[A/cm2];\tStep charge[Ah];\tSum charge[Ah];\t\tSpecific "
    "capactity[Ah/g];\tActive ions[ ];"
    "\t\tUcell1[V];\tUcell2[V];\tUcell3[V];\tUcell4[V];\tUcell5[V];\tUcell6[V];\tUcell7[V];"
    "\tUcell8[V];"
    "\tTemp[`C];\tUext[V];\tStatus;";

std::unique_ptr<FamilyReader> makeDunmarReader();
void parseDunmarHead(std::string_view headText, HeadData& head);
// The export of another family's data set in this layout.
bool writeDunmar(const DataSet& source, const std::string& out, const DateTime& now);
// Saving edited data back in this layout.
bool copyDunmarSaveHeader(LineCursor& source, const DataSet& data, AtomicFileWriter& out);
void appendDunmarSaveRow(const DataTable& table, int row, std::string& out);

}  // namespace quellon
