// The quellon desktop program.
#include <QApplication>
#include <QStandardPaths>
#include <clocale>
#include <memory>
#include <new>

#include "core/config/config_file.h"
#include "core/config/program_dir.h"
#include "gui/app/main_window.h"
#include "gui/services/text_convert.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt has switched the C locale to the user's; the data files are written
    // with printf formats and need the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quellon");

    // config.ini and the Models folder: written with their default content
    // on the first start.
    const std::string programDir = quellon::resolveProgramDir(
        quellon::gui::toPath(QCoreApplication::applicationDirPath()),
        quellon::gui::toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    quellon::ensureConfigFile(programDir);

    std::unique_ptr<quellon::gui::MainWindow> window;
    try {
        window = std::make_unique<quellon::gui::MainWindow>();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    QObject::connect(window.get(), &quellon::gui::MainWindow::quitRequested, &app,
                     &QApplication::quit);
    window->show();
    return QApplication::exec();
}
