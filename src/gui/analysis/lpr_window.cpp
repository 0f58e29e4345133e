#include "gui/analysis/lpr_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

#include "core/data/data_set.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

QString number(double value) { return QString::number(value, 'g', 5); }

QLineEdit* display(const char* name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignRight);
    return f;
}

QLineEdit* slope(const char* name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setAlignment(Qt::AlignRight);
    f->setValidator(new QDoubleValidator(0.0, 100.0, 6, f));
    f->setPlaceholderText(QStringLiteral("V/decade"));
    return f;
}

}  // namespace

LprWindow* LprWindow::open(const DataSet& data, Prompts& prompts, QWidget* parent) {
    TafelOpen opened = openTafel(data);
    if (!opened.data) {
        if (opened.refusal) prompts.message(*opened.refusal);
        return nullptr;
    }
    auto* window = new LprWindow(std::move(*opened.data), prompts, parent);
    window->show();
    return window;
}

LprWindow::LprWindow(TafelData data, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(data)), prompts_(prompts) {
    setObjectName(QStringLiteral("LPR"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Polarisation resistance - ") + fromPath(data_.fileName));

    cycle_ = new QComboBox;
    cycle_->setObjectName(QStringLiteral("CYCLE"));
    for (int c : data_.cycles) cycle_->addItem(QString::number(c), c);
    window_ = new QDoubleSpinBox;
    window_->setObjectName(QStringLiteral("WINDOW_VAL"));
    window_->setDecimals(1);
    window_->setRange(0.1, 1000.0);
    window_->setValue(kLprDefaultWindow * 1000.0);
    window_->setSuffix(QStringLiteral(" mV"));
    ba_ = slope("BA_VAL");
    bc_ = slope("BC_VAL");
    auto* analyse = new QPushButton(QStringLiteral("Analyse"));
    analyse->setObjectName(QStringLiteral("ANALYSE"));
    auto* quit = new QPushButton(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("QUIT"));

    auto* input = new QGroupBox(QStringLiteral("Window"));
    auto* inputForm = new QFormLayout(input);
    inputForm->addRow(QStringLiteral("Cycle:"), cycle_);
    inputForm->addRow(QStringLiteral("+- dE around Ecorr:"), window_);
    inputForm->addRow(QStringLiteral("Ba (optional):"), ba_);
    inputForm->addRow(QStringLiteral("Bc (optional):"), bc_);

    ecorr_ = display("ECORR_VAL");
    rp_ = display("RP_VAL");
    rpError_ = display("RP_SE_VAL");
    points_ = display("POINTS_VAL");
    b_ = display("B_VAL");
    jcorr_ = display("JCORR_VAL");
    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* resultForm = new QFormLayout(results);
    resultForm->addRow(QStringLiteral("Ecorr [V] ="), ecorr_);
    resultForm->addRow(QStringLiteral("Rp [Ohm*cm2] ="), rp_);
    resultForm->addRow(QStringLiteral("Rp standard error ="), rpError_);
    resultForm->addRow(QStringLiteral("points ="), points_);
    resultForm->addRow(QStringLiteral("B [V] ="), b_);
    resultForm->addRow(QStringLiteral("Jcorr [A/cm2] ="), jcorr_);

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setMinimumSize(480, 360);
    graph_->setAxisTitle(GraphAxis::X, QString::fromStdString(data_.eLabel));
    graph_->setAxisTitle(GraphAxis::Y1, QStringLiteral("j"));

    auto* left = new QVBoxLayout;
    left->addWidget(input);
    left->addWidget(analyse);
    left->addWidget(results);
    left->addStretch(1);
    left->addWidget(quit);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(graph_, 1);
    resize(900, 520);

    connect(analyse, &QPushButton::clicked, this, &LprWindow::Lpr_analyse);
    connect(quit, &QPushButton::clicked, this, &LprWindow::Lpr_quit);
}

void LprWindow::clearResults() {
    for (QLineEdit* f : {ecorr_, rp_, rpError_, points_, b_, jcorr_}) f->clear();
    graph_->clearCurves();
    graph_->replot();
}

void LprWindow::Lpr_analyse() {
    clearResults();
    std::optional<double> Ba, Bc;
    if (!ba_->text().isEmpty()) Ba = ba_->text().toDouble();
    if (!bc_->text().isEmpty()) Bc = bc_->text().toDouble();
    const LprOutcome out = polarisationResistance(data_, cycle_->currentData().toInt(),
                                                  window_->value() / 1000.0, Ba, Bc);
    if (!out.result) {
        prompts_.message(*out.refusal);
        return;
    }
    const LprResult& r = *out.result;
    ecorr_->setText(number(r.Ecorr));
    rp_->setText(number(r.Rp));
    rpError_->setText(r.RpStdError >= 0.0 ? number(r.RpStdError) : QStringLiteral("-"));
    points_->setText(QString::number(r.E.size()));
    if (r.hasSlopes) {
        b_->setText(number(r.B));
        jcorr_->setText(number(r.Jcorr));
    }
    CurveStyle points;
    points.line = false;
    points.marker = Marker::Disc;
    points.markerSize = 6;
    graph_->addCurve(std::span<const float>(r.E), std::span<const float>(r.j), GraphAxis::Y1,
                     points, QStringLiteral("Data plot"));
    const std::vector<double> x{r.E.front(), r.E.back()},
        y{r.intercept + r.slope * r.E.front(), r.intercept + r.slope * r.E.back()};
    CurveStyle line;
    line.color = Qt::blue;
    line.lineWidth = 2;
    graph_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1, line,
                     QStringLiteral("j = a + b E"));
    graph_->replot();
}

void LprWindow::Lpr_quit() { close(); }

}  // namespace quellon::gui
