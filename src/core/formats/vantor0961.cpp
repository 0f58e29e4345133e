#include "core/formats/vantor0961.h"

namespace quellon {

std::unique_ptr<FamilyReader> makeVantor0961Reader() { return nullptr; }
void parseVantor0961Head(std::string_view, HeadData&) {}
bool writeVantor0961(const DataSet&, const std::string&, const DateTime&) { return false; }
bool copyVantor0961SaveHeader(LineCursor&, const DataSet&, AtomicFileWriter&) { return false; }
void appendVantor0961SaveRow(const DataTable&, int, std::string&) {}

}  // namespace quellon
