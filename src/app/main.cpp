// The quellon desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <memory>
#include <new>
#include <string>

#include "core/common/version.h"
#include "core/config/config_file.h"
#include "gui/app/command_line.h"
#include "gui/app/main_window.h"
#include "gui/app/user_settings.h"
#include "gui/fitting/model_pictures.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt has switched the C locale to the user's; the data files are written
    // with printf formats and need the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quellon");
    QApplication::setDesktopFileName("quellon");
    QApplication::setApplicationVersion(QString::fromLatin1(
        quellon::kVersionText.data(), static_cast<qsizetype>(quellon::kVersionText.size())));
    QCommandLineParser commandLine;
    quellon::gui::describeCommandLine(commandLine);
    // For the start-up test: quit as Exit does, this long after the window shows.
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Quit after this many milliseconds."),
                                       QStringLiteral("ms"));
    commandLine.addOption(quitAfter);
    commandLine.process(app);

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
            QMessageBox::warning(nullptr, QString::fromStdString(m.title),
                                 QString::fromLocal8Bit(m.text.c_str()));
        }
        // The folder Models with a picture of every shipped model; existing files stay.
        quellon::gui::provideModelPictures(window->programDir());
    } catch (const std::exception&) {
        // The program runs on with the models it has; nothing was written.
    }
    window->useUserSettings(quellon::gui::UserSettings::defaultPath());
    QObject::connect(window.get(), &quellon::gui::MainWindow::quitRequested, &app,
                     &QApplication::quit);
    window->show();
    // Files named on the command line open once the window is up.
    const QStringList files = quellon::gui::dataFiles(commandLine);
    if (!files.isEmpty())
        QTimer::singleShot(0, window.get(), [&window, files] { window->openPaths(files); });
    if (commandLine.isSet(quitAfter)) {
        bool ok = false;
        const int ms = commandLine.value(quitAfter).toInt(&ok);
        if (ok && ms >= 0)
            QTimer::singleShot(ms, window.get(), &quellon::gui::MainWindow::Quit_prog);
    }
    return QApplication::exec();
}
