#include "gui/analysis/corrosion_params_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/number_field.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Red draws the data curve; green draws cursors 1 and 2, line A and the Ic line; yellow draws
// cursors 3 and 4 and line B.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0);
// Dark enough for the green and yellow lines and cursors to stand out.
const QColor kPlotArea(64, 64, 64);

}  // namespace

CorrosionParamsWindow* CorrosionParamsWindow::open(const DataSet& dataSet, Prompts& prompts,
                                                   QWidget* parent) {
    // The data set is checked and converted first; on a refusal its message is shown and no dialog
    // is created.
    CorrosionOpen opened = openCorrosionParams(dataSet);
    if (!opened.data) {
        prompts.message(*opened.refusal);
        return nullptr;
    }
    auto* window = new CorrosionParamsWindow(std::move(*opened.data), prompts, parent);
    // QDialog::open shows the dialog window-modal and returns at once; with WA_DeleteOnClose the
    // dialog deletes itself when closed.
    window->QDialog::open();
    // The warning is shown only after the dialog is open, so it comes up on top of it.
    if (opened.warning) prompts.message(*opened.warning);
    return window;
}

CorrosionParamsWindow::CorrosionParamsWindow(CorrosionData contents, Prompts& prompts,
                                             QWidget* parent)
    : QDialog(parent), data_(std::move(contents)), prompts_(prompts) {
    setObjectName(QStringLiteral("CORR_PARAM"));
    setWindowTitle(QStringLiteral("Parameters of corrosion"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setPlotAreaColor(kPlotArea);
    graph_->setMinimumSize(620, 440);
    graph_->setAxisTitle(GraphAxis::X, fromCp1252(data_.eLabel));
    graph_->setAxisTitle(GraphAxis::Y1, fromCp1252(data_.iLabel));
    // All cursors start hidden; Corrosion_params_mode shows them only in cursor mode.
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);

    cycle_ = new QComboBox;
    cycle_->setObjectName(QStringLiteral("CYCLE"));
    // Each item shows a cycle number and carries it as data, which the handlers read back instead
    // of the index.
    for (int c : data_.cycleItems) cycle_->addItem(QString::number(c), c);

    mode_ = new QCheckBox(QStringLiteral("Cursor mode"));
    mode_->setObjectName(QStringLiteral("MODE"));
    mode_->setToolTip(
        QStringLiteral("On: two lines through cursors 1-2 and 3-4; off: a constant current level"));
    iConst_ = new NumberField("I_CONST");
    e_ = new NumberField("E", false);
    i_ = new NumberField("I", false);
    getEpr_ = namedButton("GET_EPR", QString());
    getErp_ = namedButton("GET_ERP", QString());
    getIa_ = namedButton("GET_IA", QString());
    valueEpr_ = new NumberField("VALUE_EPR", false);
    valueErp_ = new NumberField("VALUE_ERP", false);
    valueIa_ = new NumberField("VALUE_IA", false);
    path_ = new QLineEdit(fromPath(data_.path));
    path_->setObjectName(QStringLiteral("PATH"));
    path_->setReadOnly(true);

    auto* settings = new QGroupBox(QStringLiteral("Settings"));
    auto* sf = new QGridLayout(settings);
    sf->addWidget(new QLabel(QStringLiteral("Cycle:")), 0, 0);
    sf->addWidget(cycle_, 0, 1);
    sf->addWidget(mode_, 1, 0, 1, 2);
    sf->addWidget(new QLabel(QStringLiteral("Ic =")), 2, 0);
    sf->addWidget(iConst_, 2, 1);

    auto* crossing = new QGroupBox(QStringLiteral("Intersection of the lines"));
    auto* cf = new QGridLayout(crossing);
    cf->addWidget(new QLabel(QStringLiteral("E =")), 0, 0);
    cf->addWidget(e_, 0, 1);
    cf->addWidget(new QLabel(QStringLiteral("I =")), 1, 0);
    cf->addWidget(i_, 1, 1);

    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* rf = new QGridLayout(results);
    rf->addWidget(getEpr_, 0, 0);
    rf->addWidget(valueEpr_, 0, 1);
    rf->addWidget(getErp_, 1, 0);
    rf->addWidget(valueErp_, 1, 1);
    rf->addWidget(getIa_, 2, 0);
    rf->addWidget(valueIa_, 2, 1);

    auto* defaultView = namedButton("DEFAULT_VIEW", QStringLiteral("Default view"));
    auto* print = namedButton("PRINT", QStringLiteral("Print"));
    auto* save = namedButton("SAVE", QStringLiteral("Save"));
    auto* quit = namedButton("QUIT", QStringLiteral("Quit"));

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(crossing);
    left->addWidget(results);
    left->addStretch(1);
    left->addWidget(defaultView);
    left->addWidget(print);
    left->addWidget(save);
    left->addWidget(quit);

    auto* right = new QVBoxLayout;
    right->addWidget(graph_, 1);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("File:")));
    pathRow->addWidget(path_, 1);
    right->addLayout(pathRow);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(940, 560);

    connect(cycle_, &QComboBox::currentIndexChanged, this,
            &CorrosionParamsWindow::Corrosion_params_cycle);
    connect(mode_, &QCheckBox::toggled, this, &CorrosionParamsWindow::Corrosion_params_mode);
    connect(graph_, &PlotView::cursorReleased, this,
            &CorrosionParamsWindow::Corrosion_params_graph);
    connect(iConst_, &NumberField::committed, this,
            &CorrosionParamsWindow::Corrosion_params_i_const);
    connect(getEpr_, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_get_Epr);
    connect(getErp_, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_get_Erp);
    connect(getIa_, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_get_Ia);
    connect(defaultView, &QPushButton::clicked, this,
            &CorrosionParamsWindow::Corrosion_params_default_view);
    connect(print, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_print);
    connect(save, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_save);
    connect(quit, &QPushButton::clicked, this, &CorrosionParamsWindow::Corrosion_params_quit);

    // The first display: the first cycle numbered 0 or more, its item chosen;
    // then the constant-current mode applied once.
    if (data_.firstCycle) {
        // Blocks currentIndexChanged so that Corrosion_params_cycle does not draw the cycle a
        // second time; if the cycle is not found, findData gives -1 and no item is chosen.
        const QSignalBlocker block(cycle_);
        cycle_->setCurrentIndex(cycle_->findData(*data_.firstCycle));
        drawCycle(*data_.firstCycle);
    }
    // This call also gives the three result buttons their text, which they are created without.
    Corrosion_params_mode();
}

