// The main window's road into the cyclic charge of batteries and cells.
#include "gui/analysis/cyclic_charge_window.h"
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Cyclic_charge() {
    // One window at a time; a new one replaces a left-over.
    delete findChild<CyclicChargeWindow*>(QStringLiteral("CYC_CHARGE"), Qt::FindDirectChildrenOnly);
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) return;
    CyclicChargeWindow::open(*dataSet, cyclicChargeSettings_, prompts_, this);
}

}  // namespace quellon::gui
