/*
 * Shows one impedance spectrum in a modal dialog and fits a circuit model to it. The constructor
 * loads the model and builds the parameter rows. It then draws the chosen series as data points on
 * a Nyquist view and on a two-axis Bode view. Fitting turns the bound fields and options into a
 * FitRequest and runs a FitEngine. When the fit converges or stops at starting values, the results
 * go into the rows, the log and the estimate curves; a manual fit keeps the engine alive between
 * the two clicks of the fit button. Simulate and row edits redraw the estimate from typed values
 * without fitting, and the cursor read-outs follow whichever graph is in front.
 */
#include "gui/fitting/fitting_window.h"

#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/common/number.h"
#include "core/common/text.h"
#include "core/reports/report_files.h"
#include "gui/fitting/fit_model_window.h"
#include "gui/fitting/parameter_rows.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_settings_dialog.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Multiplies the radian result of std::atan to give the phase in degrees for both the data and
// estimate curves.
constexpr double kDegrees = 57.29577951308232;
const QString kWarning = QStringLiteral("Warning");

// Six significant digits, with exponent form when needed: 0.000123456789 shows as 0.000123457 and
// 1234567 as 1.23457e+06.
QString valueText(double v) { return QString::number(v, 'g', 6); }

// Data points are unconnected discs, so they stand apart from the estimate, which estimate() draws
// as a line with crosses.
CurveStyle points(QColor color) {
    CurveStyle s;
    s.color = color;
    s.line = false;
    s.marker = Marker::Disc;
    s.markerSize = 5;
    return s;
}

CurveStyle estimate(QColor color) {
    CurveStyle s;
    s.color = color;
    s.line = true;
    s.marker = Marker::Cross;
    s.markerSize = 6;
    return s;
}

}  // namespace

