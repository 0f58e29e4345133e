/*
 * Proposes a picture file's directory and name from a path text, and reads a text report into
 * lines while reporting progress as a percentage of the bytes consumed.
 */
#include "core/reports/report_files.h"

#include <algorithm>

#include "core/common/text.h"

namespace quellon {

PictureDefault pictureDefault(std::string_view pathText, std::string_view suffix) {
    const std::size_t cut = pathText.find_last_of("/\\");
    PictureDefault d;
    std::string_view name = pathText;
    if (cut != std::string_view::npos) {
        d.directory = std::string(pathText.substr(0, cut + 1));
        name = pathText.substr(cut + 1);
    }
    // find gives npos when the name has no '.', and substr then keeps the whole name; "run.01.txt"
    // with suffix "_g" gives "run_g.jpg".
    d.name = std::string(name.substr(0, name.find('.')));
    d.name += suffix;
    d.name += ".jpg";
    return d;
}

std::optional<std::vector<std::string>> readTextReport(const std::string& path,
                                                       ProgressSink* progress) {
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    std::vector<std::string> lines;
    LineCursor cursor(*bytes);
    std::string_view line;
    const std::size_t size = bytes->size();
    // step is a hundredth of the file, at least one byte; the threshold is moved past the current
    // position, so a long line crossing several steps reports once.
    const std::size_t step = std::max<std::size_t>(1, size / 100);
    std::size_t threshold = 0;
    while (cursor.next(line)) {
        lines.emplace_back(line);
        if (progress && cursor.position() >= threshold) {
            progress->progress(static_cast<double>(cursor.position()) * 100.0 /
                               static_cast<double>(size));
            while (threshold <= cursor.position()) threshold += step;
        }
    }
    return lines;
}

}  // namespace quellon
