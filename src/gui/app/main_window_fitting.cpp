// The main window's road into impedance fitting.
#include <QPointer>

#include "gui/app/main_window.h"
#include "gui/fitting/fit_model_window.h"

namespace quellon::gui {

void MainWindow::Impedance_fitting() {
    // One model window at a time; a new one replaces a left-over.
    delete findChild<FitModelWindow*>(QStringLiteral("FIT_MODEL"), Qt::FindDirectChildrenOnly);
    auto* window = new FitModelWindow(programDir(), workspace(), prompts_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace quellon::gui