FittingWindow::FittingWindow(FitModelWindow& owner, FitInput input)
    : QDialog(&owner), owner_(owner), input_(std::move(input)) {
    setObjectName(QStringLiteral("FITTING"));
    setModal(true);
    setWindowTitle(fromPath(input_.path));

    selectCycle_ = new QComboBox(this);
    selectCycle_->setObjectName(QStringLiteral("SELECT_CYCLE"));
    autoMode_ = new QCheckBox(QStringLiteral("Automatic mode"), this);
    autoMode_->setObjectName(QStringLiteral("AUTO_MODE"));
    autoMode_->setChecked(true);
    modelFormula_ = new QLabel(this);
    modelFormula_->setObjectName(QStringLiteral("MODEL_FORMULA"));
    modelFormula_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fitting_ = new QPushButton(QStringLiteral("Fitting"), this);
    fitting_->setObjectName(QStringLiteral("FITTING"));
    report_button_ = new QPushButton(QStringLiteral("Report"), this);
    report_button_->setObjectName(QStringLiteral("REPORT"));
    report_button_->setEnabled(false);
    defaultView_ = new QPushButton(QStringLiteral("Default view"), this);
    defaultView_->setObjectName(QStringLiteral("DEFAULT_VIEW"));
    graphSettings_ = new QPushButton(QStringLiteral("Graph settings"), this);
    graphSettings_->setObjectName(QStringLiteral("GRAPH_SETTINGS"));
    quit_ = new QPushButton(QStringLiteral("Quit"), this);
    quit_->setObjectName(QStringLiteral("QUIT"));
    simulate_ = new QPushButton(QStringLiteral("Simulate"), this);
    simulate_->setObjectName(QStringLiteral("SIMULATE"));
    simulate_->setToolTip(
        QStringLiteral("Draw the model for the values in the rows, without fitting"));
    weighting_ = new QComboBox(this);
    weighting_->setObjectName(QStringLiteral("WEIGHTING"));
    weighting_->addItem(QStringLiteral("Modulus"), static_cast<int>(FitWeighting::kModulus));
    weighting_->addItem(QStringLiteral("Unit"), static_cast<int>(FitWeighting::kUnit));
    weighting_->addItem(QStringLiteral("Proportional"),
                        static_cast<int>(FitWeighting::kProportional));
    weighting_->addItem(QStringLiteral("Calculated modulus"),
                        static_cast<int>(FitWeighting::kCalcModulus));
    searchStarts_ = new QCheckBox(QStringLiteral("Search starts"), this);
    searchStarts_->setObjectName(QStringLiteral("SEARCH_STARTS"));
    searchStarts_->setToolTip(
        QStringLiteral("After the model's own start, try starts read off the spectrum and "
                       "keep the best result"));
    searchStarts_->setChecked(true);
    // Push buttons in a QDialog are auto-default, so Enter in a parameter row would click one of
    // them; turning that off leaves Enter to finish the row edit only.
    for (QPushButton* b :
         {fitting_, report_button_, defaultView_, graphSettings_, quit_, simulate_})
        b->setAutoDefault(false);
    graphSwitch_ = new QComboBox(this);
    graphSwitch_->setObjectName(QStringLiteral("GRAPH_SWITCH"));
    graphSwitch_->addItem(QStringLiteral("Nyquist"), 0);
    graphSwitch_->addItem(QStringLiteral("Bode"), 1);

    graphs_ = new QStackedWidget(this);
    nyquist_ = new PlotView(graphs_);
    nyquist_->setObjectName(QStringLiteral("GRAPH_NIQUIST"));
    bode_ = new PlotView(graphs_);
    bode_->setObjectName(QStringLiteral("GRAPH_BODE"));
    graphs_->addWidget(nyquist_);
    graphs_->addWidget(bode_);
    graphs_->setMinimumSize(620, 460);
    nyquist_->setAxisVisible(GraphAxis::Y2, false);
    nyquist_->setEqualScales(owner_.graphSettings().equalScales);
    nyquist_->setAxisTitle(GraphAxis::X, fromCp1252(input_.reLabel));
    nyquist_->setAxisTitle(GraphAxis::Y1, fromCp1252(input_.imLabel));
    bode_->setAxisVisible(GraphAxis::Y2, true);
    bode_->setAxisTitle(GraphAxis::X, fromCp1252(input_.frequencyLabel));
    bode_->setAxisTitle(GraphAxis::Y1, QStringLiteral(" | Z | [ohm*cm^2]"));
    bode_->setAxisTitle(GraphAxis::Y2, fromCp1252(std::string(" - phase [\xB0]")));
    bode_->setLogarithmic(GraphAxis::X, true);
    bode_->setLogarithmic(GraphAxis::Y1, true);
    // Both views use cursor 1 only, snapped to curve points, so its point index can be mapped back
    // to a frequency in Fitting_graphs_cursor.
    for (PlotView* g : {nyquist_, bode_}) {
        g->setCursorVisible(1, true);
        g->setCursorMode(1, PlotView::CursorMode::SnapToPoint);
        g->setActiveCursor(1);
        connect(g, &PlotView::cursorMoved, this, [this](int c) {
            if (c == 1) Fitting_graphs_cursor();
        });
    }

    reModLabel_ = new QLabel(QStringLiteral("Zre ="), this);
    imArgLabel_ = new QLabel(QStringLiteral("Zim ="), this);
    cursorFreq_ = new QLineEdit(this);
    cursorFreq_->setObjectName(QStringLiteral("CURSOR_FREQ"));
    cursorReMod_ = new QLineEdit(this);
    cursorReMod_->setObjectName(QStringLiteral("CURSOR_RE_MOD"));
    cursorImArg_ = new QLineEdit(this);
    cursorImArg_->setObjectName(QStringLiteral("CURSOR_IM_ARG"));
    for (QLineEdit* e : {cursorFreq_, cursorReMod_, cursorImArg_}) {
        e->setReadOnly(true);
        e->setFixedWidth(120);
    }

    // The row builders fill the fixed-size widget arrays in place; every later loop indexes them
    // up to kMaxParameters.
    QScrollArea* scroll = buildParameterRows(this, names_, params_, units_, 100, 330);
    addLimitColumns(scroll, fixed_, lower_, upper_);
    scroll->setMinimumWidth(560);
    for (int k = 0; k < kMaxParameters; ++k) {
        connect(fixed_[k], &QCheckBox::toggled, this, [this] { updateEditable(); });
        // editingFinished also fires when focus leaves an untouched row; the isModified check
        // skips those, and read-only rows are never taken as new values.
        connect(params_[k], &QLineEdit::editingFinished, this, [this, k] {
            if (!params_[k]->isReadOnly() && params_[k]->isModified()) {
                params_[k]->setModified(false);
                Fitting_update_param();
            }
        });
    }

    auto* left = new QVBoxLayout;
    auto* cycleRow = new QHBoxLayout;
    cycleRow->addWidget(new QLabel(QStringLiteral("Cycle:"), this));
    cycleRow->addWidget(selectCycle_, 1);
    cycleRow->addWidget(autoMode_);
    left->addLayout(cycleRow);
    auto* formulaRow = new QHBoxLayout;
    formulaRow->addWidget(new QLabel(QStringLiteral("Model:"), this));
    formulaRow->addWidget(modelFormula_, 1);
    left->addLayout(formulaRow);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(new QLabel(QStringLiteral("Weighting:"), this));
    optionsRow->addWidget(weighting_, 1);
    optionsRow->addWidget(searchStarts_);
    left->addLayout(optionsRow);
    auto* fitRow = new QHBoxLayout;
    fitRow->addWidget(fitting_, 1);
    fitRow->addWidget(simulate_);
    left->addLayout(fitRow);
    left->addWidget(scroll, 1);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(report_button_);
    leftButtons->addWidget(quit_);
    left->addLayout(leftButtons);

    auto* right = new QVBoxLayout;
    auto* graphRow = new QHBoxLayout;
    graphRow->addWidget(new QLabel(QStringLiteral("Graph:"), this));
    graphRow->addWidget(graphSwitch_);
    graphRow->addStretch(1);
    graphRow->addWidget(defaultView_);
    graphRow->addWidget(graphSettings_);
    right->addLayout(graphRow);
    right->addWidget(graphs_, 1);
    auto* cursorRow = new QHBoxLayout;
    cursorRow->addWidget(new QLabel(QStringLiteral("f ="), this));
    cursorRow->addWidget(cursorFreq_);
    cursorRow->addWidget(reModLabel_);
    cursorRow->addWidget(cursorReMod_);
    cursorRow->addWidget(imArgLabel_);
    cursorRow->addWidget(cursorImArg_);
    cursorRow->addStretch(1);
    right->addLayout(cursorRow);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    resize(1300, 640);

    // The model must be loaded before showDefaultLimits and showParameterRows read its parameters.
    model_.load(input_.model.formula, input_.model.elements);
    modelFormula_->setText(fromCp1252(model_.formula()));
    // Each entry carries its cycle number as item data, which currentCycle reads back.
    for (int c : input_.cycles) selectCycle_->addItem(QString::number(c), c);
    selectCycle_->setCurrentIndex(0);

    connect(selectCycle_, &QComboBox::activated, this, &FittingWindow::Fitting_select_cycle);
    connect(fitting_, &QPushButton::clicked, this, &FittingWindow::Fitting);
    connect(graphSwitch_, &QComboBox::activated, this, &FittingWindow::Fitting_graph_switch);
    connect(defaultView_, &QPushButton::clicked, this, &FittingWindow::Fitting_default_view);
    connect(graphSettings_, &QPushButton::clicked, this, &FittingWindow::Fitting_graph_settings);
    connect(report_button_, &QPushButton::clicked, this, &FittingWindow::Fitting_generate_report);
    connect(quit_, &QPushButton::clicked, this, &FittingWindow::Fitting_analyse_quit);
    connect(simulate_, &QPushButton::clicked, this, &FittingWindow::Fitting_simulate);

    // Bounds and rows come first; selecting the cycle then draws the data, the graph switch sets
    // the read-out labels for the front view, and the default view autoscales it.
    showDefaultLimits();
    showParameterRows(false);
    Fitting_select_cycle();
    Fitting_graph_switch();
    Fitting_default_view();
}

