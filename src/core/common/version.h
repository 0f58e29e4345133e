// The version text of this build, as the About box, config.ini's banner and
// the report titles show it.
#pragma once

#include <string_view>

namespace quellon {

constexpr std::string_view kVersionText = "2.24 - Base";

}  // namespace quellon
