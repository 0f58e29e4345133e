/*
 * Runs the Kramers-Kronig test on the spectrum of one cycle of a data set and shows the model, the
 * residuals and the verdict. open copies each cycle's spectrum into a KkInput and refuses when
 * there is none. Otherwise it builds the window, shows it and runs KK_test at once. KK_test reads
 * the options from the controls and stores the chosen spectrum and its result in spectrum_ and
 * result_. It then either clears the graphs or calls draw. draw and KK_save_residuals read that
 * shared state, so they depend on KK_test having run first.
 */
#include "gui/fitting/kk_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/common/atomic_file.h"
#include "core/formats/save.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Shown by open when the data set gives no cycle with a spectrum.
const Message kNoSpectrum{"Warning", "This file doasn't have valid spectrum."};
// Dialog text for KK_save_residuals, which saves the residual table as a text file.
constexpr FileDialogText kResidualDialog{"Save residuals.", "(Text file) *.txt", "*.txt"};

// The button is created without a parent; adding it to a layout in the constructor reparents it to
// the window. The object name lets it be looked up with findChild.
QPushButton* button(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Each graph gets a 300 x 240 minimum, so the grid cannot squeeze a graph to nothing.
PlotView* graph(const char* name) {
    auto* g = new PlotView;
    g->setObjectName(QString::fromLatin1(name));
    g->setMinimumSize(300, 240);
    return g;
}

// Style for measured values: circle markers with no connecting line.
CurveStyle points(const QColor& color) {
    CurveStyle s;
    s.color = color;
    s.line = false;
    s.marker = Marker::Circle;
    return s;
}

// Style for model curves and the ±1 % band: a plain line, dotted on request, with snapTarget
// turned off.
CurveStyle line(const QColor& color, bool dotted = false) {
    CurveStyle s;
    s.color = color;
    s.dotted = dotted;
    s.snapTarget = false;
    return s;
}

// atan2 picks the quadrant from both signs and gives degrees in (-180, 180]. For example, re = 1
// and im = -1 give -45; draw negates this, so a capacitive point plots at +45 on the -Phase axis.
double phaseDegrees(double re, double im) { return std::atan2(im, re) * 180.0 / std::numbers::pi; }

}  // namespace

KkWindow* KkWindow::open(const DataSet& data, Prompts& prompts, QWidget* parent) {
    KkInput input;
    input.path = data.path;
    // The count check fetches each cycle's spectrum only once, even when a cycle number repeats in
    // the list.
    input.cycles = spectrumCycles(data);
    for (int c : input.cycles)
        if (!input.spectra.count(c)) input.spectra[c] = cycleSpectrum(data, c);
    // Checked after the loop: an empty cycle list leaves the loop doing nothing and ends here with
    // the warning.
    if (input.cycles.empty()) {
        prompts.message(kNoSpectrum);
        return nullptr;
    }
    // The window deletes itself on close (WA_DeleteOnClose), so the caller must not keep the
    // returned pointer past that.
    auto* w = new KkWindow(std::move(input), prompts, parent);
    w->show();
    // Filling an empty combo makes its first item current, so the first test runs on the first
    // listed cycle.
    w->KK_test();
    return w;
}