FittingWindow::~FittingWindow() = default;

int FittingWindow::currentCycle() const { return selectCycle_->currentData().toInt(); }

PlotView& FittingWindow::graphInFront() {
    return graphSwitch_->currentIndex() == 1 ? *bode_ : *nyquist_;
}

void FittingWindow::Fitting_select_cycle() {
    nyquist_->clearCurves();
    bode_->clearCurves();
    // clearCurves has removed every curve, so the ids are zeroed; drawEstimate only removes ids
    // that are non-zero.
    curves_ = {};
    cycle_ = {};
    // A new series ends a manual fit that waits for corrections.
    engine_.reset();
    fitting_->setText(QStringLiteral("Fitting"));
    setParamsEditable(true);
    report_button_->setEnabled(false);
    const auto it = input_.spectra.find(currentCycle());
    if (it != input_.spectra.end()) {
        const Spectrum& s = it->second;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The imaginary part is stored negated, so capacitive points with negative Im Z plot
            // above the axis.
            const double re = s.zre[i], im = -s.zim[i];
            cycle_.f.push_back(s.frequency[i]);
            cycle_.re.push_back(re);
            cycle_.im.push_back(im);
            cycle_.mod.push_back(std::sqrt(re * re + im * im));
            // std::atan keeps the phase between -90 and 90 degrees, for example re = 3 and im = 3
            // give 45.
            cycle_.phase.push_back(kDegrees * std::atan(im / re));
        }
    }
    // The curve ids are kept so the cursor code can tell data curves from estimate curves.
    curves_.data = nyquist_->addCurve(std::span<const double>(cycle_.re), cycle_.im, GraphAxis::Y1,
                                      points(QColor(255, 0, 255)), QStringLiteral("Data points"));
    curves_.modData =
        bode_->addCurve(std::span<const double>(cycle_.f), cycle_.mod, GraphAxis::Y1,
                        points(QColor(255, 0, 0)), QStringLiteral("| Z | data points"));
    curves_.phaseData =
        bode_->addCurve(std::span<const double>(cycle_.f), cycle_.phase, GraphAxis::Y2,
                        points(QColor(0, 255, 0)), QStringLiteral("Phase data points"));
    nyquist_->replot();
    bode_->replot();
    // The read-outs start on the first point of the series.
    if (!cycle_.f.empty()) {
        nyquist_->setCursorPoint(1, curves_.data, 0);
        bode_->setCursorPoint(1, curves_.modData, 0);
    }
    Fitting_graphs_cursor();
}

