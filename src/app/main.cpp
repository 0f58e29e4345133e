// The quellon desktop program.
#include <QApplication>
#include <clocale>
#include <memory>
#include <new>

#include "core/config/config_file.h"
#include "gui/app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt has switched the C locale to the user's; the data files are written
    // with printf formats and need the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quellon");

    std::unique_ptr<quellon::gui::MainWindow> window;
    try {
        window = std::make_unique<quellon::gui::MainWindow>();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // config.ini with its default content on the first start.
    quellon::ensureConfigFile(window->programDir());
    QObject::connect(window.get(), &quellon::gui::MainWindow::quitRequested, &app,
                     &QApplication::quit);
    window->show();
    return QApplication::exec();
}
