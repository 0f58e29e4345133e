/*
 * Builds and drives the cyclic-charge dialog, which plots one per-cycle series against the cycle
 * number, chosen by plot type and, for DUNMAR records with sequences, by repetition. open builds
 * the dialog from readCyclicCharge, opens it without blocking and draws once. After that, any
 * change in either combo box redraws through Cyclic_charge_show_plot_type, which replaces the
 * curve, retitles the axes and rescales. The zoom slots turn the positions of cursors 1 and 2 into
 * a new view, and save writes either the drawn points as text or a picture of the panel.
 * seriesPlot_ is shared by all of these: 0 means no curve, and both scaleAxes and saveText check
 * it before touching curve data.
 */
#include "gui/analysis/cyclic_charge_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/data/family.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_settings_dialog.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

const QColor kSeriesColour(0, 255, 0);
const QColor kCursor1(255, 255, 0), kCursor2(0, 255, 255);

// Creates a push button with the given object name and visible label.
QPushButton* button(const char* name, const QString& label) {
    auto* b = new QPushButton(label);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Connected points with solid circles.
CurveStyle seriesStyle() {
    CurveStyle s;
    s.color = kSeriesColour;
    s.line = true;
    s.marker = Marker::Disc;
    s.markerSize = 7;
    return s;
}

}  // namespace

