// libFuzzer target: the Vantor99 IMP and POL readers and head data, their
// exports of whatever was read (taken as each family they accept), and
// saving: a saved file loads again with every row and the same head data;
// for IMP, saving once more gives the very same table.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "core/formats/save.h"
#include "core/formats/vantor99.h"
#include "fuzz_checks.h"

using namespace quellon;
using namespace quellon::fuzz;

namespace {

void exercise(std::string_view bytes, int family) {
    ReadResult a = readDataBytes(bytes, "fuzz.txt", family);
    if (!a.data) return;
    DataSet& d = *a.data;
    const std::string dir = workDir();

    const bool impedance = family == FILE_IMP99;
    const auto sources =
        impedance ? std::initializer_list<int>{FILE_KELMOD, FILE_VANTORCORR}
                  : std::initializer_list<int>{FILE_VANTORCORR, FILE_VANTOR0961, FILE_DUNMAR};
    for (int source : sources) {
        DataSet as = d;
        as.family = source;
        const std::string out = dir + "/export";
        check((impedance ? writeImp99 : writePol99)(as, out, {}), "export written");
        ReadResult e = readDataFile(out, family);
        check(e.data && e.data->table.rowCount() == d.table.rowCount(),
              "export loads with every row");
    }

    const std::string source = dir + "/source";
    std::ofstream(source, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    d.path = source;
    check(saveFile(d, source, dir + "/b").ok, "first save");
    ReadResult b = readDataFile(dir + "/b", family);
    check(b.data && b.data->table.rowCount() == d.table.rowCount(),
          "saved file loads with every row");
    check(sameHead(b.data->head, d.head), "saved file keeps its head data");
    if (!impedance)
        return;  // a date text of other than six tokens does not survive the POL line layout
    check(saveFile(*b.data, dir + "/b", dir + "/c").ok, "second save");
    ReadResult c = readDataFile(dir + "/c", family);
    check(c.data && sameTable(b.data->table, c.data->table), "second save gives the same table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HeadData head;
    parseImp99Head(bytes, head);
    parsePol99Head(bytes, head);
    exercise(bytes, FILE_IMP99);
    exercise(bytes, FILE_POL99);
    return 0;
}
