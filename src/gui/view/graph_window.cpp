/*
 * Builds the graph window: a PlotView above a row of cursor readouts, zoom controls and command
 * buttons, all wired to this class's slots in the constructor. Curves enter through Draw_plot and
 * redrawPlot, which turn a plot slot's quantities into points with plotCurve and hand them to the
 * plot. The curve id that Draw_plot returns is what the Workspace's plot slots store, and
 * plotSlotOfCurve maps it back when the data cursors move. Cursors 1 and 2 are the data cursors
 * read by Check_cursors; cursors 3 and 4 are the zoom cursors, shown by OnOffZoomCursors and read
 * by Zoom_plus and Zoom_minus. Close_Graph clears the shared GraphState axes and the plot slots
 * before the window deletes itself.
 */
#include "gui/view/graph_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/formats/family_format.h"
#include "core/quantities/plot_curve.h"
#include "core/reports/report_files.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_settings_dialog.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Title, filter description and file pattern of the file dialog that Save_plot opens.
constexpr FileDialogText kSaveGraphDialog{"Save graph", "JPEG picture", "*.jpg"};
// Passed to saveWidgetPicture as the first picture option.
constexpr int kPictureQuality = 100;

// A read-only, right-aligned field that starts at "0"; its object name lets it be found by name.
QLineEdit* readout(const char* name) {
    auto* field = new QLineEdit(QStringLiteral("0"));
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(110);
    return field;
}

QPushButton* button(const char* name, const QString& label) {
    auto* b = new QPushButton(label);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Left-axis curves are marked with solid circles, right-axis curves with bold crosses.
CurveStyle curveStyle(int plotSlot, int yAxis) {
    // The colour follows the plot slot index, so a curve keeps its slot's colour whenever it is
    // drawn again.
    const Rgb c = plotColour(plotSlot);
    CurveStyle style;
    style.color = QColor(c.r, c.g, c.b);
    style.line = true;
    // Only 2 means the right axis; any other value gets the left-axis disc.
    style.marker = yAxis == 2 ? Marker::Cross : Marker::Disc;
    style.markerSize = yAxis == 2 ? 7 : 5;
    style.markerWidth = yAxis == 2 ? 2 : 1;
    return style;
}

// Any value other than 2, 0 included, maps to Y1.
GraphAxis yAxisOf(int yAxis) { return yAxis == 2 ? GraphAxis::Y2 : GraphAxis::Y1; }

}  // namespace

