// The quellon desktop program.
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <memory>
#include <new>
#include <string>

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
    // config.ini with its default content on the first start; a foreign one is kept aside.
    try {
        std::string keptAs;
        quellon::ensureConfigFile(window->programDir(), &keptAs);
        if (!keptAs.empty()) {
            const quellon::Message m = quellon::keptConfigMessage(keptAs);
            QMessageBox::warning(nullptr, QString::fromStdString(m.title), QString::fromLocal8Bit(m.text.c_str()));
        }
    } catch (const std::exception&) {
        // The program runs on with the models it has; nothing was written.
    }
    QObject::connect(window.get(), &quellon::gui::MainWindow::quitRequested, &app,
                     &QApplication::quit);
    window->show();
    return QApplication::exec();
}
