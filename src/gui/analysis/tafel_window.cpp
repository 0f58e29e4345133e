/*
 * Lets the user analyse the Tafel region of one data set. Changing the cycle, E limits or graph
 * type runs Tafel_update_graph, which takes the points in range, plots them in one of four
 * log/linear layouts and resets every result. For the two fitted models, Tafel_analyse fits
 * synchronously on the GUI thread and writes progress into the text pane through the Listing
 * adapter. For the manual type, four snapping cursors define an anodic and a cathodic line, and
 * their crossing gives the result. busy_ blocks re-entry and closing while a fit runs, because
 * wait() spins a nested event loop. Both paths emit slopesFound when the slopes are positive, and
 * the report copies the graph and the current result.
 */
#include "gui/analysis/tafel_window.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "gui/analysis/tafel_report.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Fixed curve and cursor colours: green marks anodic lines and cursors 1-2, yellow marks cathodic
// lines and cursors 3-4.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kYellow(255, 255, 0),
    kBlack(0, 0, 0);
// A mid grey on which the black corrosion point and the yellow cathodic
// cursors and line both stand out.
const QColor kPlotArea(176, 176, 176);

// A read-only result field that starts at "0", which is the value Tafel_clear_results writes back.
QLineEdit* display(const char* name) {
    auto* field = new QLineEdit(QStringLiteral("0"));
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(100);
    return field;
}

QLabel* text(const char* name, const QString& label) {
    auto* l = new QLabel(label);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QDoubleSpinBox* eValue(const char* name) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    // Any potential a float holds, to 0.1 mV: near Ekor 1 mV is too coarse.
    box->setDecimals(4);
    // The limits are those of float because the value is cast to float before it reaches
    // tafelRange.
    box->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    box->setSingleStep(0.001);
    box->setKeyboardTracking(false);  // a typed value counts when it is committed
    // The width of a potential, not of the largest float.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00000")) + 30);
    // Twice the minimum width stops the box from stretching across the form column.
    box->setMaximumWidth(box->minimumWidth() * 2);
    return box;
}

// Points alone: solid circles.
CurveStyle discStyle(const QColor& colour, int size) {
    CurveStyle s;
    s.color = colour;
    s.line = false;
    s.marker = Marker::Disc;
    s.markerSize = size;
    return s;
}

// Measured points are drawn as red discs of size 6 with no joining line.
CurveStyle dataStyle() { return discStyle(kRed, 6); }

CurveStyle lineStyle(const QColor& colour, int width = 1) {
    CurveStyle s;
    s.color = colour;
    s.line = true;
    s.marker = Marker::None;
    s.lineWidth = width;
    return s;
}

// The corrosion point is drawn larger (size 9) and black, so it shows on top of the red data.
CurveStyle pointStyle() { return discStyle(kBlack, 9); }

}  // namespace

// ------------------------------------------------------------------ pictures

ModelPicture::ModelPicture(QWidget* parent) : QWidget(parent) {
    // A small fixed sketch that illustrates the chosen analysis type; it does not use the data
    // set.
    setObjectName(QStringLiteral("ANALYSIS_PICTURES"));
    setMinimumSize(230, 120);
}

// Only pictures 1 to 3 are drawn; any other value, such as the 0 set for an unknown type, leaves
// an empty framed box.
void ModelPicture::setPicture(int picture) {
    picture_ = picture;
    update();
}