// The Qt::Window flag makes this a top-level window even when it has a parent.
GraphWindow::GraphWindow(Workspace& workspace, GraphState& state, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), workspace_(workspace), state_(state), prompts_(prompts) {
    setObjectName(QStringLiteral("GRAPH"));
    setWindowTitle(QStringLiteral("Graph"));

    plot_ = new PlotView;
    plot_->setObjectName(QStringLiteral("GRAPH"));
    plot_->setLegendVisible(true);
    plot_->setGrid(GraphAxis::X, true);
    plot_->setGrid(GraphAxis::Y1, true);
    // Cursors 3 and 4 are the zoom cursors: dashed, and hidden until a zoom checkbox is ticked.
    for (int c : {3, 4}) {
        plot_->setCursorDashed(c, true);
        plot_->setCursorVisible(c, false);
    }
    // The readouts are refreshed when a cursor is released, not while it is dragged.
    connect(plot_, &PlotView::cursorReleased, this, &GraphWindow::Check_cursors);

    // Cursor readouts, in their cursors' colours.
    x1_ = readout("X1_VALUE");
    y1_ = readout("Y1_VALUE");
    x2_ = readout("X2_VALUE");
    y2_ = readout("Y2_VALUE");
    x21_ = readout("X21_VALUE");
    y21_ = readout("Y21_VALUE");
    // Only the four per-cursor readouts are coloured; the two difference readouts keep the default
    // palette.
    const std::pair<QLineEdit*, int> coloured[] = {{x1_, 1}, {y1_, 1}, {x2_, 2}, {y2_, 2}};
    for (auto [field, cursor] : coloured) {
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, Qt::black);
        // The text takes the plot's colour for that cursor, shown on black, so each readout
        // matches its cursor on the graph.
        pal.setColor(QPalette::Text, plot_->cursorColor(cursor));
        field->setPalette(pal);
    }
    auto* readouts = new QGroupBox(QStringLiteral("Cursors"));
    auto* grid = new QGridLayout(readouts);
    grid->addWidget(new QLabel(QStringLiteral("X")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Y")), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Cursor 1")), 1, 0);
    grid->addWidget(x1_, 1, 1);
    grid->addWidget(y1_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cursor 2")), 2, 0);
    grid->addWidget(x2_, 2, 1);
    grid->addWidget(y2_, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("2 - 1")), 3, 0);
    grid->addWidget(x21_, 3, 1);
    grid->addWidget(y21_, 3, 2);

    // Zoom cursors.
    y1Zoom_ = new QCheckBox(QStringLiteral("Y1"));
    y1Zoom_->setObjectName(QStringLiteral("Y1_ZOOM"));
    y2Zoom_ = new QCheckBox(QStringLiteral("Y2"));
    y2Zoom_->setObjectName(QStringLiteral("Y2_ZOOM"));
    zoomPlus_ = button("ZOOM_PLUS", QStringLiteral("Zoom +"));
    zoomMinus_ = button("ZOOM_MINUS", QStringLiteral("Zoom -"));
    defaultView_ = button("DEFAULT_VIEW", QStringLiteral("Default view"));
    // Both checkboxes share one slot, which reads the state of both.
    connect(y1Zoom_, &QCheckBox::clicked, this, &GraphWindow::OnOffZoomCursors);
    connect(y2Zoom_, &QCheckBox::clicked, this, &GraphWindow::OnOffZoomCursors);
    connect(zoomPlus_, &QPushButton::clicked, this, &GraphWindow::Zoom_plus);
    connect(zoomMinus_, &QPushButton::clicked, this, &GraphWindow::Zoom_minus);
    connect(defaultView_, &QPushButton::clicked, this, &GraphWindow::Graph_default_view);
    auto* zoom = new QGroupBox(QStringLiteral("Zoom"));
    auto* zoomLayout = new QGridLayout(zoom);
    zoomLayout->addWidget(new QLabel(QStringLiteral("Zoom cursors on")), 0, 0, 1, 2);
    zoomLayout->addWidget(y1Zoom_, 1, 0);
    zoomLayout->addWidget(y2Zoom_, 1, 1);
    zoomLayout->addWidget(zoomPlus_, 2, 0);
    zoomLayout->addWidget(zoomMinus_, 2, 1);
    zoomLayout->addWidget(defaultView_, 3, 0, 1, 2);

    settings_ = button("GRAPH_SETTINGS", QStringLiteral("Graph settings"));
    print_ = button("PRINT_PLOT", QStringLiteral("Print"));
    save_ = button("SAVE_PLOT", QStringLiteral("Save picture"));
    close_ = button("CLOSE", QStringLiteral("Close"));
    connect(settings_, &QPushButton::clicked, this, &GraphWindow::graph_settings);
    connect(print_, &QPushButton::clicked, this, &GraphWindow::Print_plot);
    connect(save_, &QPushButton::clicked, this, &GraphWindow::Save_plot);
    connect(close_, &QPushButton::clicked, this, &GraphWindow::Close_Graph);
    auto* commands = new QVBoxLayout;
    // Close is added after the stretch so it sits at the bottom, apart from the other commands.
    for (QPushButton* b : {settings_, print_, save_}) commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(close_);

    auto* controls = new QHBoxLayout;
    controls->addWidget(readouts);
    controls->addWidget(zoom);
    controls->addStretch(1);
    controls->addLayout(commands);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addLayout(controls);

    // Comes after every control exists, since it reads the zoom checkboxes; no curve is drawn yet,
    // so zoom, print and save start disabled.
    setCurveControlsEnabled(false);
    resize(960, 720);
}

// ---------------------------------------------------------------- curves

int GraphWindow::Draw_plot(const DataSet& dataSet, const PlotSlot& slot, int plotSlot) {
    // An empty optional means the slot's quantities give no curve for this data set; 0 then stands
    // for no curve id.
    const std::optional<CurveData> curve =
        plotCurve(dataSet, slot.xQuantity, slot.yQuantity, slot.seriesStart, slot.seriesLabel);
    if (!curve) return 0;
    // The returned id is what the caller stores in the slot's plot field and what plotSlotOfCurve
    // later searches for.
    return plot_->addCurve(std::span<const float>(curve->x), std::span<const float>(curve->y),
                           yAxisOf(slot.yAxis), curveStyle(plotSlot, slot.yAxis));
}

bool GraphWindow::redrawPlot(const DataSet& dataSet, const PlotSlot& slot) {
    const std::optional<CurveData> curve =
        plotCurve(dataSet, slot.xQuantity, slot.yQuantity, slot.seriesStart, slot.seriesLabel);
    if (!curve) return false;
    // Replaces the points of the curve whose id the slot holds, leaving its style and axis as they
    // were.
    return plot_->setCurveData(slot.plot, std::span<const float>(curve->x),
                               std::span<const float>(curve->y));
}

