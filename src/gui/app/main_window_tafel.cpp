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
    const DataSet* data = workspace().currentDataSet();
    if (!data) return;
    TafelWindow::open(*data, prompts_, this);
}

}  // namespace quellon::gui
