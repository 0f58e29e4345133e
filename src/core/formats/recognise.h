// Which family a data file belongs to, judged from its content by the same
// tests the loader makes: the first line's signature and the family's head.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"

namespace quellon {

// The families whose loader accepts these bytes, in family-code order: the
// first line passes the family's signature, and the head ends where the
// family's head ends (its column-head line is there and gives columns). More
// than one family means the person must say which; none, that the file is
// not a data file of any family.
std::vector<int> candidateFamilies(std::string_view bytes);

struct Recognition {
    std::vector<int> families;       // the candidates; empty when refused
    std::optional<Message> message;  // why there are none
};

// Reads the file (regular files only) and names its candidate families.
// Only its first `startBytes` are read when every family's head is decided
// within them (1 MiB unless given); otherwise the whole file.
Recognition recogniseFile(const std::string& path);
Recognition recogniseFile(const std::string& path, std::size_t startBytes);

}  // namespace quellon