void GraphWindow::Rescale_graph(bool rescaleY1, bool rescaleY2) {
    // Every axis first goes back to linear autoscale, so an axis that is not rescaled below keeps
    // following its data.
    for (GraphAxis a : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        plot_->setLogarithmic(a, false);
        plot_->setAutoscale(a, true);
    }
    // X is always fixed to a rescaled range; Y1 and Y2 only when the caller asks.
    for (auto [axis, asked] : {std::pair{GraphAxis::X, true}, std::pair{GraphAxis::Y1, rescaleY1},
                               std::pair{GraphAxis::Y2, rescaleY2}}) {
        // An axis without curves has no autoscaled range to start from.
        if (!asked || !plot_->hasCurvesOn(axis)) continue;
        const AxisRange autoscaled = plot_->dataRange(axis);
        const AxisRange fixed = rescaledRange(autoscaled.lo, autoscaled.hi);
        plot_->setRange(axis, fixed.lo, fixed.hi);
    }
    // One replot after all the ranges are set.
    plot_->replot();
}

void GraphWindow::setCurveControlsEnabled(bool enabled) {
    // The list type is spelled out because the braces mix QCheckBox and QPushButton pointers, and
    // no single element type could be deduced from them.
    for (QWidget* w : std::initializer_list<QWidget*>{y1Zoom_, y2Zoom_, print_, save_})
        w->setEnabled(enabled);
    // The zoom buttons need curves and also a ticked zoom checkbox; with enabled true and neither
    // box ticked they stay off, as OnOffZoomCursors would leave them.
    const bool zoomOn = enabled && (y1Zoom_->isChecked() || y2Zoom_->isChecked());
    for (QPushButton* b : {zoomPlus_, zoomMinus_, defaultView_}) b->setEnabled(zoomOn);
}

void GraphWindow::resetReadouts() {
    for (QLineEdit* f : {x1_, y1_, x2_, y2_, x21_, y21_}) setReadout(f, 0.0);
}

void GraphWindow::setReadout(QLineEdit* field, double value) {
    // Seven significant digits in 'g' form: 0.000123456789 shows as 0.0001234568 and 12345678.9 as
    // 1.234568e+07.
    field->setText(QString::number(value, 'g', 7));
    // Puts the caret at the start so a long number shows its leading digits in the narrow field.
    field->setCursorPosition(0);
}

int GraphWindow::plotSlotOfCurve(int curve) const {
    // 0 is Draw_plot's value for no curve, so it maps to -1 without a search.
    if (curve == 0) return -1;
    // Linear search over every plot slot; the first slot holding this curve id wins, and -1 means
    // no slot holds it.
    for (int k = 0; k < Workspace::kPlotSlots; ++k)
        if (workspace_.plotSlots[static_cast<std::size_t>(k)].plot == curve) return k;
    return -1;
}

// ---------------------------------------------------------------- cursors

void GraphWindow::Check_cursors() {
    const int slot1 = plotSlotOfCurve(plot_->cursorCurve(1));
    const int slot2 = plotSlotOfCurve(plot_->cursorCurve(2));
    // When either data cursor is not on a curve owned by a plot slot, all six readouts go to 0 and
    // no point is reported.
    if (slot1 < 0 || slot2 < 0) {
        resetReadouts();
        return;
    }
    // The active cursor may also be a zoom cursor or none; only cursors 1 and 2 report the point
    // they stand on.
    const int active = plot_->activeCursor();
    if (active == 1 || active == 2)
        emit pointPicked(active == 1 ? slot1 : slot2, plot_->cursorIndex(active));

    // Each data cursor is read on the axis of the curve it stands on.
    const QPointF p1 = plot_->cursorPosition(1), p2 = plot_->cursorPosition(2);
    setReadout(x1_, p1.x());
    setReadout(y1_, p1.y());
    setReadout(x2_, p2.x());
    setReadout(y2_, p2.y());
    // Both differences are shown only when the two cursors read the same axis, since Y1 and Y2
    // values are on different scales; otherwise X and Y differences are both 0. Cursor 1 at (2, 5)
    // and cursor 2 at (3.5, 9) on Y1 give 1.5 and 4.
    const bool sameAxis = plot_->cursorAxis(1) == plot_->cursorAxis(2);
    setReadout(x21_, sameAxis ? p2.x() - p1.x() : 0.0);
    setReadout(y21_, sameAxis ? p2.y() - p1.y() : 0.0);
}

void GraphWindow::OnOffZoomCursors() {
    const bool on = y1Zoom_->isChecked() || y2Zoom_->isChecked();
    for (int c : {3, 4}) {
        // The zoom cursors go on Y1 when Y1 is ticked, both boxes included, or when neither is
        // ticked and they are hidden; they go on Y2 only when Y2 alone is ticked.
        plot_->setCursorAxis(c, y1Zoom_->isChecked() || !on ? GraphAxis::Y1 : GraphAxis::Y2);
        plot_->setCursorVisible(c, on);
    }
    for (QPushButton* b : {zoomPlus_, zoomMinus_, defaultView_}) b->setEnabled(on);
}

