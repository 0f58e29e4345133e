// The main window's road into impedance fitting.
#include "gui/app/main_window.h"

namespace quellon::gui {

void MainWindow::Impedance_fitting() {}

}  // namespace quellon::gui
