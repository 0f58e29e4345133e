// The main window's road into the column export.
#include "gui/app/main_window.h"
#include "gui/export/export_window.h"

namespace quellon::gui {

void MainWindow::Export_data_to_file() {
    const DataSet* data = workspace().currentDataSet();
    if (!data) return;
    // One export window at a time; a new one replaces a left-over.
    delete findChild<ExportWindow*>(QStringLiteral("EXP_DATA"), Qt::FindDirectChildrenOnly);
    auto* window = new ExportWindow(*data, programDir(), prompts_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace quellon::gui