void FittingWindow::setParamsEditable(bool editable) {
    editable_ = editable;
    updateEditable();
}

// A held parameter's row stays open: its value is the one the fit keeps.
void FittingWindow::updateEditable() {
    // A row is writable while editing is open or while its Fixed box is checked.
    for (int k = 0; k < kMaxParameters; ++k)
        params_[k]->setReadOnly(!(editable_ || fixed_[k]->isChecked()));
}

void FittingWindow::showDefaultLimits() {
    const std::vector<ParameterLimit> limits = defaultLimits(model_);
    for (int k = 0; k < kMaxParameters; ++k) {
        fixed_[k]->setChecked(false);
        lower_[k]->clear();
        upper_[k]->clear();
        // Only a finite default upper bound is written; a blank upper field reads as infinity in
        // readLimits.
        if (k < static_cast<int>(limits.size()) && std::isfinite(limits[k].upper))
            upper_[k]->setText(valueText(limits[k].upper));
    }
}

std::optional<std::vector<ParameterLimit>> FittingWindow::readLimits() {
    const int count = model_.parameterCount();
    // Sized by the model's parameter count; parameters past kMaxParameters keep
    // default-constructed limits.
    std::vector<ParameterLimit> limits(static_cast<std::size_t>(count));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Blank text gives the supplied default, and text that does not parse or is not finite gives
    // NaN, which badLimit then judges.
    auto number = [&](QLineEdit* e, double none) {
        const QString t = e->text().trimmed();
        if (t.isEmpty()) return none;
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok && std::isfinite(v) ? v : nan;
    };
    for (int k = 0; k < count && k < kMaxParameters; ++k) {
        ParameterLimit& l = limits[static_cast<std::size_t>(k)];
        // A blank lower bound means 0 and a blank upper bound means no upper limit.
        l.lower = number(lower_[k], 0.0);
        l.upper = number(upper_[k], std::numeric_limits<double>::infinity());
        if (fixed_[k]->isChecked()) {
            l.fixed = true;
            // A held parameter takes the value typed in its row, not the model's value.
            l.value = number(params_[k], nan);
        }
    }
    // Any refusal is shown to the user, and the fit does not start.
    if (std::optional<Message> refusal = badLimit(model_.parameters(), limits)) {
        owner_.prompts().message(*refusal);
        return std::nullopt;
    }
    return limits;
}

