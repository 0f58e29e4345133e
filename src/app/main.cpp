// The quellon desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <memory>
#include <new>
#include <string>

#include "core/config/config_file.h"
#include "core/data/family.h"
#include "core/formats/family_format.h"
#include "core/formats/loader.h"
#include "gui/app/main_window.h"
#include "gui/fitting/model_pictures.h"

namespace {

QString fromCp1252Text(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Opens a file named on the command line. The family is the first whose
// signature the file's first line carries; KELMOD, whose only mark is that it
// is not a VantorCorr file, is tried last.
void openGivenFile(quellon::gui::MainWindow& window, const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    const int order[] = {quellon::FILE_VANTORCORR, quellon::FILE_IMP99,  quellon::FILE_POL99,
                         quellon::FILE_VANTOR0961, quellon::FILE_DUNMAR, quellon::FILE_KELMOD};
    std::optional<quellon::Message> refusal;
    for (int family : order) {
        quellon::ReadResult read;
        try {
            read = quellon::readDataFile(file, family);
        } catch (const std::bad_alloc&) {
            refusal = quellon::Message{"Error!", "Not enough memory to read the file."};
            break;
        }
        if (read.data) {
            if (window.openDataSet(std::move(read.data)) < 0)
                refusal = quellon::Message{"Error!", "Too many open files."};
            else
                refusal.reset();
            break;
        }
        refusal = read.message;
    }
    if (refusal)
        QMessageBox::warning(&window, fromCp1252Text(refusal->title),
                             path + QStringLiteral(":\n") + fromCp1252Text(refusal->text));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt has switched the C locale to the user's; the data files are written
    // with printf formats and need the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quellon");
    QApplication::setDesktopFileName("quellon");

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Corrosion and electrochemistry data files."));
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Data files to open."),
                                  QStringLiteral("[files...]"));
    // For the start-up test: quit as Exit does, this long after the window shows.
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("Quit after this many milliseconds."),
                                       QStringLiteral("ms"));
    options.addOption(quitAfter);
    options.process(app);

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
        // The folder Models with a picture of every shipped model; existing files stay.
        quellon::gui::provideModelPictures(window->programDir());
    } catch (const std::exception&) {
        // The program runs on with the models it has; nothing was written.
    }
    QObject::connect(window.get(), &quellon::gui::MainWindow::quitRequested, &app,
                     &QApplication::quit);
    window->show();
    for (const QString& path : options.positionalArguments()) openGivenFile(*window, path);
    if (options.isSet(quitAfter)) {
        bool ok = false;
        const int ms = options.value(quitAfter).toInt(&ok);
        if (ok && ms >= 0)
            QTimer::singleShot(ms, window.get(), &quellon::gui::MainWindow::Quit_prog);
    }
    return QApplication::exec();
}
