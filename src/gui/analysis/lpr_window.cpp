/*
 * Builds the polarisation-resistance window over Tafel data. The user picks a cycle, a potential
 * window around Ecorr in mV, and optional Ba/Bc slopes; Analyse runs polarisationResistance, fills
 * the result fields and plots the points with the fitted line. result_, resultCycle_ and
 * resultWindow_ record the last successful analysis, and the text report reads them instead of the
 * current inputs. Slopes can be copied from the data set's last Tafel analysis, and
 * slopesFromTafel_ remembers this until either slope field is edited by hand.
 */
#include "gui/analysis/lpr_window.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

#include "core/data/data_set.h"
#include "core/reports/report_files.h"
#include "gui/analysis/corrosion_rate_box.h"
#include "gui/services/menu_keys.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Displayed values use five significant digits.
QString number(double value) { return QString::number(value, 'g', 5); }

QLineEdit* display(const char* name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignRight);
    return f;
}

// The validator accepts values from 0 to 100 with up to six decimals; an empty field is allowed
// and means no slope.
QLineEdit* slope(const char* name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setAlignment(Qt::AlignRight);
    f->setValidator(new QDoubleValidator(0.0, 100.0, 6, f));
    f->setPlaceholderText(QStringLiteral("V/decade"));
    return f;
}

}  // namespace

// When openTafel gives no data, null is returned, with a message shown only if it supplied a
// refusal.
LprWindow* LprWindow::open(const DataSet& dataSet, Prompts& prompts, QWidget* parent) {
    TafelOpen opened = openTafel(dataSet);
    if (!opened.data) {
        if (opened.refusal) prompts.message(*opened.refusal);
        return nullptr;
    }
    auto* window = new LprWindow(std::move(*opened.data), prompts, parent);
    // The Tafel button is enabled only when the data set carries slopes from an earlier Tafel
    // analysis.
    if (dataSet.tafelSlopes)
        window->setTafelSlopes(std::pair{dataSet.tafelSlopes->Ba, dataSet.tafelSlopes->Bc});
    window->show();
    return window;
}

