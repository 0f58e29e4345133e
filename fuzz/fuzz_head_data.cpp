// libFuzzer target: the head-data rules of every family on arbitrary head text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formats/head_data_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int family = 1 + data[0] % 6;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    quellon::HeadData head;
    quellon::parseHeadData(family, text, head);
    return 0;
}