KkWindow::KkWindow(KkInput input, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), input_(std::move(input)), prompts_(prompts) {
    setObjectName(QStringLiteral("KRAMERS_KRONIG"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kramers-Kronig test - ") + fromPath(input_.path));

    cycle_ = new QComboBox;
    cycle_->setObjectName(QStringLiteral("SELECT_CYCLE"));
    std::vector<int> listed;
    // Each cycle number appears once, in first-seen order. Its number is stored as item data,
    // which currentCycle reads back.
    for (int c : input_.cycles) {
        if (std::find(listed.begin(), listed.end(), c) != listed.end()) continue;
        listed.push_back(c);
        cycle_->addItem(QString::number(c), c);
    }
    fit_ = new QComboBox;
    fit_->setObjectName(QStringLiteral("KK_FIT"));
    // Item data is the KkFit value as an int; KK_test casts it back into KkOptions.
    fit_->addItem(QStringLiteral("Real and imaginary parts"), static_cast<int>(KkFit::Complex));
    fit_->addItem(QStringLiteral("Real part"), static_cast<int>(KkFit::Real));
    fit_->addItem(QStringLiteral("Imaginary part"), static_cast<int>(KkFit::Imag));
    capacitance_ = new QCheckBox(QStringLiteral("Series capacitance"));
    capacitance_->setObjectName(QStringLiteral("KK_CAPACITANCE"));
    cutoff_ = new QDoubleSpinBox;
    cutoff_->setObjectName(QStringLiteral("KK_CUTOFF"));
    // The cutoff for mu is limited to 0 to 1 in steps of 0.05 and starts at 0.85; KK_test passes
    // it as o.cutoff.
    cutoff_->setRange(0.0, 1.0);
    cutoff_->setDecimals(2);
    cutoff_->setSingleStep(0.05);
    cutoff_->setValue(0.85);
    maxM_ = new QSpinBox;
    maxM_->setObjectName(QStringLiteral("KK_MAX_M"));
    // The largest M allowed for the test, from 1 to 1000 with 50 as default, passed as o.maxM.
    maxM_->setRange(1, 1000);
    maxM_->setValue(50);
    auto* test = button("KK_TEST", QStringLiteral("Test"));
    auto* picture = button("KK_SAVE_PICTURE", QStringLiteral("Save picture"));
    auto* print = button("KK_PRINT", QStringLiteral("Print"));
    auto* table = button("KK_SAVE_RESIDUALS", QStringLiteral("Save residuals"));
    auto* quit = button("KK_QUIT", QStringLiteral("Quit"));

    m_ = new QLabel;
    m_->setObjectName(QStringLiteral("KK_M"));
    mu_ = new QLabel;
    mu_->setObjectName(QStringLiteral("KK_MU"));
    verdict_ = new QLabel;
    verdict_->setObjectName(QStringLiteral("KK_VERDICT"));
    verdict_->setWordWrap(true);

    nyquist_ = graph("KK_NYQUIST");
    nyquist_->setAxisTitle(GraphAxis::X, QStringLiteral("Z' [Ohm]"));
    nyquist_->setAxisTitle(GraphAxis::Y1, QStringLiteral("-Z'' [Ohm]"));
    // Equal scales keep a semicircle round on the Nyquist graph.
    nyquist_->setEqualScales(true);
    bode_ = graph("KK_BODE");
    bode_->setAxisTitle(GraphAxis::X, QStringLiteral("Frequency [Hz]"));
    bode_->setAxisTitle(GraphAxis::Y1, QStringLiteral("|Z| [Ohm]"));
    bode_->setAxisTitle(GraphAxis::Y2, QStringLiteral("-Phase [deg]"));
    bode_->setAxisVisible(GraphAxis::Y2, true);
    bode_->setLogarithmic(GraphAxis::X, true);
    bode_->setLogarithmic(GraphAxis::Y1, true);
    residuals_ = graph("KK_RESIDUALS");
    residuals_->setAxisTitle(GraphAxis::X, QStringLiteral("Frequency [Hz]"));
    residuals_->setAxisTitle(GraphAxis::Y1, QStringLiteral("Residual [%]"));
    residuals_->setLogarithmic(GraphAxis::X, true);
    // Only the Bode graph carries a second axis, for the phase; the other two hide Y2.
    for (PlotView* g : {nyquist_, bode_, residuals_}) {
        g->setPlotAreaColor(Qt::white);
        if (g != bode_) g->setAxisVisible(GraphAxis::Y2, false);
        g->setGrid(GraphAxis::X, true);
        g->setGrid(GraphAxis::Y1, true);
        g->setLegendVisible(true);
    }

    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("Cycle:")));
    settings->addWidget(cycle_);
    settings->addWidget(new QLabel(QStringLiteral("Fit:")));
    settings->addWidget(fit_);
    settings->addWidget(capacitance_);
    settings->addWidget(new QLabel(QString::fromUtf8("Cutoff \u00b5:")));
    settings->addWidget(cutoff_);
    settings->addWidget(new QLabel(QStringLiteral("Largest M:")));
    settings->addWidget(maxM_);
    settings->addWidget(test);
    settings->addStretch();

    auto* results = new QHBoxLayout;
    results->addWidget(m_);
    results->addSpacing(20);
    results->addWidget(mu_);
    results->addSpacing(20);
    results->addWidget(verdict_, 1);

    auto* graphs = new QGridLayout;
    graphs->addWidget(nyquist_, 0, 0);
    graphs->addWidget(bode_, 0, 1);
    graphs->addWidget(residuals_, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {picture, print, table, quit}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(results);
    layout->addLayout(graphs, 1);
    layout->addLayout(buttons);
    resize(1000, 760);

    // activated fires only on user choice, including picking the same cycle again, which reruns
    // the test.
    connect(cycle_, &QComboBox::activated, this, &KkWindow::KK_select_cycle);
    connect(test, &QPushButton::clicked, this, &KkWindow::KK_test);
    connect(picture, &QPushButton::clicked, this, &KkWindow::KK_save_picture);
    connect(print, &QPushButton::clicked, this, &KkWindow::KK_print);
    connect(table, &QPushButton::clicked, this, &KkWindow::KK_save_residuals);
    connect(quit, &QPushButton::clicked, this, &KkWindow::KK_quit);
}

int KkWindow::currentCycle() const { return cycle_->currentData().toInt(); }

QString KkWindow::verdictText() const { return verdict_->text(); }

void KkWindow::KK_select_cycle() { KK_test(); }

void KkWindow::KK_test() {
    // operator[] would insert an empty Spectrum for an absent cycle; open fills a spectrum for
    // every cycle it lists.
    spectrum_ = input_.spectra[currentCycle()];
    KkOptions o;
    o.fit = static_cast<KkFit>(fit_->currentData().toInt());
    o.capacitance = capacitance_->isChecked();
    o.cutoff = cutoff_->value();
    o.maxM = maxM_->value();
    result_ = kramersKronig(spectrum_.frequency, spectrum_.zre, spectrum_.zim, o);
    // On failure, the labels are emptied and the message goes both to the verdict label and to a
    // warning box. The graphs are cleared and the curve ids reset to 0, so curves() reports
    // nothing drawn. result_.ok stays false, which makes KK_save_residuals do nothing.
    if (!result_.ok) {
        m_->clear();
        mu_->clear();
        // The core reports its texts as Cp1252 bytes, so they are converted before display.
        verdict_->setText(fromCp1252(result_.message));
        curves_ = {};
        for (PlotView* g : {nyquist_, bode_, residuals_}) {
            g->clearCurves();
            g->replot();
        }
        prompts_.message(Message{"Warning", result_.message});
        return;
    }
    m_->setText(QStringLiteral("M = %1").arg(result_.m));
    // mu is shown with four decimals, for example 0.8123.
    mu_->setText(QString::fromUtf8("\u00b5 = %1").arg(result_.mu, 0, 'f', 4));
    verdict_->setText(fromCp1252(result_.verdict));
    draw();
}

// Derives every plotted series point by point from spectrum_ and result_. The fit and residual
// arrays are indexed with the spectrum's n.
void KkWindow::draw() {
    const Spectrum& s = spectrum_;
    const std::size_t n = s.size();
    std::vector<double> minusIm(n), fitMinusIm(n), mod(n), phase(n), fitMod(n), fitPhase(n);
    std::vector<double> dRe(n), dIm(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The imaginary parts are negated, so points with negative Z'' plot above the axis on the
        // -Z'' scale.
        minusIm[i] = -s.zim[i];
        fitMinusIm[i] = -result_.fitIm[i];
        mod[i] = std::hypot(s.zre[i], s.zim[i]);
        phase[i] = -phaseDegrees(s.zre[i], s.zim[i]);
        fitMod[i] = std::hypot(result_.fitRe[i], result_.fitIm[i]);
        fitPhase[i] = -phaseDegrees(result_.fitRe[i], result_.fitIm[i]);
        // The residuals come as fractions and are shown in percent; for example, 0.004 becomes
        // 0.4.
        dRe[i] = 100.0 * result_.residualRe[i];
        dIm[i] = 100.0 * result_.residualIm[i];
    }
    nyquist_->clearCurves();
    curves_.data =
        nyquist_->addCurve(s.zre, minusIm, GraphAxis::Y1, points(Qt::blue), QStringLiteral("Data"));
    curves_.fit = nyquist_->addCurve(result_.fitRe, fitMinusIm, GraphAxis::Y1, line(Qt::red),
                                     QStringLiteral("KK model"));
    bode_->clearCurves();
    curves_.mod =
        bode_->addCurve(s.frequency, mod, GraphAxis::Y1, points(Qt::blue), QStringLiteral("|Z|"));
    curves_.modFit = bode_->addCurve(s.frequency, fitMod, GraphAxis::Y1, line(Qt::red),
                                     QStringLiteral("|Z| KK"));
    curves_.phase = bode_->addCurve(s.frequency, phase, GraphAxis::Y2, points(Qt::darkGreen),
                                    QStringLiteral("-Phase"));
    curves_.phaseFit = bode_->addCurve(s.frequency, fitPhase, GraphAxis::Y2, line(Qt::magenta),
                                       QStringLiteral("-Phase KK"));
    residuals_->clearCurves();
    // Both ends start at the first frequency, and the loop finds the range whatever the order of
    // the frequencies.
    double fLo = s.frequency[0], fHi = s.frequency[0];
    for (double f : s.frequency) fLo = std::min(fLo, f), fHi = std::max(fHi, f);
    // The band as one closed outline from the lowest to the highest frequency.
    const std::vector<double> bandF{fLo, fHi, fHi, fLo, fLo};
    // Together with bandF, this traces (fLo,1), (fHi,1), (fHi,-1), (fLo,-1) and back to (fLo,1),
    // so the dotted line draws the closed ±1 % rectangle.
    const std::vector<double> bandY{1.0, 1.0, -1.0, -1.0, 1.0};
    curves_.band = residuals_->addCurve(bandF, bandY, GraphAxis::Y1, line(Qt::darkGray, true),
                                        QString::fromUtf8("\u00b11 %"));
    // worst starts at 1 so the band always fits. A largest residual of 0.3 % gives a range of
    // ±1.2; one of 2.5 % gives ±3.0.
    double worst = 1.0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max({worst, std::fabs(dRe[i]), std::fabs(dIm[i])});
    // Autoscale is switched off so the fixed range stays symmetric about zero.
    residuals_->setAutoscale(GraphAxis::Y1, false);
    residuals_->setRange(GraphAxis::Y1, -1.2 * worst, 1.2 * worst);
    // The residuals are markers joined by lines: blue circles for the real part and red squares
    // for the imaginary part.
    CurveStyle re = points(Qt::blue);
    re.line = true;
    CurveStyle im = points(Qt::red);
    im.line = true;
    im.marker = Marker::Square;
    curves_.re = residuals_->addCurve(s.frequency, dRe, GraphAxis::Y1, re,
                                      QString::fromUtf8("\u0394Re [%]"));
    curves_.im = residuals_->addCurve(s.frequency, dIm, GraphAxis::Y1, im,
                                      QString::fromUtf8("\u0394Im [%]"));
    // Replotting after all curves are added redraws each graph once.
    for (PlotView* g : {nyquist_, bode_, residuals_}) g->replot();
}

// The picture takes its name from the data path with the suffix "_kk".
void KkWindow::KK_save_picture() { savePanelPicture(*this, prompts_, input_.path, "_kk"); }

void KkWindow::KK_print() { prompts_.print(*this, true); }

void KkWindow::KK_save_residuals() {
    // There is nothing to save until a test has succeeded.
    if (!result_.ok) return;
    const QString path = prompts_.saveFile(kResidualDialog);
    // An empty path ends the save without any message.
    if (path.isEmpty()) return;
    const std::string target = toPath(path);
    // Refuses to write over the data file the spectra were read from.
    if (isSameFile(target, input_.path)) {
        prompts_.message(QStringLiteral("Error!"),
                         QStringLiteral("The output file is the input file; choose another name."));
        return;
    }
    // The table is built in the writer's buffer and only written by commit.
    AtomicFileWriter w(target);
    w.buffer() = kkResidualTable(spectrum_.frequency, spectrum_.zre, spectrum_.zim, result_);
    // One message covers both a writer that did not open and a failed commit; a read-only target
    // gets its own text.
    if (!w.isOpen() || !w.commit())
        prompts_.message(QStringLiteral("Error!"),
                         w.error() == WriteError::ReadOnly
                             ? QString::fromLatin1(kReadOnlyText)
                             : QStringLiteral("Cannot write ") + path + QStringLiteral("."));
}

// Because of WA_DeleteOnClose, closing also deletes the window.
void KkWindow::KK_quit() { close(); }

}  // namespace quellon::gui
