// The main window's road into the Tafel analysis.
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Tafel_plot() {}

}  // namespace quellon::gui
