// The main window's roads into the statistics: the mean value of the current
// data set and the summary of saved mean value reports.
#include "gui/app/main_window.h"
#include "gui/stats/mean_value_window.h"
#include "gui/stats/summary_report_window.h"

namespace quellon::gui {

void MainWindow::Mean_value() {
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) return;
    // One window at a time; a new one replaces a left-over.
    delete findChild<MeanValueWindow*>(QStringLiteral("MEAN"), Qt::FindDirectChildrenOnly);
    auto* window = new MeanValueWindow(*dataSet, programDir(), prompts_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void MainWindow::Math_summary_report() {
    delete findChild<SummaryReportWindow*>(QStringLiteral("SUM_REPORT"),
                                           Qt::FindDirectChildrenOnly);
    auto* window = new SummaryReportWindow(prompts_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace quellon::gui