void FittingWindow::showParameterRows(bool withErrors) {
    const std::vector<ModelParameter> params = model_.parameters();
    for (int k = 0; k < kMaxParameters; ++k) {
        // Everything is hidden first, so rows left over from a model with more parameters
        // disappear.
        names_[k]->hide();
        params_[k]->hide();
        units_[k]->hide();
    }
    for (std::size_t k = 0; k < params.size() && k < kMaxParameters; ++k) {
        const ModelParameter& p = params[k];
        names_[k]->setText(fromCp1252(p.name));
        params_[k]->setText(valueText(p.value));
        params_[k]->setModified(false);
        // After a fit the unit cell shows the error, e.g. err 0.00123 and unit ohm give " ~
        // 1.23e-03   ohm", followed by the fixed or at-bound mark.
        const double err = withErrors && k < errors_.size() ? errors_[k] : 0.0;
        const QString mark = withErrors && k < marks_.size() ? marks_[k] : QString();
        units_[k]->setText(withErrors
                               ? fromCp1252(formatC(" ~ %.02e   %s", err, p.unit.c_str())) + mark
                               : fromCp1252(p.unit));
        names_[k]->show();
        params_[k]->show();
        units_[k]->show();
    }
    // Fixed boxes and bound fields are shown only for rows the model uses.
    for (int k = 0; k < kMaxParameters; ++k) {
        const bool shown = k < static_cast<int>(params.size());
        fixed_[k]->setVisible(shown);
        lower_[k]->setVisible(shown);
        upper_[k]->setVisible(shown);
    }
}

void FittingWindow::showParameterList() {
    owner_.logLine(QString());
    owner_.logLine(QStringLiteral(" Parameters:"));
    for (const ModelParameter& p : model_.parameters())
        owner_.logLine(formatC(" %s = %e  %s", p.name.c_str(), p.value, p.unit.c_str()));
    owner_.logLine(QString());
    // Every listing also redraws the estimate curves from the model's current values.
    drawEstimate();
}

void FittingWindow::drawEstimate() {
    // Old estimate curves are removed only when drawn (non-zero id), and their ids are reset
    // before the new ones are added.
    for (int* id : {&curves_.estimate}) {
        if (*id) nyquist_->removeCurve(*id);
        *id = 0;
    }
    for (int* id : {&curves_.modEst, &curves_.phaseEst}) {
        if (*id) bode_->removeCurve(*id);
        *id = 0;
    }
    std::vector<double> re, im, mod, phase, f;
    // The model is evaluated only at the data frequencies, so estimate and data points line up on
    // the graphs.
    for (double freq : cycle_.f) {
        const Cplx z = model_.impedance(freq);
        // A model that cannot be evaluated at a frequency leaves a gap there.
        if (!std::isfinite(z.re) || !std::isfinite(z.im)) continue;
        f.push_back(freq);
        re.push_back(z.re);
        im.push_back(-z.im);
        mod.push_back(std::sqrt(z.re * z.re + z.im * z.im));
        // The sign is flipped like the data's, giving the same axis orientation and phase
        // convention.
        phase.push_back(kDegrees * std::atan(-z.im / z.re));
    }
    curves_.estimate =
        nyquist_->addCurve(std::span<const double>(re), im, GraphAxis::Y1,
                           estimate(QColor(128, 0, 128)), QStringLiteral("Estimate points"));
    curves_.modEst =
        bode_->addCurve(std::span<const double>(f), mod, GraphAxis::Y1, estimate(QColor(128, 0, 0)),
                        QStringLiteral("| Z | estimate points"));
    curves_.phaseEst =
        bode_->addCurve(std::span<const double>(f), phase, GraphAxis::Y2,
                        estimate(QColor(0, 128, 0)), QStringLiteral("Phase est. points"));
    // Skipped frequencies make the estimate shorter than the data; estimateF_ keeps the estimate's
    // own frequencies for the cursor read-out.
    estimateF_ = std::move(f);
    Fitting_default_view();
}

std::optional<std::vector<double>> FittingWindow::readParameterRows(int count) {
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        bool ok = false;
        const double v = params_[k]->text().trimmed().toDouble(&ok);
        // The first row that is unparsable, not finite, zero or negative stops the read; its name
        // is shown and no values are returned.
        if (!ok || !std::isfinite(v) || v <= 0.0) {
            owner_.prompts().message(kWarning,
                                     QStringLiteral("The value of %1 must be a positive number.")
                                         .arg(names_[k]->text()));
            return std::nullopt;
        }
        values.push_back(v);
    }
    return values;
}

