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
    const DataSet* data = workspace().currentDataSet();
    if (!data) return;
    LprWindow::open(*data, prompts_, this);
}

}  // namespace quellon::gui