bool CorrosionParamsWindow::cursorMode() const { return mode_->isChecked(); }

// An id of 0 means nothing is drawn, so a second call on the same id does nothing.
void CorrosionParamsWindow::removePlot(int& id) {
    if (id) graph_->removeCurve(id);
    id = 0;
}

AxisRanges CorrosionParamsWindow::axisRanges() const {
    const AxisRange x = graph_->range(GraphAxis::X), y = graph_->range(GraphAxis::Y1);
    // The graph may report a range with lo above hi; callers get each axis ordered from low to
    // high.
    return {std::min(x.lo, x.hi), std::max(x.lo, x.hi), std::min(y.lo, y.hi), std::max(y.lo, y.hi)};
}

void CorrosionParamsWindow::drawCycle(int cycle) {
    graph_->clearCurves();
    // clearCurves also drops the cursor lines and the Ic line, so their ids are zeroed to keep
    // removePlot from acting on stale ids.
    dataPlot_ = lineAPlot_ = lineBPlot_ = constantPlot_ = 0;
    const auto rows = cycleRows(data_.cycle, cycle);
    // A cycle without rows leaves the graph empty, but it is still redrawn.
    if (!rows) {
        graph_->replot();
        return;
    }
    const auto [first, last] = *rows;
    CurveStyle style;
    style.color = kRed;
    style.line = true;
    style.marker = Marker::Disc;
    style.markerSize = 5;
    // first and last are inclusive row indices: rows 10 to 19 give n = 10 points.
    const std::size_t n = last - first + 1;
    dataPlot_ =
        graph_->addCurve(std::span<const float>(data_.E.data() + first, n),
                         std::span<const float>(data_.I.data() + first, n), GraphAxis::Y1, style);
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    // Cursors are moved onto the new curve only in cursor mode; otherwise they stay hidden.
    if (cursorMode()) placeCursors();
    graph_->replot();
}

// Cursors 1 and 2 on the forward part of the drawn cycle, 3 and 4 on the
// reverse part, apart from each other so that each can be taken.
void CorrosionParamsWindow::placeCursors() {
    // With no curve the cursors only get their snap mode. For 101 points the fractions put cursors
    // 1 to 4 on points 10, 30, 60 and 80.
    const int n = dataPlot_ ? graph_->pointCount(dataPlot_) : 0;
    const double fractions[] = {0.1, 0.3, 0.6, 0.8};
    for (int c = 1; c <= PlotView::kCursors; ++c) {
        graph_->setCursorMode(c, PlotView::CursorMode::SnapToPoint);
        if (n > 0)
            graph_->setCursorPoint(c, dataPlot_, static_cast<int>(fractions[c - 1] * (n - 1)));
    }
}

void CorrosionParamsWindow::Corrosion_params_cycle() {
    // The index is -1 when the box has no current item; nothing is redrawn then.
    if (cycle_->currentIndex() < 0) return;
    drawCycle(cycle_->currentData().toInt());
}

