// Report files: default names of picture reports and reading a text report.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"

namespace quellon {

// Where a picture of a window is proposed: the directory of `pathText` and
// its file name cut at the first "." followed by `suffix` and ".jpg"
// ("C:\lab\run.01.txt" -> "C:\lab\", "run.jpg").
struct PictureDefault {
    std::string directory;  // with its trailing separator, empty for none
    std::string name;
};
PictureDefault pictureDefault(std::string_view pathText, std::string_view suffix);

// The lines of a text report (line ends removed, any length), with progress
// about once per hundredth of the file. Nothing when it cannot be read.
std::optional<std::vector<std::string>> readTextReport(const std::string& path,
                                                       ProgressSink* progress = nullptr);

}  // namespace quellon