void FittingWindow::Fitting() {
    fitting_->setEnabled(false);
    report_button_->setEnabled(false);
    const bool automatic = autoMode_->isChecked();
    // A waiting manual fit is recognised by the engine still being alive and the button showing
    // "Correct parameters".
    const bool continuation =
        engine_ && fitting_->text().contains(QStringLiteral("correct"), Qt::CaseInsensitive);
    // Snapshot so that a failed fit can put the model back as it was.
    const std::vector<double> before = model_.parameterValues();

    std::vector<double> start;
    if (continuation) {
        auto values = readParameterRows(model_.parameterCount());
        if (!values) {
            fitting_->setEnabled(true);
            return;
        }
        start = std::move(*values);
    } else if (input_.startRule < 0) {
        if (std::optional<Message> refusal = nonPositiveStartingValue(model_.parameters())) {
            owner_.prompts().message(*refusal);
            fitting_->setEnabled(true);
            return;
        }
    }
    std::optional<std::vector<ParameterLimit>> limits = readLimits();
    if (!limits) {
        fitting_->setEnabled(true);
        return;
    }
    // The dialog hides during the fit; processEvents lets the hide take effect while ignoring user
    // input that could reach other windows.
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    FitRequest request;
    request.maxIterations = 1000;
    request.automatic = automatic;
    request.cycle = currentCycle();
    request.startRule = input_.startRule;
    request.limits = std::move(*limits);
    request.weighting = static_cast<FitWeighting>(weighting_->currentData().toInt());
    request.searchStarts = searchStarts_->isChecked();
    if (continuation) {
        // A continuation resumes the same engine from the corrected rows, and firstCall tells the
        // fit not to start over.
        model_.setParameters(start);
        engine_->setStartingValues(start);
        request.firstCall = false;
    } else {
        const auto it = input_.spectra.find(currentCycle());
        // A fresh fit builds a new engine on the model and gives it the raw spectrum, not the
        // sign-flipped cycle arrays; a missing series leaves it unprepared.
        engine_ = std::make_unique<FitEngine>(model_);
        if (it != input_.spectra.end())
            engine_->prepare(it->second.frequency, it->second.zre, it->second.zim);
        request.firstCall = true;
    }
    // Stays not-convergent if the fit throws, although the bad_alloc path returns before using it.
    FitStatus status = FitStatus::kNotConvergent;
    try {
        status = engine_->fit(request, &owner_.logSink()).status;
    } catch (const std::bad_alloc&) {
        // Too little memory for the fit: said, and the model keeps its values.
        owner_.prompts().message(QStringLiteral("Error!"),
                                 QStringLiteral("Not enough memory for this fit."));
        fitting_->setEnabled(true);
        show();
        return;
    }

    // Both outcomes leave usable parameters in the model: converged values, or starting values
    // that wait for manual correction.
    if (status == FitStatus::kConverged || status == FitStatus::kStartingValues) {
        errors_.assign(engine_->errors().begin(), engine_->errors().end());
        marks_.clear();
        // One mark per engine parameter, fixed taking precedence over at bound.
        for (int k = 0; k < engine_->parameterCount(); ++k)
            marks_.push_back(engine_->fixed(k)     ? QStringLiteral("  fixed")
                             : engine_->atBound(k) ? QStringLiteral("  at bound")
                                                   : QString());
        showParameterList();
        showParameterRows(true);
        // Only a converged fit has chi-square and correlations; starting values clear the old
        // ones, so the report does not show stale numbers.
        if (status == FitStatus::kConverged)
            describeResult();
        else
            quality_.clear(), notes_.clear();
    } else {
        // The display keeps the previous parameters, and so does the model.
        model_.setParameters(before);
    }
    owner_.logLine(QString());
    owner_.logLine(QString::fromLatin1(fitStatusLine(status)));
    // Waiting keeps the engine and opens the rows for corrections; the next click on the
    // relabelled button continues the same fit.
    const bool waiting = status == FitStatus::kStartingValues;
    fitting_->setText(waiting ? QStringLiteral("Correct parameters") : QStringLiteral("Fitting"));
    setParamsEditable(waiting);
    // Only a converged fit can be reported.
    report_button_->setEnabled(status == FitStatus::kConverged);
    if (!waiting) engine_.reset();
    show();
    fitting_->setEnabled(true);
}

