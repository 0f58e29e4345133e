#include "core/formats/vantor99.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeImp99Reader() { return nullptr; }
std::unique_ptr<FamilyReader> makePol99Reader() { return nullptr; }
void parseImp99Head(std::string_view, HeadData&) {}
void parsePol99Head(std::string_view, HeadData&) {}
bool writeImp99(const DataSet&, const std::string&, const DateTime&) { return false; }
bool writePol99(const DataSet&, const std::string&, const DateTime&) { return false; }
bool copyVantor99SaveHeader(LineCursor&, const DataSet&, AtomicFileWriter&) { return false; }
void appendImp99SaveRow(const DataTable&, int, std::string&) {}
void appendPol99SaveRow(const DataTable&, int, std::string&) {}

}  // namespace quellon
