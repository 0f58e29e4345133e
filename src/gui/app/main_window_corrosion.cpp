// The main window's roads into the corrosion-parameters and coulometry windows.
#include "gui/analysis/corrosion_params_window.h"
#include "gui/analysis/coulometry_window.h"
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Corrosion_parameters() {
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) return;
    CorrosionParamsWindow::open(*dataSet, prompts_, this);
}

void MainWindow::Coulometry() {
    // One coulometry window: an open one comes to the front.
    for (CoulometryWindow* open : findChildren<CoulometryWindow*>(QStringLiteral("COULOMETRY"),
                                                                  Qt::FindDirectChildrenOnly)) {
        if (!open->isVisible()) continue;
        open->raise();
        open->activateWindow();
        return;
    }
    const int slot = workspace().current();
    const DataSet* dataSet = workspace().dataSet(slot);
    if (!dataSet) return;
    CoulometryWindow* window = CoulometryWindow::open(*dataSet, prompts_, this);
    if (!window) return;
    // Saving proposes the file's folder only while the file is still open.
    const int table = workspace().fileSlots[static_cast<std::size_t>(slot)].table;
    window->setPathSource([this, table]() -> std::optional<std::string> {
        const DataSet* d = workspace().dataSet(workspace().slotOfTable(table));
        if (!d) return std::nullopt;
        return d->path;
    });
}

}  // namespace quellon::gui