void FittingWindow::describeResult() {
    const FitEngine& e = *engine_;
    const std::vector<ModelParameter> params = model_.parameters();
    const int p = std::min(e.parameterCount(), static_cast<int>(params.size()));
    // Each point gives a real and an imaginary residual: 40 points with 5 free parameters leave
    // 2·40 − 5 = 75.
    const int dof = 2 * e.pointCount() - e.freeParameterCount();
    quality_ = fromCp1252(formatC(
        "Chi-square: %.4e   Chi-square/(2N-P): %.4e   weighting: %s", e.chiSquare(),
        e.reducedChiSquare(),
        std::string(weightingName(static_cast<FitWeighting>(weighting_->currentData().toInt())))
            .c_str()));
    owner_.logLine(formatC(" Chi-square: %e, 2N-P = %d, chi-square/(2N-P): %e", e.chiSquare(), dof,
                           e.reducedChiSquare()));
    if (!e.startName().empty()) owner_.logLine(" Start: " + e.startName());
    owner_.logLine(std::string(" 95 % intervals:"));
    // Normal 95 % bounds, e.g. value 100 with error 5 gives [90.2; 109.8].
    for (int k = 0; k < p; ++k) {
        const double v = params[static_cast<std::size_t>(k)].value;
        const double err = e.errors()[static_cast<std::size_t>(k)];
        owner_.logLine(formatC(" %s = %e  [%e; %e]%s",
                               params[static_cast<std::size_t>(k)].name.c_str(), v, v - 1.96 * err,
                               v + 1.96 * err,
                               e.fixed(k)     ? "  fixed"
                               : e.atBound(k) ? "  at bound"
                                              : ""));
    }
    notes_.clear();
    owner_.logLine(std::string(" Correlation matrix:"));
    // Each row is logged and also kept in notes_ for the report.
    for (int k = 0; k < p; ++k) {
        std::string row = formatC(" %-6s", params[static_cast<std::size_t>(k)].name.c_str());
        for (int l = 0; l < p; ++l) row += formatC(" %6.3f", e.correlation(k, l));
        owner_.logLine(row);
        notes_ << fromCp1252(row);
    }
    // Engine warnings go both into the log and into the report notes.
    for (const std::string& w : e.resultWarnings()) {
        owner_.logLine(" Warning: " + w);
        notes_ << fromCp1252("Warning: " + w);
    }
}

void FittingWindow::Fitting_simulate() {
    auto values = readParameterRows(model_.parameterCount());
    if (!values) return;
    model_.setParameters(*values);
    if (engine_) engine_->setStartingValues(*values);  // a manual fit still waiting keeps them
    // Old fit results are dropped, so the rows show plain units and the report stays off until a
    // real fit.
    errors_.clear();
    marks_.clear();
    quality_.clear();
    notes_.clear();
    owner_.logLine(QString());
    owner_.logLine(QStringLiteral(" Simulation: the model for the values in the rows."));
    showParameterList();
    showParameterRows(false);
    report_button_->setEnabled(false);
    // A simulation leaves the rows open, even if a manual fit was waiting with them closed.
    setParamsEditable(true);
}

void FittingWindow::Fitting_update_param() {
    const int count = model_.parameterCount();
    auto values = readParameterRows(count);
    if (!values) {
        // The rows go back to the values in use.
        showParameterRows(!errors_.empty());
        return;
    }
    // A valid edit becomes the model's value at once, and a waiting manual fit resumes from it.
    model_.setParameters(*values);
    if (engine_) engine_->setStartingValues(*values);
    showParameterList();
}

void FittingWindow::Fitting_graph_switch() {
    const bool bodeInFront = graphSwitch_->currentIndex() == 1;
    // The cast gives both branches of the conditional one pointer type.
    graphs_->setCurrentWidget(bodeInFront ? static_cast<QWidget*>(bode_) : nyquist_);
    // The Bode view reads out |Z| and phase where the Nyquist view reads out Zre and Zim.
    reModLabel_->setText(bodeInFront ? QStringLiteral("| Z | =") : QStringLiteral("Zre ="));
    imArgLabel_->setText(bodeInFront ? QStringLiteral("phase =") : QStringLiteral("Zim ="));
    Fitting_graphs_cursor();
}

