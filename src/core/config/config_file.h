// config.ini: the program's settings file in the program directory. Line 1
// is the banner; then the sections "Fitting models", "Export data macro" and
// "Mean value macro", each closed by its "End ..." line. Every change is a
// rewrite of the whole file through config.tmp, renamed over config.ini only
// when complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/status.h"

#include "core/common/version.h"

namespace quellon {

constexpr std::string_view kConfigVersion = kVersionText;
constexpr std::string_view kConfigBannerWords = "#Quellon config file";

std::string configPath(const std::string& programDir);

// The default file: banner, 16 models, 6 export macros, 3 mean value macros
// (CR LF line ends).
std::string defaultConfigText();

enum class EnsureResult { Present, Written, Failed };

// Start-up: keeps a config.ini whose first line carries the banner words (any
// case); writes the default file over a missing or foreign one. A foreign
// file with content is first renamed to "config.ini.bad" (or
// "config.ini.bad.2", ...), and that name is put in `keptAs`.
EnsureResult ensureConfigFile(const std::string& programDir, std::string* keptAs = nullptr);
// The warning that tells where a foreign config.ini was kept.
Message keptConfigMessage(const std::string& keptAs);

// The bytes of config.ini; nothing when it cannot be read.
std::optional<std::string> readConfig(const std::string& programDir);

// Writes `bytes` to config.tmp in the program directory and renames it over
// config.ini. False when any step failed; config.ini is then unchanged.
bool replaceConfig(const std::string& programDir, std::string_view bytes);

// Appends a line and its CR LF end.
inline void putLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

}  // namespace quellon