namespace {
ZoomCursors zoomCursorsOn(const PlotView& plot, GraphAxis axis) {
    // Positions are read in the given axis's coordinates, so the same two cursors give different y
    // values on Y1 and on Y2.
    const QPointF c3 = plot.cursorPosition(3, axis), c4 = plot.cursorPosition(4, axis);
    return {c3.x(), c3.y(), c4.x(), c4.y()};
}

void applyView(PlotView& plot, const ZoomView& before, const ZoomView& after) {
    // Only axes whose range changed are set again; the replot happens in every case.
    if (after.x != before.x) plot.setRange(GraphAxis::X, after.x.lo, after.x.hi);
    if (after.y1 != before.y1) plot.setRange(GraphAxis::Y1, after.y1.lo, after.y1.hi);
    if (after.y2 != before.y2) plot.setRange(GraphAxis::Y2, after.y2.lo, after.y2.hi);
    plot.replot();
}
}  // namespace

void GraphWindow::Zoom_plus() {
    // The current ranges of the three axes, the view that zoomIn starts from.
    const ZoomView view{plot_->range(GraphAxis::X), plot_->range(GraphAxis::Y1),
                        plot_->range(GraphAxis::Y2)};
    // Both cursor pairs are read, but only those of a ticked axis are passed on; an unticked axis
    // gets nullptr.
    const ZoomCursors onY1 = zoomCursorsOn(*plot_, GraphAxis::Y1),
                      onY2 = zoomCursorsOn(*plot_, GraphAxis::Y2);
    const ZoomView zoomed = zoomIn(view, y1Zoom_->isChecked() ? &onY1 : nullptr,
                                   y2Zoom_->isChecked() ? &onY2 : nullptr);
    // An unchanged view means there is nothing to zoom, and the cursors stay where they are.
    if (zoomed == view) return;
    applyView(*plot_, view, zoomed);
    // The cursors stand on the corners of the new view, on its frame: they
    // move inside, where they can be seen and taken for the next zoom.
    for (int c : {3, 4}) plot_->placeCursorInView(c);
}

void GraphWindow::Zoom_minus() {
    const ZoomView view{plot_->range(GraphAxis::X), plot_->range(GraphAxis::Y1),
                        plot_->range(GraphAxis::Y2)};
    const ZoomCursors onY1 = zoomCursorsOn(*plot_, GraphAxis::Y1),
                      onY2 = zoomCursorsOn(*plot_, GraphAxis::Y2);
    // No equality check here: the plot is replotted even when zoomOut changes nothing, and the
    // zoom cursors are not moved.
    applyView(*plot_, view,
              zoomOut(view, y1Zoom_->isChecked() ? &onY1 : nullptr,
                      y2Zoom_->isChecked() ? &onY2 : nullptr));
}

void GraphWindow::Graph_default_view() {
    // X is always rescaled, and each Y axis only when its zoom box is ticked; an unticked Y axis
    // goes back to plain autoscale through Rescale_graph's first loop.
    Rescale_graph(y1Zoom_->isChecked(), y2Zoom_->isChecked());
}

// ---------------------------------------------------------------- output

void GraphWindow::Print_plot() { prompts_.print(*this, true); }

void GraphWindow::Save_plot() {
    // With no current data set the proposed file name stays empty.
    const DataSet* dataSet = workspace_.currentDataSet();
    QString proposed;
    if (dataSet) {
        const PictureDefault name = pictureDefault(dataSet->path, "");
        proposed = fromPath(name.directory + name.name);
    }
    // The whole window is saved, controls included, with the quality above.
    saveWidgetPicture(*this, prompts_, kSaveGraphDialog, proposed, {kPictureQuality, false, {}});
}

void GraphWindow::graph_settings() {
    // The QPointer goes null once the dialog object is destroyed, so while it exists a second
    // click opens nothing more.
    if (settingsDialog_) return;
    settingsDialog_ = GraphSettingsDialog::graph_settings(
        plot_, state_.settings, GraphSettingsDialog::Target::Graph, prompts_, this);
}

void GraphWindow::Close_Graph() {
    // Runs at most once, whether reached through the Close button or the window's close event.
    if (closing_) return;
    closing_ = true;
    // The graph's axes in the shared state go to 0 and every plot slot is freed, so no slot keeps
    // an id of a curve on this plot.
    state_.graphX = state_.graphY1 = state_.graphY2 = 0;
    workspace_.freeAllPlotSlots();
    // Emitted before hiding and deletion, so receivers still find the window alive.
    emit closed();
    hide();
    // Deferred deletion, since this runs inside one of this object's own slots or event handlers.
    deleteLater();
}

void GraphWindow::closeEvent(QCloseEvent* event) {
    Close_Graph();
    // The close is always accepted; Close_Graph has already run.
    event->accept();
}

}  // namespace quellon::gui
