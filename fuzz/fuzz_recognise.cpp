// libFuzzer target: recognising a file's family from its content. Every
// family whose loader reads the bytes must be among the candidates, so a file
// opened by content is never refused when some family would take it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/formats/loader.h"
#include "core/formats/recognise.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<int> candidates = quellon::candidateFamilies(bytes);
    quellon::fuzz::check(std::is_sorted(candidates.begin(), candidates.end()),
                         "candidates in family-code order");
    for (int family = 1; family <= 6; ++family) {
        const quellon::ReadResult read = quellon::readDataBytes(bytes, "fuzz.txt", family);
        const bool candidate =
            std::find(candidates.begin(), candidates.end(), family) != candidates.end();
        quellon::fuzz::check(!read.data || candidate, "a family that loads is a candidate");
    }
    return 0;
}
