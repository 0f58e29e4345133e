/*
 * Saves a data set by copying the header of the source file through the family's save layout, then
 * writing every table row anew. The source is read whole before the target is opened, so saving
 * over the same file still copies the original header. Nothing reaches the target until the
 * writer's commit succeeds.
 */
#include "core/formats/save.h"

#include <filesystem>
#include <system_error>

#include "core/data/family.h"
#include "core/formats/family_format.h"

namespace quellon {

bool copyLines(LineCursor& source, int count, AtomicFileWriter& out) {
    std::string_view line;
    for (int i = 0; i < count; ++i) {
        if (!source.next(line)) return false;
        out.writeLine(line);
    }
    return true;
}

bool isSameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // When both paths exist, their file identity is compared; otherwise, as for a new target,
    // their normalised paths are.
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

FileDialogText saveAsDialog(int family) {
    FileDialogText d = familyFormat(family).openDialog;
    d.title = "Save file as...";
    // A family with no filter gets a generic "all files" dialog.
    if (d.filter.empty()) d = {"Save file as...", "(All files) *.*", "*.*"};
    return d;
}

SaveResult saveFile(const DataSet& data, const std::string& sourcePath,
                    const std::string& targetPath) {
    const Message cannotRead{"Error.", "Can't read from file."};
    const Message cannotWrite{"Error.", "Can't write to file."};
    const SaveLayout& layout = familyFormat(data.family).save;
    std::optional<std::string> source = readWholeFile(sourcePath);
    if (!source) return {false, cannotRead};
    if (!layout.copyHeader || !layout.appendRow) return {false, cannotWrite};

    // For the same file, the source path itself is the target.
    AtomicFileWriter out(isSameFile(sourcePath, targetPath) ? sourcePath : targetPath);
    if (out.error() == WriteError::ReadOnly) return {false, Message{"Error.", kReadOnlyText}};
    if (!out.isOpen()) return {false, cannotWrite};
    LineCursor cursor(*source);
    if (!layout.copyHeader(cursor, data, out))
        return {false,
                Message{"Error.", "The file ends before its data table. Nothing was saved."}};
    std::string& buf = out.buffer();
    for (int r = 1; r <= data.table.rowCount(); ++r) {
        layout.appendRow(data.table, r, buf);
        buf.append("\r\n");
        out.flushIfLarge();
    }
    // Only a successful commit changes the target.
    if (!out.commit()) return {false, cannotWrite};
    return {true, std::nullopt};
}

}  // namespace quellon
