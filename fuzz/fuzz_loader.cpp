// libFuzzer target: every family's loader on arbitrary bytes. The first byte
// picks the family so that one corpus exercises all of them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formats/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int family = 1 + data[0] % 6;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    quellon::readDataBytes(bytes, "fuzz.txt", family);
    return 0;
}
