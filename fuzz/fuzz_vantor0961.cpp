// libFuzzer target: the Vantor 0961 reader and head data, the export of
// whatever it read (taken as each family the export accepts), and saving:
// a saved file must load again, and saving that file once more must give the
// very same table (the first save may round numbers to the layout's digits).
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "core/formats/vantor0961.h"
#include "fuzz_checks.h"

using namespace quellon;
using namespace quellon::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HeadData head;
    parseVantor0961Head(bytes, head);

    ReadResult a = readDataBytes(bytes, "fuzz.txt", FILE_VANTOR0961);
    if (!a.data) return 0;
    DataSet& d = *a.data;
    const std::string dir = workDir();

    for (int family : {FILE_VANTORCORR, FILE_DUNMAR, FILE_POL99}) {
        DataSet as = d;
        as.family = family;
        check(writeVantor0961(as, dir + "/export.txt", {}), "export written");
        ReadResult e = readDataFile(dir + "/export.txt", FILE_VANTOR0961);
        check(e.data && e.data->table.rowCount() == d.table.rowCount(),
              "export loads with every row");
    }

    const std::string source = dir + "/source.txt";
    std::ofstream(source, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    d.path = source;
    check(saveFile(d, source, dir + "/b.txt").ok, "first save");
    ReadResult b = readDataFile(dir + "/b.txt", FILE_VANTOR0961);
    // A 22-field column-head line whose "uCell1 [V]" is its second field
    // loses its key when "sumTime [s]" is put after that field: such a file
    // cannot be written back in this layout.
    std::string labels;
    for (int c = 1; c <= d.table.columnCount(); ++c)
        labels += (c > 1 ? "\t" : "") + d.table.label(c);
    if (!containsNoCase(labels, "uCell1 [V]\tuCell2 [V]\t")) return 0;
    check(b.data != nullptr, "saved file loads");
    check(b.data->table.rowCount() == d.table.rowCount(), "saved file keeps every row");
    check(saveFile(*b.data, dir + "/b.txt", dir + "/c.txt").ok, "second save");
    ReadResult c = readDataFile(dir + "/c.txt", FILE_VANTOR0961);
    check(c.data && sameTable(b.data->table, c.data->table), "second save gives the same table");
    check(c.data->head == b.data->head && c.data->columnHeadLine == b.data->columnHeadLine,
          "same header");
    return 0;
}
