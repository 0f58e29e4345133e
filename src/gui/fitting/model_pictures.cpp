/*
 * Draws circuit pictures from formulas as JPEG files in the Models folder for the first models of
 * a list. The overload without a list reads the models of programDir and uses the default count.
 */
#include "gui/fitting/model_pictures.h"

#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>

#include "core/config/fit_model_list.h"
#include "core/config/program_dir.h"
#include "gui/fitting/circuit_schematic.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace fs = std::filesystem;

int provideModelPictures(const std::string& programDir, const ModelList& list, int count) {
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up later as files that fail to open.
    fs::create_directories(modelsFolder(programDir), ec);
    // The count is clamped to the list; for example, 16 with 10 models gives 10, and a negative
    // count gives 0.
    const int n = std::clamp(count, 0, static_cast<int>(list.models.size()));
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const FitModel& m = list.models[static_cast<std::size_t>(i)];
        if (m.picture.empty() || !insideModelsFolder(programDir, m.picture)) continue;
        // symlink_status counts even a dangling link as existing, so no picture is written through
        // a link.
        if (fs::exists(fs::symlink_status(m.picture, ec))) continue;
        const QImage image = drawCircuit(m.formula);
        if (image.isNull()) continue;
        // QSaveFile writes to a temporary file and replaces the target only on commit.
        QSaveFile file(fromPath(m.picture));
        if (!file.open(QIODevice::WriteOnly)) continue;
        if (image.save(&file, "JPG", 95) && file.commit()) ++written;
    }
    return written;
}

int provideModelPictures(const std::string& programDir) {
    return provideModelPictures(programDir, readModels(programDir));
}

}  // namespace quellon::gui