// A sketch of log|j| against E for the chosen model: the measured curve in
// red, the Tafel lines (or the manual lines) and the corrosion point.
void ModelPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor(160, 160, 160)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (picture_ < 1 || picture_ > 3) return;

    // The left margin makes room for the rotated log|j| label and the bottom margin for the
    // caption.
    const QRectF area = QRectF(rect()).adjusted(24, 8, -8, -30);
    // Axes: log|j| up, E to the right.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.setFont(small);
    p.drawText(QRectF(area.right() - 20, area.bottom() + 1, 22, 12), Qt::AlignRight,
               QStringLiteral("E"));
    p.save();
    p.translate(area.left() - 4, area.top() + 30);
    p.rotate(-90);
    p.drawText(QRectF(-30, -12, 60, 12), Qt::AlignCenter, QStringLiteral("log|j|"));
    p.restore();

    // Corrosion point in the middle, slopes of one "decade" per fifth of the width.
    const double cx = area.left() + 0.48 * area.width(), cy = area.bottom() - 0.12 * area.height();
    const double w = area.width(), h = area.height();
    auto X = [&](double e) { return cx + e * w; };  // e: E - Ekor in widths
    auto Y = [&](double l) { return cy - l * h; };  // l: log|j| - log Jkor in heights
    const double ba = 0.45, bc = 0.6;               // decades per width
    QPainterPath curve;
    for (int i = 0; i <= 100; ++i) {
        const double e = -0.45 + 0.9 * i / 100.0;
        // E is stretched by 4 and log|j| divided by 4, so the Tafel lines meet the curve. At e =
        // 0.4, anodic = 10^0.72 ≈ 5.25 and cathodic ≈ 0.11, so l ≈ log10(5.14)/4 ≈ 0.178, close to
        // the anodic line's end at ba·0.4 = 0.18.
        double anodic = std::pow(10.0, ba * e * 4.0), cathodic = std::pow(10.0, -bc * e * 4.0);
        // The cathodic term saturates at 8, and the dashed JLc line is drawn at that level,
        // log10(8)/4 ≈ 0.226. The 1e-3 in the next line keeps the logarithm finite at e = 0, where
        // both terms equal 1. The clamp keeps the curve inside the area.
        if (picture_ == 2) cathodic = cathodic / (1.0 + cathodic / 8.0);  // limiting current
        const double l = std::log10(std::fabs(anodic - cathodic) + 1e-3) / 4.0;
        const QPointF pt(X(e), Y(std::max(-0.1, std::min(0.85, l))));
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
    }
    p.setPen(QPen(QColor(220, 0, 0), 2));
    p.drawPath(curve);

    // The manual picture draws its lines solid in the cursor colours; the fitted models draw both
    // Tafel lines as dotted dark green.
    const QColor anodicColour = picture_ == 3 ? QColor(0, 170, 0) : QColor(0, 150, 0);
    const QColor cathodicColour = picture_ == 3 ? QColor(200, 170, 0) : QColor(0, 150, 0);
    const Qt::PenStyle style = picture_ == 3 ? Qt::SolidLine : Qt::DotLine;
    p.setPen(QPen(anodicColour, 1.5, style));
    p.drawLine(QPointF(X(0), Y(0)), QPointF(X(0.4), Y(ba * 0.4 * 4.0 / 4.0 * 1.0)));
    p.setPen(QPen(cathodicColour, 1.5, style));
    p.drawLine(QPointF(X(0), Y(0)), QPointF(X(-0.4), Y(bc * 0.4)));
    if (picture_ == 2) {  // the limiting current
        p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
        p.drawLine(QPointF(X(-0.45), Y(std::log10(8.0) / 4.0)),
                   QPointF(X(-0.05), Y(std::log10(8.0) / 4.0)));
        p.drawText(QPointF(X(-0.44), Y(std::log10(8.0) / 4.0) - 3), QStringLiteral("JLc"));
    }
    // Two cursors lie right of Ekor on the anodic line and two lie left on the cathodic line, the
    // same roles that cursors 1-2 and 3-4 have in the window.
    if (picture_ == 3) {  // the four cursors
        for (auto [e, colour] :
             {std::pair{0.22, anodicColour}, std::pair{0.35, anodicColour},
              std::pair{-0.2, cathodicColour}, std::pair{-0.33, cathodicColour}}) {
            p.setPen(QPen(colour, 1));
            p.drawLine(QPointF(X(e), area.top()), QPointF(X(e), area.bottom()));
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(X(0), Y(0)), 3, 3);

    p.setPen(Qt::black);
    const QString caption =
        picture_ == 1   ? QStringLiteral("j = Jkor (10^((E-Ekor)/Ba) - 10^((Ekor-E)/Bc))")
        : picture_ == 2 ? QStringLiteral("j = Ja 10^((E-Ekor)/Ba) - x/(1+x/JLc)")
                        : QStringLiteral("Lines through cursors 1-2 and 3-4");
    p.drawText(QRectF(2, rect().bottom() - 26, width() - 4, 24), Qt::AlignCenter | Qt::TextWordWrap,
               caption);
}

// ------------------------------------------------------------------ listing

class TafelWindow::Listing : public TafelLog {
  public:
    // Connects the fitter's TafelLog to this window: text is converted from CP1252, and pauses go
    // through wait(), so the pacing factor applies to them.
    explicit Listing(TafelWindow& w) : w_(w) {}
    void append(const std::string& text) override { w_.appendText(fromCp1252(text)); }
    void replaceLast(const std::string& text) override { w_.replaceLastText(fromCp1252(text)); }
    void pause(double seconds) override { w_.wait(seconds); }

  private:
    TafelWindow& w_;
};

// ------------------------------------------------------------------ window

TafelWindow* TafelWindow::open(const DataSet& data, Prompts& prompts, double pacing,
                               QWidget* parent) {
    // A refusal without a message returns null silently.
    TafelOpen opened = openTafel(data);
    if (!opened.data) {
        if (opened.refusal) prompts.message(*opened.refusal);
        return nullptr;
    }
    auto* window = new TafelWindow(std::move(*opened.data), prompts, pacing, parent);
    window->show();
    return window;
}

