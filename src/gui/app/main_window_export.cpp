// The main window's road into the column export.
#include "gui/app/main_window.h"
#include "gui/export/export_window.h"
#include "gui/services/prompts.h"

namespace quellon::gui {

void MainWindow::Export_data_to_file() {
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) {  // the command stays available; it says what it needs
        prompts_.message(QStringLiteral("Warning"),
                         QStringLiteral("Open a data file first: its columns are exported."));
        return;
    }
    // One export window at a time; a new one replaces a left-over.
    delete findChild<ExportWindow*>(QStringLiteral("EXP_DATA"), Qt::FindDirectChildrenOnly);
    auto* window = new ExportWindow(*dataSet, programDir(), prompts_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace quellon::gui
