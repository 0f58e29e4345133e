// Reading the experiment head data out of a file's head text.
#pragma once

#include <string_view>

#include "core/data/head_data.h"

namespace quellon {

// Clears `head`, then fills it from the head text by the family's rule.
void parseHeadData(int family, std::string_view headText, HeadData& head);

}  // namespace quellon