void FittingWindow::Fitting_graphs_cursor() {
    PlotView& g = graphInFront();
    const int curve = g.cursorCurve(1);
    const int index = g.cursorIndex(1);
    double f = 0.0, a = 0.0, b = 0.0;
    // With no valid cursor point, the read-outs show zeros in the normal text colour.
    QColor color = palette().color(QPalette::WindowText);
    // An id of 0 means no curve, so it never counts as an estimate even while estimate ids are 0.
    const bool onEstimate = curve != 0 && (curve == curves_.estimate || curve == curves_.modEst ||
                                           curve == curves_.phaseEst);
    // Estimate indices refer to estimateF_, which can be shorter than the data frequencies when
    // points were skipped.
    const std::vector<double>& freqs = onEstimate ? estimateF_ : cycle_.f;
    if (curve != 0 && index >= 0 && index < static_cast<int>(freqs.size())) {
        f = freqs[static_cast<std::size_t>(index)];
        color = g.curveStyle(curve).color;
        if (&g == nyquist_) {
            // On the Nyquist view the cursor point's own coordinates are Zre and the negated Zim.
            const QPointF p = g.point(curve, index);
            a = p.x();
            b = p.y();
        } else if (onEstimate) {
            // The cursor may sit on either Bode estimate curve; both share estimateF_, so the same
            // index reads |Z| from one and phase from the other.
            a = bode_->point(curves_.modEst, index).y();
            b = bode_->point(curves_.phaseEst, index).y();
        } else {
            // For data, |Z| and phase come from the cycle arrays at the cursor index.
            a = cycle_.mod[static_cast<std::size_t>(index)];
            b = cycle_.phase[static_cast<std::size_t>(index)];
        }
    }
    const std::array<std::pair<QLineEdit*, double>, 3> shown{
        {{cursorFreq_, f}, {cursorReMod_, a}, {cursorImArg_, b}}};
    for (const auto& [edit, v] : shown) {
        // Values and text take the colour of the curve under the cursor.
        edit->setText(valueText(v));
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, color);
        edit->setPalette(pal);
    }
}

void FittingWindow::Fitting_default_view() {
    PlotView& g = graphInFront();
    g.setAutoscale(GraphAxis::X, true);
    g.setAutoscale(GraphAxis::Y1, true);
    // Only the Bode view uses the second Y axis for phase.
    if (&g == bode_) g.setAutoscale(GraphAxis::Y2, true);
    g.replot();
}

void FittingWindow::Fitting_graph_settings() {
    PlotView& g = graphInFront();
    // The last argument tells the dialog whether the graph is the Bode view.
    GraphSettingsDialog::graph_settings(&g, owner_.graphSettings(),
                                        GraphSettingsDialog::Target::Fitting, owner_.prompts(),
                                        this, &g == bode_);
}

void FittingWindow::Fitting_generate_report() {
    FitReport::Content c;
    c.title = windowTitle();
    c.file = fromPath(std::string(fileNameOf(input_.path)));
    c.picture = fromPath(input_.model.picture);
    c.formula = fromCp1252(model_.formula());
    c.mode = autoMode_->isChecked() ? QStringLiteral("automatic") : QStringLiteral("manual");
    c.cycle = QString::number(currentCycle());
    // Report rows copy the displayed text, so after a fit they include errors and marks.
    for (int k = 0; k < model_.parameterCount() && k < kMaxParameters; ++k)
        c.rows.push_back({names_[k]->text(), params_[k]->text(), units_[k]->text()});
    c.quality = quality_;
    c.notes = notes_;
    // report_ is a QPointer: a report closed by the user deletes itself and the pointer becomes
    // null, so only a still-open report is deleted here.
    delete report_;
    report_ = new FitReport(c, graphInFront(), owner_.prompts(), this);
    // The report deletes itself when closed, and report_ then reads null.
    report_->setAttribute(Qt::WA_DeleteOnClose);
    report_->open();
}

void FittingWindow::Fitting_analyse_quit() {
    // Curve ids are zeroed before the dialog closes.
    curves_ = {};
    close();
}

}  // namespace quellon::gui
