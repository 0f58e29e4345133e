// libFuzzer target: the VantorCorr reader, its head data, and the export of
// whatever it read (the export must accept any table it is given).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data/family.h"
#include "core/formats/loader.h"
#include "core/formats/vantorcorr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    quellon::ReadResult r = quellon::readDataBytes(bytes, "fuzz.txt", quellon::FILE_VANTORCORR);
    if (r.data) {
        // Read as another family's table, the export's source columns are exercised too.
        for (int f = quellon::FILE_KELMOD; f <= quellon::FILE_DUNMAR; ++f) {
            r.data->family = f;
            quellon::writeVantorCorr(*r.data, "/tmp/quellon_fuzz_export.txt", {});
        }
    }
    return 0;
}
