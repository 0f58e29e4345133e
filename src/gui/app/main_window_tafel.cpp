// The main window's road into the Tafel analysis.
#include "gui/analysis/tafel_window.h"
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Tafel_plot() {
    // One Tafel window: an open one comes to the front (a closed one waits for deletion).
    for (TafelWindow* open :
         findChildren<TafelWindow*>(QStringLiteral("TAFEL"), Qt::FindDirectChildrenOnly)) {
        if (!open->isVisible()) continue;
        open->raise();
        open->activateWindow();
        return;
    }
    const int slot = workspace().current();
    const DataSet* dataSet = workspace().dataSet(slot);
    if (!dataSet) return;
    TafelWindow* window = TafelWindow::open(*dataSet, prompts_, listingPacing_, this);
    if (!window) return;
    const int table = workspace().fileSlots[static_cast<std::size_t>(slot)].table;
    connect(window, &TafelWindow::slopesFound, this,
            [this, table](double Ba, double Bc) { keepTafelSlopes(table, Ba, Bc); });
}

}  // namespace quellon::gui
