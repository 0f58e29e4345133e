// Saving edited data: the source file's header copied, the rows written anew
// in the family's layout, through a temporary file renamed when complete.
#pragma once

#include <optional>
#include <string>

#include "core/common/atomic_file.h"
#include "core/common/status.h"
#include "core/common/text.h"
#include "core/data/data_set.h"
#include "core/formats/family_format.h"

namespace quellon {

struct SaveResult {
    bool ok = false;
    std::optional<Message> message;  // why nothing was saved
};

// Writes `data` with the header of `sourcePath` into `targetPath` (the source
// itself when they are the same file). The target changes only when the whole
// new file has been written; on failure the source is left as it was.
SaveResult saveFile(const DataSet& data, const std::string& sourcePath,
                    const std::string& targetPath);

// True when both paths name the same file (the one existing file, or equal paths).
bool isSameFile(const std::string& a, const std::string& b);

// The Save As dialog of a family (title "Save file as...", the family's filter).
FileDialogText saveAsDialog(int family);

// Copies `count` lines of the source unchanged; false when it ends first.
bool copyLines(LineCursor& source, int count, AtomicFileWriter& out);

}  // namespace quellon
