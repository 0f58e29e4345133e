// The main window's road into the polarisation resistance (LPR).
#include "gui/analysis/lpr_window.h"
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Polarisation_resistance() {
    for (LprWindow* open :
         findChildren<LprWindow*>(QStringLiteral("LPR"), Qt::FindDirectChildrenOnly)) {
        if (!open->isVisible()) continue;
        open->raise();
        open->activateWindow();
        return;
    }
    const int slot = workspace().current();
    const DataSet* dataSet = workspace().dataSet(slot);
    if (!dataSet) return;
    if (LprWindow* window = LprWindow::open(*dataSet, prompts_, this))
        window->setProperty("table", workspace().fileSlots[static_cast<std::size_t>(slot)].table);
}

void MainWindow::keepTafelSlopes(int table, double Ba, double Bc) {
    // Kept with the data set for later windows, and offered to the open ones.
    const int slot = workspace().slotOfTable(table);
    if (DataSet* dataSet = workspace().dataSet(slot))
        dataSet->tafelSlopes = DataSet::Slopes{Ba, Bc};
    for (LprWindow* open :
         findChildren<LprWindow*>(QStringLiteral("LPR"), Qt::FindDirectChildrenOnly))
        if (open->property("table").toInt() == table) open->setTafelSlopes(std::pair{Ba, Bc});
}

}  // namespace quellon::gui
