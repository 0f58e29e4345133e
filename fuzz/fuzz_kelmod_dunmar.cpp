// libFuzzer target: the KELMOD and DUNMAR readers (the first byte picks the
// family), their exports of whatever was read, and saving. A KELMOD save
// must load again with every row, and saving that file once more must give
// the very same table; a DUNMAR save must never crash (its header ends at
// "RESULTS TABLE:", which need not stand before the column-head line).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "core/data/family.h"
#include "core/formats/dunmar.h"
#include "core/formats/kelmod.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "fuzz_checks.h"

using namespace quellon;
using namespace quellon::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int family = data[0] % 2 == 0 ? FILE_KELMOD : FILE_DUNMAR;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ReadResult a = readDataBytes(bytes, "fuzz.txt", family);
    if (!a.data) return 0;
    DataSet& d = *a.data;
    const std::string dir = workDir();

    const auto sources =
        family == FILE_KELMOD
            ? std::initializer_list<int>{FILE_VANTORCORR, FILE_IMP99}
            : std::initializer_list<int>{FILE_VANTORCORR, FILE_VANTOR0961, FILE_POL99};
    for (int source : sources) {
        DataSet as = d;
        as.family = source;
        const bool written = family == FILE_KELMOD ? writeKelmod(as, dir + "/export.txt", {})
                                                   : writeDunmar(as, dir + "/export.txt", {});
        if (!written) continue;  // a table too narrow for the source's columns
        ReadResult e = readDataFile(dir + "/export.txt", family);
        check(e.data && e.data->table.rowCount() == d.table.rowCount(),
              "export loads with every row");
    }

    const std::string source = dir + "/source.txt";
    std::ofstream(source, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    d.path = source;
    const bool saved = saveFile(d, source, dir + "/b.txt").ok;
    if (family == FILE_DUNMAR) return 0;
    check(saved, "first save");
    ReadResult b = readDataFile(dir + "/b.txt", family);
    check(b.data && b.data->table.rowCount() == d.table.rowCount(),
          "saved file loads with every row");
    check(saveFile(*b.data, dir + "/b.txt", dir + "/c.txt").ok, "second save");
    ReadResult c = readDataFile(dir + "/c.txt", family);
    check(c.data && sameTable(b.data->table, c.data->table), "second save gives the same table");
    return 0;
}