// Qt::Window makes this a separate top-level window even when it has a parent.
TafelWindow::TafelWindow(TafelData data, Prompts& prompts, double pacing, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(data)), prompts_(prompts), pacing_(pacing) {
    setObjectName(QStringLiteral("TAFEL"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(fromPath(data_.fileName));

    // Analysis.
    analysisType_ = new QComboBox;
    analysisType_->setObjectName(QStringLiteral("ANALYSIS_TYPE"));
    // Each item carries its TAFEL_ constant as item data, and analysisType() reads it back through
    // currentData.
    analysisType_->addItem(QStringLiteral("Activation polarisation"), TAFEL_ACTIVATION);
    analysisType_->addItem(QStringLiteral("Activation + diffusion polarisation"),
                           TAFEL_ACTIVATION_DIFFUSION);
    analysisType_->addItem(QStringLiteral("Manual (cursors)"), TAFEL_MANUAL);
    weighting_ = new QComboBox;
    weighting_->setObjectName(QStringLiteral("WEIGHTING"));
    weighting_->addItem(QStringLiteral("None (least squares on j)"), TAFEL_WEIGHT_NONE);
    weighting_->addItem(QStringLiteral("Log (log10|j|, every decade counts)"), TAFEL_WEIGHT_LOG);
    weighting_->addItem(QStringLiteral("Balanced (equal weight per branch)"),
                        TAFEL_WEIGHT_BALANCED);
    weighting_->setToolTip(
        QStringLiteral("Log and balanced fits bound the slopes to 10 - 1000 mV/decade."));
    pictures_ = new ModelPicture;
    analyse_ = namedButton("ANALYSE", QStringLiteral("Analyse"));
    report_button_ = namedButton("REPORT", QStringLiteral("Report"));

    // Results.
    ja_ = display("JA_VAL");
    ba_ = display("BA_VAL");
    bc_ = display("BC_VAL");
    eo_ = display("EO_VAL");
    jc_ = display("JC_VAL");
    jlc_ = display("JLC_VAL");
    rpol_ = display("RPOL_VAL");
    jaLabel_ = text("JA_LABEL", QStringLiteral("Jkor ="));
    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* grid = new QGridLayout(results);
    struct Row {
        QLabel* label;
        QLineEdit* field;
        const char* unitName;
        const char* unit;
    };
    const Row rows[] = {
        {jaLabel_, ja_, "JA_UNIT", "A/cm2"},
        {text("BA_LABEL", QStringLiteral("Ba =")), ba_, "BA_UNIT", "V/dec"},
        {text("BC_LABEL", QStringLiteral("Bc =")), bc_, "BC_UNIT", "V/dec"},
        {text("EO_LABEL", QStringLiteral("Ekor =")), eo_, "EO_UNIT", "V"},
        {text("JC_LABEL", QStringLiteral("Jc =")), jc_, "JC_UNIT", "A/cm2"},
        {text("JLC_LABEL", QStringLiteral("JLc =")), jlc_, "JLC_UNIT", "A/cm2"},
        {text("RPOL_LABEL", QStringLiteral("Rpol =")), rpol_, "RPOL_UNIT", "Ohm*cm2"},
    };
    int r = 0;
    for (const Row& row : rows) {
        QLabel* unit = text(row.unitName, QString::fromLatin1(row.unit));
        grid->addWidget(row.label, r, 0, Qt::AlignRight);
        grid->addWidget(row.field, r, 1);
        grid->addWidget(unit, r, 2);
        // label, field and unit are collected so a whole row can be shown or hidden at once.
        std::vector<QWidget*> widgets{row.label, row.field, unit};
        // A row that is hidden keeps its place: switching the analysis type
        // must not move the fitting range below.
        for (QWidget* w : widgets) {
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
        if (row.field == jc_) jcRow_ = widgets;
        if (row.field == jlc_) jlcRow_ = widgets;
        // allRows_ ends up with all 21 widgets; jcRow_ and jlcRow_ are the subsets that only the
        // diffusion model shows.
        allRows_.insert(allRows_.end(), widgets.begin(), widgets.end());
        ++r;
    }

    // Fitting range and graph.
    emin_ = eValue("EMIN_VAL");
    emax_ = eValue("EMAX_VAL");
    cycle_ = new QComboBox;
    cycle_->setObjectName(QStringLiteral("CYCLE"));
    graphType_ = new QComboBox;
    graphType_->setObjectName(QStringLiteral("GRAPH_TYPE"));
    graphType_->addItem(QStringLiteral("E against |j| (log)"), 1);
    graphType_->addItem(QStringLiteral("E against log|j|"), 2);
    graphType_->addItem(QStringLiteral("|j| (log) against E"), 3);
    graphType_->addItem(QStringLiteral("log|j| against E"), 4);
    graphColor_ = namedButton("GRAPH_COLOR", QString());
    graphColor_->setMinimumWidth(60);
    quit_ = namedButton("QUIT", QStringLiteral("Quit"));

    auto* range = new QGroupBox(QStringLiteral("Fitting range"));
    auto* form = new QFormLayout(range);
    form->addRow(QStringLiteral("Minimum E value:"), emin_);
    form->addRow(QStringLiteral("Maximum E value:"), emax_);
    form->addRow(QStringLiteral("Select cycle:"), cycle_);
    form->addRow(QStringLiteral("Graph type"), graphType_);
    form->addRow(QStringLiteral("Graph color"), graphColor_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(analyse_);
    buttons->addWidget(report_button_);

    auto* left = new QVBoxLayout;
    left->addWidget(text(nullptr, QStringLiteral("Analysis type")));
    left->addWidget(analysisType_);
    auto* weightingRow = new QHBoxLayout;
    weightingRow->addWidget(text(nullptr, QStringLiteral("Weighting")));
    weightingRow->addWidget(weighting_, 1);
    left->addLayout(weightingRow);
    left->addWidget(pictures_);
    left->addLayout(buttons);
    left->addWidget(results);
    left->addWidget(range);
    left->addStretch(1);
    left->addWidget(quit_);

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setLegendVisible(true);
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setPlotAreaColor(kPlotArea);
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
    graph_->setMinimumSize(560, 380);

    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("TEXT"));
    text_->setReadOnly(true);
    text_->setFont(QFont(QStringLiteral("Monospace")));
    text_->setMinimumHeight(140);

    auto* right = new QVBoxLayout;
    right->addWidget(graph_, 3);
    right->addWidget(text_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(1060, 720);

    // The opening state: cycles, E window, plot-area colour.
    for (int c : data_.cycles) cycle_->addItem(QString::number(c), c);
    cycle_->setCurrentIndex(0);
    emin_->setValue(data_.initialEmin);
    emax_->setValue(data_.initialEmax);
    // The chosen colour is kept as the button's "color" property, and both the colour dialog and
    // Tafel_graph_color read it from there.
    graphColor_->setProperty("color", graph_->plotAreaColor());
    graphColor_->setStyleSheet(
        QStringLiteral("background-color: %1").arg(graph_->plotAreaColor().name()));

    connect(analysisType_, &QComboBox::currentIndexChanged, this,
            &TafelWindow::Tafel_change_analysis);
    connect(graphType_, &QComboBox::currentIndexChanged, this, &TafelWindow::Tafel_update_graph);
    connect(cycle_, &QComboBox::currentIndexChanged, this, &TafelWindow::Tafel_update_graph);
    connect(emin_, &QDoubleSpinBox::valueChanged, this, &TafelWindow::Tafel_update_graph);
    connect(emax_, &QDoubleSpinBox::valueChanged, this, &TafelWindow::Tafel_update_graph);
    connect(graph_, &PlotView::cursorReleased, this, &TafelWindow::Tafel_graph_cursor);
    connect(analyse_, &QPushButton::clicked, this, &TafelWindow::Tafel_analyse);
    connect(report_button_, &QPushButton::clicked, this, &TafelWindow::Tafel_generate_report);
    connect(quit_, &QPushButton::clicked, this, &TafelWindow::Tafel_Quit);
    // The dialog opens without blocking, and only a colour confirmed with colorSelected is
    // applied.
    connect(graphColor_, &QPushButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(graphColor_->property("color").value<QColor>(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
            graphColor_->setProperty("color", colour);
            Tafel_graph_color();
        });
        dialog->open();
    });

    // Sets the initial visibility, cursors and picture, and draws the first graph.
    Tafel_change_analysis();
}

TafelWindow::~TafelWindow() = default;

int TafelWindow::analysisType() const { return analysisType_->currentData().toInt(); }
int TafelWindow::graphType() const { return graphType_->currentData().toInt(); }

// Five significant digits, as in the report.
void TafelWindow::setDisplay(QLineEdit* field, double value) {
    field->setText(QString::number(value, 'g', 5));
}

// The cleared result still carries the current analysis and graph type, so a report made without a
// fit knows which model and layout to show.
void TafelWindow::Tafel_clear_results() {
    result_ = TafelResult{};
    result_.analysisType = analysisType();
    result_.graphType = graphType();
    for (QLineEdit* field : {ja_, ba_, bc_, eo_, jc_, jlc_, rpol_}) setDisplay(field, 0.0);
}

void TafelWindow::showResults() {
    setDisplay(ja_, result_.Jkor);
    setDisplay(ba_, result_.Ba);
    setDisplay(bc_, result_.Bc);
    setDisplay(eo_, result_.Ekor);
    const bool diffusion = result_.analysisType == TAFEL_ACTIVATION_DIFFUSION;
    // Jc and JLc have meaning only for the diffusion model; every other type shows 0 for them.
    setDisplay(jc_, diffusion ? result_.Jc : 0.0);
    setDisplay(jlc_, diffusion ? result_.JLc : 0.0);
    setDisplay(rpol_, result_.Rpol);
}

void TafelWindow::Tafel_change_analysis() {
    Tafel_clear_results();
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
    const int type = analysisType();
    const bool known =
        type == TAFEL_ACTIVATION || type == TAFEL_ACTIVATION_DIFFUSION || type == TAFEL_MANUAL;
    // All rows are set first, then the Jc and JLc rows override them, so the order of these three
    // loops matters.
    for (QWidget* w : allRows_) w->setVisible(known);
    for (QWidget* w : jcRow_) w->setVisible(type == TAFEL_ACTIVATION_DIFFUSION);
    for (QWidget* w : jlcRow_) w->setVisible(type == TAFEL_ACTIVATION_DIFFUSION);
    jaLabel_->setText(type == TAFEL_ACTIVATION_DIFFUSION ? QStringLiteral("Ja =")
                                                         : QStringLiteral("Jkor ="));
    pictures_->setPicture(known ? type : 0);
    // The two fitted models can be analysed, while a manual result comes from the cursors. For
    // fits, the Report button is enabled once Tafel_analyse returns.
    analyse_->setEnabled(type == TAFEL_ACTIVATION || type == TAFEL_ACTIVATION_DIFFUSION);
    report_button_->setEnabled(type == TAFEL_MANUAL);
    if (type == TAFEL_MANUAL) {
        for (int c = 1; c <= PlotView::kCursors; ++c) {
            graph_->setCursorColor(c, c <= 2 ? kGreen : kYellow);
            graph_->setCursorVisible(c, true);
        }
    }
    lines_.clear();
    text_->clear();
    Tafel_update_graph();
}

// An id of 0 means no curve; the id is reset so that a second removal does nothing.
void TafelWindow::removePlot(int& id) {
    if (id) graph_->removeCurve(id);
    id = 0;
}

AxisRanges TafelWindow::axisRanges() const {
    const AxisRange x = graph_->range(GraphAxis::X), y = graph_->range(GraphAxis::Y1);
    // Sorts each pair so that lo <= hi, even if an axis runs backwards.
    return {std::min(x.lo, x.hi), std::max(x.lo, x.hi), std::min(y.lo, y.hi), std::max(y.lo, y.hi)};
}

void TafelWindow::Tafel_update_graph() {
    // Skipped while a fit runs: nested wait() loops can deliver the spin boxes' and combo boxes'
    // signals.
    if (busy_) return;
    Tafel_clear_results();
    if (analysisType() != TAFEL_MANUAL) report_button_->setEnabled(false);
    const int cycle = cycle_->currentData().toInt();
    TafelRangeResult found = tafelRange(data_, cycle, static_cast<float>(emin_->value()),
                                        static_cast<float>(emax_->value()));
    // On refusal the old curves stay on the graph; only the results have been cleared.
    if (found.refusal) {
        prompts_.message(*found.refusal);
        return;
    }
    graph_->clearCurves();
    // The old curves are gone, so all their ids and both manual lines are reset before anything is
    // redrawn.
    dataPlot_ = fitPlot_ = corrosionPoint_ = anodicLine_ = cathodicLine_ = 0;
    anodic_ = cathodic_ = ManualLine{};
    graph_->setLogarithmic(GraphAxis::X, false);
    graph_->setLogarithmic(GraphAxis::Y1, false);
    fitJ_.clear();
    range_ = std::move(found.range);

    const std::optional<TafelAxes> axes = tafelAxes(graphType(), data_.eLabel);
    if (!axes) {
        prompts_.message(QStringLiteral("Error"), QStringLiteral("Bad graph type."));
        return;
    }
    std::vector<double> x, y;
    tafelPoints(graphType(), range_.E, range_.j, x, y);
    graph_->setAxisTitle(GraphAxis::X, fromCp1252(axes->xTitle));
    graph_->setAxisTitle(GraphAxis::Y1, fromCp1252(axes->yTitle));
    // Graph type 1 puts |j| on a log X axis; the other types apply the log setting to Y1. Both
    // axes were made linear just above.
    graph_->setLogarithmic(graphType() == 1 ? GraphAxis::X : GraphAxis::Y1, axes->logAxis);
    dataPlot_ = graph_->addCurve(std::span<const double>(x), std::span<const double>(y),
                                 GraphAxis::Y1, dataStyle(), QStringLiteral("Data plot"));

    // Autoscale once, then fix each axis a little wider than the data.
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    graph_->replot();
    // An empty range stays autoscaled; otherwise tafelAxisRange widens the data range of each
    // axis, taking the log case into account for types 1 and 3.
    if (!range_.empty()) {
        const bool xLog = graphType() == 1, yLog = graphType() == 3;
        const AxisRange xr = graph_->dataRange(GraphAxis::X), yr = graph_->dataRange(GraphAxis::Y1);
        const auto [xlo, xhi] = tafelAxisRange(xr.lo, xr.hi, xLog);
        const auto [ylo, yhi] = tafelAxisRange(yr.lo, yr.hi, yLog);
        graph_->setRange(GraphAxis::X, xlo, xhi);
        graph_->setRange(GraphAxis::Y1, ylo, yhi);
    }
    // The cursors are placed after the axes are fixed, so they snap onto points of the new data
    // plot.
    if (analysisType() == TAFEL_MANUAL) placeManualCursors();
    graph_->replot();
}

// The four cursors start on the data: 1 and 2 on the anodic branch, 3 and 4
// on the cathodic one.
void TafelWindow::placeManualCursors() {
    // Points with j >= 0 count as anodic and the others as cathodic.
    const int n = static_cast<int>(range_.E.size());
    if (n == 0) return;
    std::vector<int> anodic, cathodic;
    for (int i = 0; i < n; ++i)
        (range_.j[static_cast<std::size_t>(i)] >= 0 ? anodic : cathodic).push_back(i);
    // Picks the point at fraction f along a branch's list. With 11 anodic points, 0.85 gives
    // idx[8] (8.5 truncated) and 0.55 gives idx[5]. If a branch is empty, its cursors go to the
    // last point (anodic) or the first (cathodic).
    auto at = [](const std::vector<int>& idx, double f, int fallback) {
        return idx.empty() ? fallback
                           : idx[static_cast<std::size_t>(f * static_cast<double>(idx.size() - 1))];
    };
    const int place[4] = {at(anodic, 0.85, n - 1), at(anodic, 0.55, n - 1), at(cathodic, 0.15, 0),
                          at(cathodic, 0.45, 0)};
    for (int c = 1; c <= PlotView::kCursors; ++c) {
        graph_->setCursorMode(c, PlotView::CursorMode::SnapToPoint);
        graph_->setCursorPoint(c, dataPlot_, place[c - 1]);
    }
}

void TafelWindow::drawCorrosionPoint() {
    std::vector<double> x, y;
    // The float call only sizes x and y for one point in the current layout; both values are then
    // overwritten.
    tafelPoints(graphType(), {static_cast<float>(result_.Ekor)}, {static_cast<float>(result_.Jkor)},
                x, y);
    // Placed from the double values, not their float copies.
    const bool currentOnX = graphType() <= 2;
    // Types 1 and 2 put the current on X. Types 1 and 3 use |j| on a log axis and types 2 and 4
    // use log10 of it, so Jkor must be positive, which both callers check.
    const double current =
        (graphType() == 1 || graphType() == 3) ? result_.Jkor : std::log10(result_.Jkor);
    x[0] = currentOnX ? current : result_.Ekor;
    y[0] = currentOnX ? result_.Ekor : current;
    corrosionPoint_ = graph_->addCurve(std::span<const double>(x), std::span<const double>(y),
                                       GraphAxis::Y1, pointStyle(), QStringLiteral("Ekor, Jkor"));
}

void TafelWindow::Tafel_graph_cursor() {
    // Runs when a cursor is released, and only for the manual type; any earlier result is cleared
    // first.
    if (busy_ || analysisType() != TAFEL_MANUAL) return;
    Tafel_clear_results();
    const int c = graph_->activeCursor();
    if (c < 1 || c > PlotView::kCursors) return;
    // Cursors are paired 1 with 2 and 3 with 4, and the released cursor's line passes through its
    // partner.
    const int partner = c % 2 == 1 ? c + 1 : c - 1;
    const QPointF p1 = graph_->cursorPosition(c), p2 = graph_->cursorPosition(partner);
    const ManualLine line = manualLine(graphType(), p1.x(), p1.y(), p2.x(), p2.y(), axisRanges());
    // If no line can be made from the two cursors, the old lines and the corrosion point stay.
    if (!line.valid) return;
    removePlot(corrosionPoint_);

    // A line needs both of its cursors on measured points of its branch.
    auto onBranch = [&](int a, int b, bool anodicBranch) {
        for (int k : {a, b}) {
            const int i = graph_->cursorIndex(k);
            if (graph_->cursorCurve(k) != dataPlot_ || i < 0 ||
                i >= static_cast<int>(range_.j.size()))
                return false;
            const float j = range_.j[static_cast<std::size_t>(i)];
            // The anodic line rejects negative j and the cathodic line rejects positive j, so a
            // point with j = 0 is accepted on both.
            if (anodicBranch ? j < 0.0f : j > 0.0f) return false;
        }
        return true;
    };
    const Segment& s = line.segment;
    const std::vector<double> sx{s.x1, s.x2}, sy{s.y1, s.y2};
    if (c <= 2) {
        removePlot(anodicLine_);
        anodic_ = ManualLine{};
        // If a cursor is off its branch, that line is removed and stays removed until its cursors
        // are moved back onto the branch.
        if (!onBranch(1, 2, true)) {
            graph_->replot();
            return;
        }
        anodic_ = line;
        anodicLine_ = graph_->addCurve(std::span<const double>(sx), std::span<const double>(sy),
                                       GraphAxis::Y1, lineStyle(kGreen, 2), QStringLiteral("Ba"));
    } else {
        removePlot(cathodicLine_);
        cathodic_ = ManualLine{};
        if (!onBranch(3, 4, false)) {
            graph_->replot();
            return;
        }
        cathodic_ = line;
        cathodicLine_ =
            graph_->addCurve(std::span<const double>(sx), std::span<const double>(sy),
                             GraphAxis::Y1, lineStyle(kYellow, 2), QStringLiteral("Bc"));
    }
    graph_->replot();

    // Both lines must exist, and they must not be parallel, for a crossing point to exist.
    if (anodic_.slope == 0.0 || cathodic_.slope == 0.0 || anodic_.slope == cathodic_.slope) return;
    const QPointF c1 = graph_->cursorPosition(1), c3 = graph_->cursorPosition(3);
    // Each line is anchored at one of its cursors, 1 for anodic and 3 for cathodic.
    const std::optional<TafelResult> crossing =
        manualIntersection(graphType(), anodic_, c1.x(), c1.y(), cathodic_, c3.x(), c3.y());
    if (!crossing) return;
    result_ = *crossing;
    // An empty fit summary means a report made from this result shows no standard errors.
    outcome_ = TafelFitSummary{};
    result_.analysisType = TAFEL_MANUAL;
    result_.graphType = graphType();
    // The point is only drawn when Jkor > 0, because drawCorrosionPoint takes log10 of Jkor for
    // types 2 and 4.
    if (result_.Ba != 0.0 && result_.Bc != 0.0 && result_.Jkor > 0.0) drawCorrosionPoint();
    graph_->replot();
    showResults();
    if (result_.Ba > 0.0 && result_.Bc > 0.0) emit slopesFound(result_.Ba, result_.Bc);
}

void TafelWindow::Tafel_graph_color() {
    const QColor colour = graphColor_->property("color").value<QColor>();
    graphColor_->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    graph_->setPlotAreaColor(colour);
    graph_->replot();
}

// Keeps the data plot but removes the fitted curve, the Tafel lines and the corrosion point from
// any earlier run.
void TafelWindow::Tafel_analyse() {
    if (busy_) return;
    Tafel_clear_results();
    removePlot(fitPlot_);
    removePlot(corrosionPoint_);
    removePlot(anodicLine_);
    removePlot(cathodicLine_);
    report_button_->setEnabled(false);
    const int type = analysisType();
    result_.analysisType = type;
    outcome_ = TafelFitSummary{};

    lines_.clear();
    text_->clear();
    if (type == TAFEL_ACTIVATION)
        appendText(QStringLiteral("Activation polarisation\n"));
    else if (type == TAFEL_ACTIVATION_DIFFUSION)
        appendText(QStringLiteral("Activation + Diffusion polarisation\n"));
    else
        return;
    const int weighting = weighting_->currentData().toInt();
    if (weighting != TAFEL_WEIGHT_NONE)
        appendText(QStringLiteral("Weighting: %1, slopes bounded to 10 - 1000 mV/decade\n")
                       .arg(QLatin1String(tafelWeightingName(weighting))));
    appendText(QStringLiteral("\nStarting calculations ..."));
    // An empty range marks the progress line as failed and does not start the fit.
    if (range_.empty()) {
        replaceLastText(QStringLiteral("Starting calculations ...        Failed."));
        appendText(QStringLiteral("There are no correct data in table."));
        return;
    }

    // busy_ stays set for the whole fit, so graph updates, cursor handling, reports and closing
    // are refused while wait() lets events through.
    busy_ = true;
    analyse_->setEnabled(false);
    // A short pause, scaled by the pacing factor, so the progress line appears before the fit
    // starts.
    wait(0.1);
    replaceLastText(QStringLiteral("Starting calculations ...        Done."));

    Listing listing(*this);
    // The fitter's result replaces result_ below, so the graph type shown now is saved and
    // restored afterwards.
    const int shownGraph = result_.graphType;
    const TafelFitSummary outcome =
        fitTafelRange(range_.E, range_.j, type, &listing, tafelFitOptions(weighting));
    busy_ = false;
    analyse_->setEnabled(true);
    report_button_->setEnabled(true);

    // An unusable fit leaves the fields at 0; the listing written by the fitter stays.
    if (!outcome.usable()) {
        Tafel_clear_results();
        return;
    }
    result_ = *outcome.result;
    result_.graphType = shownGraph;
    showResults();
    outcome_ = outcome;
    // Standard errors (count - p degrees of freedom) and the slopes that are no Tafel slopes.
    const char* names[6] = {
        type == TAFEL_ACTIVATION_DIFFUSION ? "Ja" : "Jkor", "Ba", "Bc", "Ekor", "Jc", "JLc"};
    QStringList errors;
    // Only the model's own parameters are listed, and negative errors, which mean none, are
    // skipped; four significant digits here.
    for (int k = 0; k < TafelFitter::parameterCount(type); ++k)
        if (outcome.stdErrors[static_cast<std::size_t>(k)] >= 0.0)
            errors << QStringLiteral("%1 %2")
                          .arg(QLatin1String(names[k]))
                          .arg(outcome.stdErrors[static_cast<std::size_t>(k)], 0, 'g', 4);
    if (!errors.isEmpty())
        appendText(QStringLiteral("Standard errors: ") + errors.join(QStringLiteral(", ")));
    for (const std::string& w : outcome.warnings)
        appendText(QStringLiteral("Warning: ") + QString::fromStdString(w));

    fitJ_.clear();
    // The model is evaluated at every measured E, then narrowed to float because tafelPoints takes
    // floats.
    for (float e : range_.E) fitJ_.push_back(Tafel_model(result_, e));
    std::vector<float> fj(fitJ_.begin(), fitJ_.end());
    std::vector<double> x, y;
    tafelPoints(graphType(), range_.E, fj, x, y);
    fitPlot_ =
        graph_->addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1,
                         lineStyle(kBlue, 2), QStringLiteral("Calculate plot"));
    // The Tafel lines and the corrosion point need a positive Jkor for the log layouts.
    if (result_.Jkor > 0.0) {
        const auto [an, ca] = tafelLines(graphType(), result_, axisRanges());
        CurveStyle dotted = lineStyle(kGreen, 2);
        dotted.dotted = true;
        const std::vector<double> ax{an.x1, an.x2}, ay{an.y1, an.y2}, cx{ca.x1, ca.x2},
            cy{ca.y1, ca.y2};
        anodicLine_ = graph_->addCurve(std::span<const double>(ax), std::span<const double>(ay),
                                       GraphAxis::Y1, dotted, QStringLiteral("Anodic Tafel line"));
        cathodicLine_ =
            graph_->addCurve(std::span<const double>(cx), std::span<const double>(cy),
                             GraphAxis::Y1, dotted, QStringLiteral("Cathodic Tafel line"));
        drawCorrosionPoint();
    }
    graph_->replot();
    if (result_.Ba > 0.0 && result_.Bc > 0.0) emit slopesFound(result_.Ba, result_.Bc);
}

void TafelWindow::Tafel_generate_report() {
    if (busy_) return;
    // A report that is still open is replaced; the guard pointer is already null if the report
    // closed and deleted itself.
    if (report_) delete report_.data();
    report_ = new TafelReport(result_, range_, data_.fileName, *graph_, prompts_, this);
    // Manual results and failed fits get a report without an error block.
    if (outcome_.usable() && result_.analysisType != TAFEL_MANUAL)
        report_->setUncertainty(outcome_.stdErrors, outcome_.warnings);
    report_->open();
}

void TafelWindow::Tafel_Quit() { close(); }

void TafelWindow::closeEvent(QCloseEvent* event) {
    if (busy_) {  // the fit runs on; the window goes when it has finished
        event->ignore();
        return;
    }
    // Drops the report and every piece of analysis state before the base class closes the window,
    // which then deletes itself.
    if (report_) delete report_.data();
    range_ = TafelRange{};
    fitJ_.clear();
    result_ = TafelResult{};
    anodic_ = cathodic_ = ManualLine{};
    dataPlot_ = fitPlot_ = corrosionPoint_ = anodicLine_ = cathodicLine_ = 0;
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------------ listing

void TafelWindow::appendText(const QString& text) {
    // Each physical line is stored separately, so replaceLastText replaces only the last line. For
    // example, "\nStarting calculations ..." adds an empty line and then the progress line.
    for (const QString& line : text.split(QLatin1Char('\n'))) lines_ << line;
    text_->setPlainText(lines_.join(QLatin1Char('\n')));
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
    // The fit runs on the GUI thread, so the pane is repainted at once rather than when control
    // returns to the event loop.
    text_->repaint();
}

// The progress line is the last line written.
void TafelWindow::replaceLastText(const QString& text) {
    if (lines_.isEmpty())
        lines_ << text;
    else
        lines_.back() = text;
    text_->setPlainText(lines_.join(QLatin1Char('\n')));
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
    text_->repaint();
}

// A wait that keeps the window painted; the user's clicks and keys wait too.
void TafelWindow::wait(double seconds) {
    // Seconds are scaled by pacing_: 0.1 s at pacing 0.5 waits 50 ms, and a pacing of 0 makes no
    // wait at all.
    const int ms = static_cast<int>(std::lround(seconds * pacing_ * 1000.0));
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quellon::gui