// With WA_DeleteOnClose, closing the dialog (which Quit does) also deletes it. The first plot is
// drawn only after QDialog::open shows it, using the plot type the combo box starts on: its first
// item, type 1.
CyclicChargeWindow* CyclicChargeWindow::open(const DataSet& data, GraphSettings& settings,
                                             Prompts& prompts, QWidget* parent) {
    auto* window = new CyclicChargeWindow(readCyclicCharge(data), settings, prompts, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->QDialog::open();
    window->Cyclic_charge_show_plot_type();
    return window;
}

CyclicChargeWindow::CyclicChargeWindow(CyclicChargeData data, GraphSettings& settings,
                                       Prompts& prompts, QWidget* parent)
    : QDialog(parent), data_(std::move(data)), settings_(settings), prompts_(prompts) {
    setObjectName(QStringLiteral("CYC_CHARGE"));
    setWindowTitle(QStringLiteral("Cyclic charge"));

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setMinimumSize(560, 400);
    // Cursors 1 and 2 are the two corners read by the zoom buttons, so both are set to Free mode.
    for (int c : {1, 2}) graph_->setCursorMode(c, PlotView::CursorMode::Free);
    graph_->setCursorColor(1, kCursor1);
    graph_->setCursorColor(2, kCursor2);

    plotType_ = new QComboBox;
    plotType_->setObjectName(QStringLiteral("PLOT_TYPE"));
    // Each item's data is the type number, 1 to kPlotTypes, and plotType() reads that back. The
    // label is used only for display and as the Y axis title.
    for (int type = 1; type <= kPlotTypes; ++type)
        plotType_->addItem(fromCp1252(plotTypeLabel(type)), type);

    repetition_ = new QComboBox;
    repetition_->setObjectName(QStringLiteral("REPETITION"));
    // Each item carries its sequence row as data, but Cyclic_charge_show_plot_type passes the
    // combo index, not this row, to cyclicChargeDraw.
    for (const SequenceItem& item : data_.sequences)
        repetition_->addItem(fromCp1252(item.label), item.row);
    auto* repetitionLabel = new QLabel(QStringLiteral("Repetition"));
    // The repetition picker and its label appear only for DUNMAR-family records that have at least
    // one sequence.
    const bool sequences = data_.family == FILE_DUNMAR && !data_.sequences.empty();
    repetition_->setVisible(sequences);
    repetitionLabel->setVisible(sequences);

    file_ = new QLineEdit(fromPath(data_.path));
    file_->setObjectName(QStringLiteral("FILE"));
    file_->setReadOnly(true);

    zoomPlus_ = button("ZOOM_PLUS", QStringLiteral("Zoom +"));
    zoomMinus_ = button("ZOOM_MINUS", QStringLiteral("Zoom -"));
    defaultView_ = button("DEFAULT_VIEW", QStringLiteral("Default view"));
    graphSettings_ = button("GRAPH_SETTINGS", QStringLiteral("Graph settings"));
    print_ = button("PRINT", QStringLiteral("Print"));
    save_ = button("SAVE", QStringLiteral("Save"));
    quit_ = button("QUIT", QStringLiteral("Quit"));

    auto* zoom = new QGroupBox(QStringLiteral("Zoom (cursors 1 and 2)"));
    auto* zoomLayout = new QGridLayout(zoom);
    zoomLayout->addWidget(zoomPlus_, 0, 0);
    zoomLayout->addWidget(zoomMinus_, 0, 1);
    zoomLayout->addWidget(defaultView_, 1, 0, 1, 2);

    auto* controls = new QVBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Plot type")));
    controls->addWidget(plotType_);
    controls->addWidget(repetitionLabel);
    controls->addWidget(repetition_);
    controls->addSpacing(12);
    controls->addWidget(zoom);
    controls->addWidget(graphSettings_);
    controls->addStretch(1);
    controls->addWidget(print_);
    controls->addWidget(save_);
    controls->addWidget(quit_);

    auto* top = new QHBoxLayout;
    top->addWidget(graph_, 1);
    top->addLayout(controls);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File")));
    fileRow->addWidget(file_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(fileRow);
    resize(900, 560);

    // Both combo boxes are connected only after they are filled, so filling them triggers no
    // redraw; the first draw comes from open.
    connect(plotType_, &QComboBox::currentIndexChanged, this,
            &CyclicChargeWindow::Cyclic_charge_show_plot_type);
    connect(repetition_, &QComboBox::currentIndexChanged, this,
            &CyclicChargeWindow::Cyclic_charge_show_plot_type);
    connect(zoomPlus_, &QPushButton::clicked, this, &CyclicChargeWindow::Cyclic_charge_zoom_plus);
    connect(zoomMinus_, &QPushButton::clicked, this, &CyclicChargeWindow::Cyclic_charge_zoom_minus);
    connect(defaultView_, &QPushButton::clicked, this,
            &CyclicChargeWindow::Cyclic_charge_default_view);
    connect(graphSettings_, &QPushButton::clicked, this, &CyclicChargeWindow::graph_settings);
    connect(print_, &QPushButton::clicked, this, &CyclicChargeWindow::Cyclic_charge_print);
    connect(save_, &QPushButton::clicked, this, &CyclicChargeWindow::Cyclic_charge_save);
    connect(quit_, &QPushButton::clicked, this, &CyclicChargeWindow::Cyclic_charge_quit);
}

int CyclicChargeWindow::plotType() const { return plotType_->currentData().toInt(); }

void CyclicChargeWindow::scaleAxes() {
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    graph_->replot();
    // On a logarithmic Y axis the autoscaled range is kept, and only linear axes get the
    // cyclicYRange adjustment.
    if (!graph_->isLogarithmic(GraphAxis::Y1)) {
        const AxisRange y = cyclicYRange(graph_->dataRange(GraphAxis::Y1));
        graph_->setRange(GraphAxis::Y1, y.lo, y.hi);
    }
    // X is fixed only when a curve exists, it has at least one point, and X is linear; otherwise X
    // keeps its autoscaled range.
    if (seriesPlot_ && graph_->pointCount(seriesPlot_) > 0 &&
        !graph_->isLogarithmic(GraphAxis::X)) {
        const AxisRange x = cyclicXRange(graph_->dataRange(GraphAxis::X));
        graph_->setRange(GraphAxis::X, x.lo, x.hi);
    }
    // The zoom cursors start inside the new view.
    const AxisRange x = graph_->range(GraphAxis::X), y = graph_->range(GraphAxis::Y1);
    // The cursors go a quarter and three quarters of the way along each axis. For example, X from
    // 0 to 20 and Y from -4 to 4 puts cursor 1 at (5, -2) and cursor 2 at (15, 2).
    graph_->setCursorPosition(1, x.lo + 0.25 * (x.hi - x.lo), y.lo + 0.25 * (y.hi - y.lo));
    graph_->setCursorPosition(2, x.lo + 0.75 * (x.hi - x.lo), y.lo + 0.75 * (y.hi - y.lo));
    for (int c : {1, 2}) graph_->setCursorVisible(c, true);
    graph_->replot();
}

void CyclicChargeWindow::Cyclic_charge_show_plot_type() {
    // With no repetition items, currentIndex is -1, so it is clamped to 0.
    const CyclicChargeDraw draw =
        cyclicChargeDraw(data_, std::max(repetition_->currentIndex(), 0), plotType());
    // On refusal the previous curve, titles and ranges stay as they were.
    if (draw.refusal) {
        prompts_.message(*draw.refusal);
        return;
    }
    // seriesPlot_ goes back to 0 first, so a type outside 1 to kPlotTypes leaves no curve and the
    // handle correctly marks none.
    graph_->clearCurves();
    seriesPlot_ = 0;
    const int type = plotType();
    if (type >= 1 && type <= kPlotTypes)
        seriesPlot_ = graph_->addCurve(std::span<const double>(draw.series.cycle),
                                       std::span<const double>(draw.series.value), GraphAxis::Y1,
                                       seriesStyle());
    // The Y axis title is the visible text of the chosen plot type.
    graph_->setAxisTitle(GraphAxis::X, fromCp1252(data_.cycleLabel));
    graph_->setAxisTitle(GraphAxis::Y1, plotType_->currentText());
    scaleAxes();
}

CursorPair CyclicChargeWindow::cursors() {
    // Both cursors are made visible before their positions on the Y1 axis are read and returned as
    // (x1, y1, x2, y2).
    for (int c : {1, 2}) graph_->setCursorVisible(c, true);
    const QPointF c1 = graph_->cursorPosition(1, GraphAxis::Y1);
    const QPointF c2 = graph_->cursorPosition(2, GraphAxis::Y1);
    return {c1.x(), c1.y(), c2.x(), c2.y()};
}

void CyclicChargeWindow::Cyclic_charge_zoom_plus() {
    const CyclicView view{graph_->range(GraphAxis::X), graph_->range(GraphAxis::Y1)};
    const CyclicView zoomed = cyclicZoomIn(view, cursors());
    // When the zoom gives back the same view, nothing is set and the graph is not redrawn.
    if (zoomed == view) return;
    graph_->setRange(GraphAxis::X, zoomed.x.lo, zoomed.x.hi);
    graph_->setRange(GraphAxis::Y1, zoomed.y.lo, zoomed.y.hi);
    graph_->replot();
}

void CyclicChargeWindow::Cyclic_charge_zoom_minus() {
    const CyclicView view{graph_->range(GraphAxis::X), graph_->range(GraphAxis::Y1)};
    // Zooming out also needs to know which axes are logarithmic, unlike zooming in.
    const CyclicView zoomed = cyclicZoomOut(view, cursors(), graph_->isLogarithmic(GraphAxis::X),
                                            graph_->isLogarithmic(GraphAxis::Y1));
    if (zoomed == view) return;
    graph_->setRange(GraphAxis::X, zoomed.x.lo, zoomed.x.hi);
    graph_->setRange(GraphAxis::Y1, zoomed.y.lo, zoomed.y.hi);
    graph_->replot();
}

void CyclicChargeWindow::Cyclic_charge_default_view() {
    // The default view switches both axes back to linear before rescaling, so scaleAxes applies
    // its fixed ranges to both.
    graph_->setLogarithmic(GraphAxis::X, false);
    graph_->setLogarithmic(GraphAxis::Y1, false);
    scaleAxes();
}

void CyclicChargeWindow::graph_settings() {
    // The dialog is held in a QPointer, so settingsDialog() returns null once that dialog has been
    // destroyed.
    settingsDialog_ = GraphSettingsDialog::graph_settings(
        graph_, settings_, GraphSettingsDialog::Target::CyclicCharge, prompts_, this, false);
}

GraphSettingsDialog* CyclicChargeWindow::settingsDialog() const { return settingsDialog_; }

void CyclicChargeWindow::Cyclic_charge_print() { prompts_.print(*this, false); }

void CyclicChargeWindow::Cyclic_charge_save() {
    const int choice = prompts_.choose(
        QStringLiteral("Select option."), QStringLiteral("Save report as"),
        {QStringLiteral("Text"), QStringLiteral("Picture"), QStringLiteral("Cancel")});
    // Choice 0 is text and 1 is picture; Cancel (2) or any other result does nothing.
    if (choice == 0)
        saveText();
    else if (choice == 1)
        savePanelPicture(*this, prompts_, data_.path, "_cyclic_charge");
}

void CyclicChargeWindow::saveText() {
    const ReportDefault proposed = cyclicChargeReportDefault(data_.path);
    const QString path = prompts_.saveFile({"Save report file.", "*.txt", "*.txt"},
                                           fromPath(proposed.directory + proposed.name));
    // An empty path ends the save without writing anything.
    if (path.isEmpty()) return;
    // The report lists what the graph shows.
    const std::vector<double> none;
    // Without a curve, x and y bind to the local empty vector, so the report is written with no
    // points.
    const std::vector<double>& x = seriesPlot_ ? graph_->curveX(seriesPlot_) : none;
    const std::vector<double>& y = seriesPlot_ ? graph_->curveY(seriesPlot_) : none;
    // writeCyclicChargeReport returns a message only when writing failed, and that message is
    // shown.
    if (std::optional<Message> failed =
            writeCyclicChargeReport(toPath(path), toCp1252(plotType_->currentText()), x, y))
        prompts_.message(*failed);
}

void CyclicChargeWindow::Cyclic_charge_quit() { close(); }

}  // namespace quellon::gui