LprWindow::LprWindow(TafelData contents, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(contents)), prompts_(prompts) {
    setObjectName(QStringLiteral("LPR"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Polarisation resistance - ") + fromPath(data_.fileName));

    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MENU_LPR"));
    struct Item {
        const char* name;
        const char* text;
        void (LprWindow::*slot)();
        QKeySequence key;
    };
    // Each row gives a menu action's object name, text, slot and shortcut; an empty key sequence
    // means no shortcut.
    const Item items[] = {
        {"SAVE_PICTURE", "Save picture", &LprWindow::Lpr_save_picture, {}},
        {"SAVE_REPORT", "Save report", &LprWindow::Lpr_save_report, kSaveKey},
        {"PRINT", "Print", &LprWindow::Lpr_print, kPrintKey},
        {"QUIT_MENU", "Quit", &LprWindow::Lpr_quit, kCloseKey},
    };
    for (const Item& item : items) {
        QAction* action = menu_->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.key);
        connect(action, &QAction::triggered, this, item.slot);
    }
    addMnemonics(*menu_);

    cycle_ = new QComboBox;
    cycle_->setObjectName(QStringLiteral("CYCLE"));
    // Each item's data holds the cycle number, which Lpr_analyse reads.
    for (int c : data_.cycles) cycle_->addItem(QString::number(c), c);
    window_ = new QDoubleSpinBox;
    window_->setObjectName(QStringLiteral("WINDOW_VAL"));
    window_->setDecimals(1);
    window_->setRange(0.1, 1000.0);
    // kLprDefaultWindow is in volts but the box shows mV, so 0.01 V appears as 10.0 mV;
    // Lpr_analyse divides by 1000 again.
    window_->setValue(kLprDefaultWindow * 1000.0);
    window_->setSuffix(QStringLiteral(" mV"));
    ba_ = slope("BA_VAL");
    bc_ = slope("BC_VAL");
    tafelButton_ = namedButton("TAFEL_SLOPES", QStringLiteral("Slopes of the last Tafel analysis"));
    tafelButton_->setEnabled(false);
    tafelButton_->setToolTip(QStringLiteral("Run a Tafel analysis of this data set first."));
    auto* analyse = namedButton("ANALYSE", QStringLiteral("Analyse"));
    auto* quit = namedButton("QUIT", QStringLiteral("Quit"));

    auto* input = new QGroupBox(QStringLiteral("Window"));
    auto* inputForm = new QFormLayout(input);
    inputForm->addRow(QStringLiteral("Cycle:"), cycle_);
    inputForm->addRow(QStringLiteral("+- dE around Ecorr:"), window_);
    inputForm->addRow(QStringLiteral("Ba (optional):"), ba_);
    inputForm->addRow(QStringLiteral("Bc (optional):"), bc_);
    inputForm->addRow(tafelButton_);

    ecorr_ = display("ECORR_VAL");
    rp_ = display("RP_VAL");
    rpError_ = display("RP_SE_VAL");
    points_ = display("POINTS_VAL");
    b_ = display("B_VAL");
    jcorr_ = display("JCORR_VAL");
    jcorrError_ = display("JCORR_SE_VAL");
    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* resultForm = new QFormLayout(results);
    resultForm->addRow(QStringLiteral("Ecorr [V] ="), ecorr_);
    resultForm->addRow(QStringLiteral("Rp [Ohm*cm2] ="), rp_);
    resultForm->addRow(QStringLiteral("Rp standard error ="), rpError_);
    resultForm->addRow(QStringLiteral("points ="), points_);
    resultForm->addRow(QStringLiteral("B [V] ="), b_);
    resultForm->addRow(QStringLiteral("Jcorr [A/cm2] ="), jcorr_);
    resultForm->addRow(QStringLiteral("Jcorr standard error ="), jcorrError_);

    rate_ = new CorrosionRateBox;
    // The rate box shows zero and stays disabled until an analysis with slopes gives a Jcorr.
    rate_->setCurrent(0.0, QStringLiteral("Jcorr"));
    rate_->setEnabled(false);

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setMinimumSize(480, 360);
    graph_->setPlotAreaColor(Qt::white);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setLegendVisible(false);  // shown with the curves
    // All cursors are hidden because this graph uses none.
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
    graph_->setAxisTitle(GraphAxis::X, QString::fromStdString(data_.eLabel));
    graph_->setAxisTitle(GraphAxis::Y1, QStringLiteral("j [A/cm2]"));

    auto* left = new QVBoxLayout;
    left->addWidget(input);
    left->addWidget(analyse);
    left->addWidget(results);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(rate_);
    right->addStretch(1);
    right->addWidget(quit);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(graph_, 1);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_);
    layout->addLayout(body, 1);
    resize(1240, 600);

    connect(analyse, &QPushButton::clicked, this, &LprWindow::Lpr_analyse);
    connect(quit, &QPushButton::clicked, this, &LprWindow::Lpr_quit);
    connect(tafelButton_, &QPushButton::clicked, this, &LprWindow::Lpr_tafel_slopes);
    // textEdited fires only on user typing, not on setText, so filling the fields from
    // Lpr_tafel_slopes keeps the flag true, while any hand edit clears it.
    for (QLineEdit* f : {ba_, bc_})
        connect(f, &QLineEdit::textEdited, this, [this] { slopesFromTafel_ = false; });
}

// A null value disables the button and restores the hint to run a Tafel analysis first.
void LprWindow::setTafelSlopes(std::optional<std::pair<double, double>> slopes) {
    tafelSlopes_ = slopes;
    tafelButton_->setEnabled(slopes.has_value());
    tafelButton_->setToolTip(slopes
                                 ? QStringLiteral("Ba = %1 V/decade, Bc = %2 V/decade")
                                       .arg(number(slopes->first), number(slopes->second))
                                 : QStringLiteral("Run a Tafel analysis of this data set first."));
}

void LprWindow::Lpr_tafel_slopes() {
    if (!tafelSlopes_) return;
    // Full precision: the slopes are used, not only shown.
    ba_->setText(QString::number(tafelSlopes_->first, 'g', 10));
    bc_->setText(QString::number(tafelSlopes_->second, 'g', 10));
    slopesFromTafel_ = true;
}

void LprWindow::clearResults() {
    // Everything is cleared first, so a refused analysis leaves no result from the previous one on
    // screen or in result_.
    for (QLineEdit* f : {ecorr_, rp_, rpError_, points_, b_, jcorr_, jcorrError_}) f->clear();
    result_.reset();
    rate_->setCurrent(0.0, QStringLiteral("Jcorr"));
    rate_->setEnabled(false);
    graph_->clearCurves();
    graph_->setLegendVisible(false);
    graph_->replot();
}