void CorrosionParamsWindow::Corrosion_params_mode() {
    const bool cursors = cursorMode();
    e_->setEnabled(cursors);
    i_->setEnabled(cursors);
    iConst_->setEnabled(!cursors);
    // Entering cursor mode clears Ic and its line and shows all four cursors; leaving it clears E,
    // I, both cursor lines and the stored lines a_ and b_.
    if (cursors) {
        iConst_->setValue(0.0);
        removePlot(constantPlot_);
        placeCursors();
        for (int c = 1; c <= PlotView::kCursors; ++c) {
            graph_->setCursorColor(c, c <= 2 ? kGreen : kYellow);
            graph_->setCursorVisible(c, true);
        }
    } else {
        e_->setValue(0.0);
        i_->setValue(0.0);
        for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
        removePlot(lineAPlot_);
        removePlot(lineBPlot_);
        a_ = b_ = CursorLine{};
    }
    const struct {
        QPushButton* button;
        const char* get;
        const char* shown;
    } labels[] = {{getEpr_, "Get  Epr", "Epr ="},
                  {getErp_, "Get  Erp", "Erp ="},
                  {getIa_, "Get  Ia", "Ia ="}};
    for (const auto& l : labels) {
        // Outside the cursor mode the button reads as a plain label.
        l.button->setText(QString::fromLatin1(cursors ? l.get : l.shown));
        l.button->setFlat(!cursors);
        // A flat button that ignores the mouse and takes no focus cannot be clicked, so the Get
        // buttons work only in cursor mode.
        l.button->setAttribute(Qt::WA_TransparentForMouseEvents, !cursors);
        l.button->setFocusPolicy(cursors ? Qt::StrongFocus : Qt::NoFocus);
    }
    // The results are zeroed on every switch, so no value from the other mode remains.
    for (NumberField* f : {valueEpr_, valueErp_, valueIa_}) f->setValue(0.0);
    graph_->replot();
}

void CorrosionParamsWindow::Corrosion_params_graph() {
    // Cursor releases are ignored outside cursor mode, where the cursors are hidden.
    if (!cursorMode()) return;
    const int c = graph_->activeCursor();
    if (c < 1 || c > PlotView::kCursors) return;
    // Cursors are paired 1 with 2 and 3 with 4: releasing cursor 3 uses cursors 3 and 4, releasing
    // cursor 2 uses cursors 1 and 2.
    const int partner = c % 2 == 1 ? c + 1 : c - 1;
    const QPointF p1 = graph_->cursorPosition(c), p2 = graph_->cursorPosition(partner);
    const CursorLine line = cursorLine(p1.x(), p1.y(), p2.x(), p2.y(), axisRanges());
    // The old segment of the affected line is removed before its new segment is added, so each
    // line is drawn once.
    if (c <= 2) {
        a_ = line;
        removePlot(lineAPlot_);
        lineAPlot_ = addSegment(*graph_, line.segment, kGreen, 2, false, QStringLiteral("Line A"));
    } else {
        b_ = line;
        removePlot(lineBPlot_);
        lineBPlot_ = addSegment(*graph_, line.segment, kYellow, 2, false, QStringLiteral("Line B"));
    }
    graph_->replot();
    const auto [E, I] = lineIntersection(a_, b_);
    e_->setValue(E);
    i_->setValue(I);
}

void CorrosionParamsWindow::Corrosion_params_i_const() {
    const double Ic = iConst_->value();
    removePlot(constantPlot_);
    const AxisRanges axes = axisRanges();
    // The Ic line spans the x range shown now, and it is drawn before the cycle is checked.
    constantPlot_ =
        addSegment(*graph_, {axes.xmin, Ic, axes.xmax, Ic}, kGreen, 2, true, QStringLiteral("Ic"));
    graph_->replot();
    // With no cycle chosen only the line is drawn, and the results keep their values.
    if (cycle_->currentIndex() < 0) return;
    const Crossings c =
        constantCurrentCrossings(data_.E, data_.I, data_.cycle, cycle_->currentData().toInt(), Ic);
    valueEpr_->setValue(c.Epr);
    valueErp_->setValue(c.Erp);
    valueIa_->setValue(c.Ia);
}

// Epr and Erp both take E of the intersection; Ia takes its I.
void CorrosionParamsWindow::Corrosion_params_get_Epr() { valueEpr_->setValue(e_->value()); }
void CorrosionParamsWindow::Corrosion_params_get_Erp() { valueErp_->setValue(e_->value()); }
void CorrosionParamsWindow::Corrosion_params_get_Ia() { valueIa_->setValue(i_->value()); }

void CorrosionParamsWindow::Corrosion_params_default_view() {
    // Autoscale is turned back on for X and Y1, so the view fits the drawn curves again.
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    graph_->replot();
}

void CorrosionParamsWindow::Corrosion_params_print() { prompts_.print(*this, true); }

void CorrosionParamsWindow::Corrosion_params_save() {
    savePanelPicture(*this, prompts_, data_.path, "", 90);
}

// With WA_DeleteOnClose set in the constructor, close() also deletes the dialog.
void CorrosionParamsWindow::Corrosion_params_quit() { close(); }

}  // namespace quellon::gui
