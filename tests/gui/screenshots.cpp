// Takes the README's screenshots: the main window with two files, the graph
// window with a Bode plot, the Tafel window after a fit and the fitting
// window after a fit, each saved as <out>/<name><suffix>.png at the scale the
// run was started with (QT_SCALE_FACTOR). Run by scripts/screenshots.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>

#include "core/config/config_file.h"
#include "gui/analysis/tafel_window.h"
#include "gui/app/main_window.h"
#include "gui/fitting/fit_model_window.h"
#include "gui/fitting/fitting_window.h"
#include "gui/fitting/model_pictures.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

// Drives the real main window through scripted dialog answers to save four PNG screenshots, and
// exits with 1 if any of them could not be taken. main loads two data files, builds a Bode plot in
// the graph window, runs a Tafel analysis and an impedance fit, and hands each resulting window to
// shoot. shoot, settle and pick share the globals out, suffix and failures. out and suffix must be
// set from the arguments before the first shot. A missing window or a failed save adds one to
// failures but does not stop the run.
QString out, suffix;
int failures = 0;

// Runs the event loop five times with a 60 ms wait each, about 300 ms in all, so that layouts,
// replots and activation have finished before a grab.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(60);
    }
}

// A null window is reported and counted instead of dereferenced, so one window that failed to open
// does not stop the later shots.
void shoot(QWidget* w, const char* name) {
    if (!w) {
        std::fprintf(stderr, "no window for %s\n", name);
        ++failures;
        return;
    }
    w->raise();
    w->activateWindow();
    settle();
    // The file is name + suffix + ".png" inside out; with suffix "_2x", the name graph_window
    // gives graph_window_2x.png, and with no suffix it gives graph_window.png.
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + suffix + ".png");
    // grab renders the widget into a pixmap, and a false return from save is counted as a failure.
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

// Matches by containment, not exact text, so "Freq" selects the first entry whose text contains
// it; a null box or no match leaves the selection unchanged and returns false.
bool pick(QComboBox* box, const QString& text) {
    const int at = box ? box->findText(text, Qt::MatchContains) : -1;
    if (at >= 0) box->setCurrentIndex(at);
    return at >= 0;
}

// Looks up a descendant of type T by object name and returns null when none matches.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Constructing QApplication adopts the system locale, so LC_NUMERIC is reset to C afterwards
    // to keep '.' as the decimal separator in C-library number parsing and printing.
    std::setlocale(LC_NUMERIC, "C");
    // The data and output directories are required and the suffix is optional; with fewer than two
    // arguments, main prints usage and exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: quellon_screenshots DATA_DIR OUT_DIR [SUFFIX]\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    out = QString::fromLocal8Bit(argv[2]);
    suffix = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // QUELLON_HOME points at a temporary directory that gets a freshly written config file and the
    // model pictures; it is removed when home goes out of scope at the end of main.
    QTemporaryDir home;
    qputenv("QUELLON_HOME", home.path().toLocal8Bit());
    ensureConfigFile(toPath(home.path()));
    provideModelPictures(toPath(home.path()));

    ScriptedPrompts prompts;
    MainWindow main(&prompts);
    main.setListingPacing(0.0);
    main.resize(1100, 720);
    main.show();
    prompts.files = {data + "/vantorcorr/real_nova_polarisation.txt",
                     data + "/vantorcorr/eis_randles_two_cycles.txt"};
    // Each Open_file call takes the next queued path, so the polarisation curve becomes row 0 of
    // SWITCH_DATA and the two-cycle spectrum becomes row 1.
    main.Open_file(FILE_VANTORCORR);
    main.Open_file(FILE_VANTORCORR);
    find<QListWidget>(main, "SWITCH_DATA")->setCurrentRow(0);
    shoot(&main, "main_window");
    find<QListWidget>(main, "SWITCH_DATA")->setCurrentRow(1);

    // A Bode plot of the two spectra: |Z| on Y1 and the phase on Y2.
    pick(find<QComboBox>(main, "X_AXIS"), "Freq");
    // Each pass adds two curves for one cycle, |Z| on Y1 and -Zphase on Y2, so four curves in all;
    // the axis radio button is clicked before each column pick so that ADD_PLOT uses that axis.
    for (const char* series : {"C: 1", "C: 2"}) {
        find<QRadioButton>(main, "SET_Y1")->click();
        pick(find<QComboBox>(main, "Y1_AXIS"), "| Z |");
        pick(find<QComboBox>(main, "CYCLE"), series);
        find<QPushButton>(main, "ADD_PLOT")->click();
        find<QRadioButton>(main, "SET_Y2")->click();
        pick(find<QComboBox>(main, "Y2_AXIS"), "-Zphase");
        find<QPushButton>(main, "ADD_PLOT")->click();
    }
    if (GraphWindow* graph = main.graphWindow()) {
        graph->resize(900, 620);
        if (auto* view = graph->findChild<PlotView*>()) {
            // Log scales and grids on X and Y1, with manual ranges off and autoscale on for all
            // three axes, let the ranges follow the data on the replot.
            GraphSettings bode = view->settings();
            bode.x.log = true;
            bode.y1.log = true;
            bode.x.grid = bode.y1.grid = true;
            bode.x.manualRange = bode.y1.manualRange = bode.y2.manualRange = false;
            view->applySettings(bode, true);
            for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2})
                view->setAutoscale(a, true);
            view->replot();
        }
    }
    shoot(main.graphWindow(), "graph_window");
    if (main.graphWindow()) main.graphWindow()->close();

    // The Tafel window after the activation fit of the polarisation curve.
    find<QListWidget>(main, "SWITCH_DATA")->setCurrentRow(0);
    main.Tafel_plot();
    // Only a visible TafelWindow is taken, and the last visible one found wins.
    TafelWindow* tafel = nullptr;
    for (TafelWindow* w : main.findChildren<TafelWindow*>())
        if (w->isVisible()) tafel = w;
    if (tafel) {
        // The E window around the corrosion potential.
        find<QDoubleSpinBox>(*tafel, "EMAX_VAL")->setValue(0.1);
        find<QDoubleSpinBox>(*tafel, "EMIN_VAL")->setValue(-0.55);
        find<QPushButton>(*tafel, "ANALYSE")->click();
        settle();
    }
    shoot(tafel, "tafel_window");
    if (tafel) tafel->close();

    // The fitting window after fitting Rs(P1,R1) to the first spectrum.
    find<QListWidget>(main, "SWITCH_DATA")->setCurrentRow(1);
    main.Impedance_fitting();
    FittingWindow* fit = nullptr;
    // If the model window, the fitting window or any step is absent, fit stays null and shoot
    // records that as a failure.
    if (auto* models = main.findChild<FitModelWindow*>("FIT_MODEL")) {
        pick(find<QComboBox>(*models, "PICTURE"), "Rs(P1,R1).jpg");
        find<QPushButton>(*models, "ANALYSE")->click();
        fit = models->fittingWindow();
        if (fit) find<QPushButton>(*fit, "FITTING")->click();
    }
    shoot(fit, "fitting_window");
    // Returns 0 only when every shot was saved.
    return failures == 0 ? 0 : 1;
}
