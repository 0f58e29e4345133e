// The program directory, which holds config.ini and the Models folder, and
// the confinement of model picture paths to that folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/status.h"

namespace quellon {

// QUELLON_HOME when it is set and not empty; else `executableDir` when a file
// can be created in it and it is not a folder of installed programs (under
// /usr, /bin, /sbin or /opt); else `userDataDir` (created when missing).
std::string resolveProgramDir(const std::string& executableDir, const std::string& userDataDir);

// "<programDir>/Models".
std::string modelsFolder(const std::string& programDir);

// Whether `path` lies inside the Models folder (after resolving "..", and
// symbolic links of the parts that exist).
bool insideModelsFolder(const std::string& programDir, const std::string& path);

struct PicturePath {
    std::string path;                // absolute; empty when refused
    std::optional<Message> message;  // why it was refused
    bool ok() const { return !message.has_value(); }
};

// The picture file of a model name: "Models\" + name + ".jpg" in the program
// directory. A name with a path separator or a control character is refused.
PicturePath modelPicturePath(const std::string& programDir, std::string_view name);

// A picture path as config.ini stores it (relative to the program directory,
// either separator), made absolute; refused when it leads outside Models.
PicturePath storedPicturePath(const std::string& programDir, std::string_view stored,
                              std::string_view modelName);

// The stored form of an absolute picture path inside Models: relative to the
// program directory with backslashes ("Models\model P1R1.jpg"); nothing when
// the path lies outside Models.
std::optional<std::string> storedPictureForm(const std::string& programDir,
                                             const std::string& path);

}  // namespace quellon
