// The main window's roads into the Kramers-Kronig test and the fit of every
// series of an impedance data set.
#include <algorithm>

#include "core/config/fit_model_list.h"
#include "gui/app/main_window.h"
#include "gui/fitting/fit_model_window.h"
#include "gui/fitting/kk_window.h"
#include "gui/fitting/series_fit_window.h"
#include "gui/services/prompts.h"

namespace quellon::gui {

void MainWindow::Kramers_Kronig_test() {
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) return;
    KkWindow::open(*dataSet, prompts_, this);
}

void MainWindow::Fit_all_series() {
    const DataSet* dataSet = workspace().currentDataSet();
    if (!dataSet) return;
    // The model chosen in an open model window, else the first of the list.
    int index = 0;
    if (auto* models =
            findChild<FitModelWindow*>(QStringLiteral("FIT_MODEL"), Qt::FindDirectChildrenOnly))
        index = std::max(models->selectedModel(), 0);
    ModelList list = readModels(programDir());
    for (const Message& w : list.warnings) prompts_.message(w);
    SeriesFitWindow::open(*dataSet, std::move(list), index, prompts_, this);
}

}  // namespace quellon::gui