void LprWindow::Lpr_analyse() {
    clearResults();
    std::optional<double> Ba, Bc;
    if (!ba_->text().isEmpty()) Ba = ba_->text().toDouble();
    if (!bc_->text().isEmpty()) Bc = bc_->text().toDouble();
    const int cycle = cycle_->currentData().toInt();
    // Converts mV to V, so 10.0 becomes 0.01.
    const double window = window_->value() / 1000.0;
    LprOutcome out = polarisationResistance(data_, cycle, window, Ba, Bc);
    if (!out.result) {
        prompts_.message(*out.refusal);
        return;
    }
    result_ = std::move(out.result);
    resultCycle_ = cycle;
    resultWindow_ = window;
    const LprResult& r = *result_;
    ecorr_->setText(number(r.Ecorr));
    rp_->setText(number(r.Rp));
    // A negative standard error is shown as a dash instead of a number.
    rpError_->setText(r.RpStdError >= 0.0 ? number(r.RpStdError) : QStringLiteral("-"));
    points_->setText(QString::number(r.E.size()));
    // Without slopes, B, Jcorr and its error stay empty from clearResults and the rate box stays
    // disabled.
    if (r.hasSlopes) {
        b_->setText(number(r.B));
        jcorr_->setText(number(r.Jcorr));
        jcorrError_->setText(r.JcorrStdError >= 0.0 ? number(r.JcorrStdError)
                                                    : QStringLiteral("-"));
        rate_->setCurrent(r.Jcorr, QStringLiteral("Jcorr"), r.JcorrStdError);
        rate_->setEnabled(true);
    }
    CurveStyle points;
    points.line = false;
    points.marker = Marker::Disc;
    points.markerSize = 6;
    points.color = Qt::red;
    graph_->addCurve(std::span<const float>(r.E), std::span<const float>(r.j), GraphAxis::Y1,
                     points, QStringLiteral("Data plot"));
    // The fit is drawn as one segment between the first and last E. For example, intercept 1e-6
    // and slope 2e-4 over E from -0.51 to -0.49 give j from -1.01e-4 to -0.97e-4.
    const std::vector<double> x{double{r.E.front()}, double{r.E.back()}},
        y{r.intercept + r.slope * x[0], r.intercept + r.slope * x[1]};
    CurveStyle line;
    line.color = Qt::blue;
    line.lineWidth = 2;
    graph_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1, line,
                     QStringLiteral("j = a + b E"));
    graph_->setLegendVisible(true);
    graph_->replot();
}

void LprWindow::Lpr_save_picture() { savePanelPicture(*this, prompts_, data_.fileName, "_lpr"); }

void LprWindow::Lpr_save_report() {
    // A report needs a successful analysis in result_.
    if (!result_) {
        prompts_.message(QStringLiteral("Error."),
                         QStringLiteral("There is no result to report: analyse first."));
        return;
    }
    const PictureDefault proposed = pictureDefault(data_.fileName, "_lpr");
    QString start = fromPath(proposed.directory + proposed.name);
    // The picture's default name is reused: a trailing .jpg is removed and .txt appended, so a
    // name ending _lpr.jpg becomes _lpr.txt.
    if (start.endsWith(QStringLiteral(".jpg"))) start.chop(4);
    const QString target = prompts_.saveFile({"Save report as text", "*.txt", "*.txt"},
                                             start + QStringLiteral(".txt"));
    if (target.isEmpty()) return;
    LprReport report;
    report.fileName = data_.fileName;
    report.cycle = resultCycle_;
    report.window = resultWindow_;
    report.result = *result_;
    // The slope source and the corrosion-rate lines are written only when the analysis used
    // slopes.
    if (result_->hasSlopes) {
        report.slopesSource = slopesFromTafel_ ? "from the last Tafel analysis" : "typed";
        for (const QString& line : rate_->reportLines()) report.rateLines.push_back(toCp1252(line));
    }
    // writeLprReport returns a message only when writing failed, and that message is shown.
    if (std::optional<Message> failed = writeLprReport(toPath(target), report))
        prompts_.message(*failed);
}

void LprWindow::Lpr_print() { prompts_.print(*this, false); }

// Because WA_DeleteOnClose is set, closing also deletes the window.
void LprWindow::Lpr_quit() { close(); }

}  // namespace quellon::gui
