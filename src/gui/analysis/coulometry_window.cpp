/*
 * Shows one cycle of a coulometry data set as potential against time and, in manual mode, finds a
 * transition from three snap-to-point cursors; coulometryTransition gives the helper lines and the
 * transition time and current (tStar_, iStar_), and coulometryResults turns them, the time range
 * and the sample's area, density and k or M/(nF) into charge, mass and thickness. A cycle change
 * resets the time range, redraws the data, sets the default view, then recomputes the transition
 * and results; time-range edits clamp one end and re-index range_ the same way. cycle_, range_,
 * tStar_, iStar_, results_ and the curve ids are shared by the slots, and each redraw removes the
 * old curves by id first. report() collects the fields for the text save; the picture save grabs
 * the whole window.
 */
#include "gui/analysis/coulometry_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/number_field.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Red is the data curve; green marks cursors 1 and 2 and their lines, yellow cursor 3 and the
// perpendicular.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0);
// Also the initial colour of the plot-area swatch button.
const QColor kPlotArea(64, 64, 64);

// Head-data fields pass editable = false and become read-only.
QLineEdit* textField(const char* name, bool editable = true) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(!editable);
    return f;
}

QLabel* unit(const QString& text) { return new QLabel(text); }

}  // namespace

// Either data or a refusal comes back; with a refusal it is shown and null returned. The window is
// shown non-modal and deletes itself on close (WA_DeleteOnClose), so the returned pointer is only
// valid until then.
CoulometryWindow* CoulometryWindow::open(const DataSet& dataSet, Prompts& prompts,
                                         QWidget* parent) {
    CoulometryOpen opened = openCoulometry(dataSet);
    if (!opened.data) {
        prompts.message(*opened.refusal);
        return nullptr;
    }
    auto* window = new CoulometryWindow(std::move(*opened.data), prompts, parent);
    window->show();
    return window;
}

CoulometryWindow::CoulometryWindow(CoulometryData contents, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(std::move(contents)), prompts_(prompts) {
    setObjectName(QStringLiteral("COULOMETRY"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Coulometry:   ") + fromPath(fileNameOf(data_.path)));
    // Captures a copy of the data set's path, so it always yields one.
    pathSource_ = [path = data_.path] { return std::optional<std::string>(path); };

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setLegendVisible(true);
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setPlotAreaColor(kPlotArea);
    graph_->setMinimumSize(600, 380);
    graph_->setAxisTitle(GraphAxis::X, fromCp1252(data_.tLabel));
    graph_->setAxisTitle(GraphAxis::Y1, fromCp1252(data_.eLabel));
    // All cursors stay hidden until manual mode shows cursors 1 to 3.
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);

    // Settings.
    cycleRing_ = new QComboBox;
    cycleRing_->setObjectName(QStringLiteral("CYCLE"));
    // The item data holds the cycle number that Coulometry_cycle reads back.
    for (int c : data_.cycles) cycleRing_->addItem(QString::number(c), c);
    begin_ = new NumberField("BEGIN_TIME");
    end_ = new NumberField("END_TIME");
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("MODE"));
    // manual() tests the item data for 1, so choosing "- - -" (data 0) turns manual mode off.
    mode_->addItem(QStringLiteral("Manual (cursors)"), 1);
    mode_->addItem(QStringLiteral("- - -"), 0);
    auto* settings = new QGroupBox(QStringLiteral("Settings"));
    auto* sf = new QFormLayout(settings);
    sf->addRow(QStringLiteral("Cycle:"), cycleRing_);
    sf->addRow(QStringLiteral("Begin time [s]:"), begin_);
    sf->addRow(QStringLiteral("End time [s]:"), end_);
    sf->addRow(QStringLiteral("Mode:"), mode_);

    // Sample.
    materialRing_ = new QComboBox;
    materialRing_->setObjectName(QStringLiteral("MATERIAL_RING"));
    // Data 1 restores the zinc values in Coulometry_material_ring; data 0 keeps typed values.
    materialRing_->addItem(QStringLiteral("Zinc"), 1);
    materialRing_->addItem(QStringLiteral("User defined"), 0);
    material_ = textField("MATERIAL");
    area_ = new NumberField("AREA");
    density_ = new NumberField("DENSITY");
    kCheck_ = new QCheckBox(QStringLiteral("k ="));
    kCheck_->setObjectName(QStringLiteral("K_CHECK"));
    k_ = new NumberField("K");
    mnCheck_ = new QCheckBox(QStringLiteral("M/(nF):  M ="));
    mnCheck_->setObjectName(QStringLiteral("M_NF_CHECK"));
    m_ = new NumberField("M");
    n_ = new NumberField("N");
    auto* sample = new QGroupBox(QStringLiteral("Sample"));
    auto* g = new QGridLayout(sample);
    QLabel* areaUnit = unit(QStringLiteral("cm2"));
    QLabel* densityUnit = unit(QStringLiteral("g/cm3"));
    QLabel* kUnit = unit(QStringLiteral("g/C"));
    QLabel* mUnit = unit(QStringLiteral("g/mol"));
    QLabel* nLabel = new QLabel(QStringLiteral("n ="));
    auto* materialLabel = new QLabel(QStringLiteral("Material:"));
    auto* areaLabel = new QLabel(QStringLiteral("Area ="));
    auto* densityLabel = new QLabel(QStringLiteral("Density ="));
    g->addWidget(materialLabel, 0, 0);
    g->addWidget(materialRing_, 0, 1);
    g->addWidget(material_, 0, 2);
    g->addWidget(areaLabel, 1, 0);
    g->addWidget(area_, 1, 1);
    g->addWidget(areaUnit, 1, 2);
    g->addWidget(densityLabel, 2, 0);
    g->addWidget(density_, 2, 1);
    g->addWidget(densityUnit, 2, 2);
    g->addWidget(kCheck_, 3, 0);
    g->addWidget(k_, 3, 1);
    g->addWidget(kUnit, 3, 2);
    g->addWidget(mnCheck_, 4, 0);
    g->addWidget(m_, 4, 1);
    g->addWidget(mUnit, 4, 2);
    g->addWidget(nLabel, 5, 0, Qt::AlignRight);
    g->addWidget(n_, 5, 1);

    // Results.
    q_ = new NumberField("Q", false);
    mass_ = new NumberField("MASS", false);
    thickness_ = new NumberField("THICKNESS", false);
    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* rg = new QGridLayout(results);
    // Each row is caption, field and unit; all three widgets are collected so Coulometry_mode can
    // disable them with the other manual controls.
    const struct {
        const char* label;
        NumberField* field;
        const char* unit;
    } rows[] = {{"Charge Q =", q_, "C"}, {"Mass =", mass_, "g"}, {"Thickness =", thickness_, "mm"}};
    int r = 0;
    std::vector<QWidget*> resultWidgets;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label));
        QLabel* u = unit(QString::fromLatin1(row.unit));
        rg->addWidget(label, r, 0);
        rg->addWidget(row.field, r, 1);
        rg->addWidget(u, r, 2);
        resultWidgets.insert(resultWidgets.end(), {label, row.field, u});
        ++r;
    }

    // Head data.
    date_ = textField("DATE", false);
    id_ = textField("ID", false);
    sample_ = textField("SAMPLE", false);
    environment_ = textField("ENVIRONMENT", false);
    electrode_ = textField("ELECTRODE", false);
    notes_ = textField("NOTES", false);
    auto* head = new QGroupBox(QStringLiteral("Experiment"));
    auto* hf = new QFormLayout(head);
    hf->addRow(QStringLiteral("Date:"), date_);
    hf->addRow(QStringLiteral("ID:"), id_);
    hf->addRow(QStringLiteral("Sample:"), sample_);
    hf->addRow(QStringLiteral("Environment:"), environment_);
    hf->addRow(QStringLiteral("Ref. electrode:"), electrode_);
    hf->addRow(QStringLiteral("Notes:"), notes_);

    // Annotation lines under the graph, for the printout.
    annSample_ = textField("ANN_SAMPLE");
    annDate_ = textField("ANN_EX_DATE");
    annThick_ = textField("ANN_THICK");
    annCoating_ = textField("ANN_COATING");
    annCurrent_ = textField("ANN_CURRENT");
    auto* annotations = new QGridLayout;
    annotations->addWidget(annSample_, 0, 0);
    annotations->addWidget(annDate_, 0, 1);
    annotations->addWidget(annThick_, 1, 0);
    annotations->addWidget(annCoating_, 1, 1);
    annotations->addWidget(annCurrent_, 2, 0);

    // The chosen colour lives in the "color" property and is shown by the style sheet;
    // Coulometry_Background_color reads the property back.
    bgColor_ = namedButton("BG_COLOR", QString());
    bgColor_->setMinimumWidth(60);
    bgColor_->setProperty("color", kPlotArea);
    bgColor_->setStyleSheet(QStringLiteral("background-color: %1").arg(kPlotArea.name()));
    auto* defaultView = namedButton("DEFAULT_VIEW", QStringLiteral("Default view"));
    auto* print = namedButton("PRINT", QStringLiteral("Print"));
    auto* save = namedButton("SAVE", QStringLiteral("Save"));
    auto* exit = namedButton("EXIT", QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Plot area:")));
    buttons->addWidget(bgColor_);
    buttons->addStretch(1);
    buttons->addWidget(defaultView);
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addWidget(exit);

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(sample);
    left->addWidget(results);
    left->addWidget(head);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(graph_, 1);
    right->addLayout(annotations);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(1120, 720);

    // Enabled only in manual mode; k_ and m_/n_ are kept apart because they also depend on which
    // method checkbox is checked.
    manualControls_ = {material_, materialRing_, materialLabel, area_,       areaLabel,
                       areaUnit,  density_,      densityLabel,  densityUnit, kCheck_,
                       mnCheck_,  kUnit,         mUnit,         nLabel};
    manualControls_.insert(manualControls_.end(), resultWidgets.begin(), resultWidgets.end());
    kControls_ = {k_};
    mnControls_ = {m_, n_};

    // Initial sample: zinc, by its electrochemical equivalent; M and n are zinc's too.
    const HeadData& h = data_.head;
    material_->setText(QString::fromLatin1(kZinc.name));
    materialName_ = kZinc.name;
    density_->setValue(kZinc.density);
    k_->setValue(kZinc.k);
    m_->setValue(kZincMolarMass);
    n_->setValue(kZincValence);
    // setChecked emits no clicked, so the k/M-n enabling is left to the Coulometry_mode call at
    // the end.
    kCheck_->setChecked(true);
    date_->setText(fromCp1252(h.dateTime));
    id_->setText(fromCp1252(h.idSign));
    sample_->setText(fromCp1252(h.material));
    environment_->setText(fromCp1252(h.environment));
    electrode_->setText(fromCp1252(h.referenceElectrode));
    notes_->setText(fromCp1252(h.notes));
    // The area field starts at the head data's exposed area; Coulometry_results passes both the
    // head value and the field value.
    area_->setValue(h.exposedArea);
    annSample_->setText(QStringLiteral("Sample:   ") + fromCp1252(h.material));
    annDate_->setText(QStringLiteral("Execution date:   ") + fromCp1252(h.dateTime));

    // Connected only after the cycle ring is filled, so adding items triggers no slot; the
    // constructor calls Coulometry_cycle itself.
    connect(cycleRing_, &QComboBox::currentIndexChanged, this, &CoulometryWindow::Coulometry_cycle);
    // Each lambda passes the edited field, so only that end of the range is clamped.
    connect(begin_, &NumberField::committed, this, [this] { Coulometry_time_range(begin_); });
    connect(end_, &NumberField::committed, this, [this] { Coulometry_time_range(end_); });
    connect(mode_, &QComboBox::currentIndexChanged, this, &CoulometryWindow::Coulometry_mode);
    connect(graph_, &PlotView::cursorReleased, this, &CoulometryWindow::Coulometry_graph);
    for (NumberField* f : {area_, density_, k_, m_, n_})
        connect(f, &NumberField::committed, this, &CoulometryWindow::Coulometry_results);
    // Both boxes route to Coulometry_change_param, which keeps exactly one checked; clicking the
    // checked box to clear it checks it again.
    connect(kCheck_, &QCheckBox::clicked, this, [this] { Coulometry_change_param(kCheck_); });
    connect(mnCheck_, &QCheckBox::clicked, this, [this] { Coulometry_change_param(mnCheck_); });
    connect(materialRing_, &QComboBox::currentIndexChanged, this,
            &CoulometryWindow::Coulometry_material_ring);
    connect(material_, &QLineEdit::editingFinished, this, &CoulometryWindow::Coulometry_material);
    connect(defaultView, &QPushButton::clicked, this, &CoulometryWindow::Coulometry_default_view);
    connect(print, &QPushButton::clicked, this, &CoulometryWindow::Coulometry_print);
    connect(save, &QPushButton::clicked, this, &CoulometryWindow::Coulometry_save);
    connect(exit, &QPushButton::clicked, this, &CoulometryWindow::Coulometry_exit);
    // The dialog is opened window-modal and deleted on close; only a confirmed colour is stored
    // and applied.
    connect(bgColor_, &QPushButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(bgColor_->property("color").value<QColor>(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
            bgColor_->setProperty("color", colour);
            Coulometry_Background_color();
        });
        dialog->open();
    });

    // Order matters: the cycle call sets cycle_, range_, the data curve and the default view, and
    // Coulometry_mode then places the cursors inside those ranges and computes the first
    // transition.
    Coulometry_cycle();
    Coulometry_mode();
}

bool CoulometryWindow::manual() const { return mode_->currentData().toInt() == 1; }

// Normalises the axes so min <= max even if a range is stored reversed.
AxisRanges CoulometryWindow::axisRanges() const {
    const AxisRange x = graph_->range(GraphAxis::X), y = graph_->range(GraphAxis::Y1);
    return {std::min(x.lo, x.hi), std::max(x.lo, x.hi), std::min(y.lo, y.hi), std::max(y.lo, y.hi)};
}

// Removes only drawn curves and resets each id to 0, so repeated calls do nothing extra.
void CoulometryWindow::removeLines() {
    for (int* id : {&line1Plot_, &middlePlot_, &perpendicularPlot_}) {
        if (*id) graph_->removeCurve(*id);
        *id = 0;
    }
}

// The data plot over the time range.
void CoulometryWindow::drawRange() {
    if (dataPlot_) graph_->removeCurve(dataPlot_);
    dataPlot_ = 0;
    if (cycle_.count() == 0) return;
    // Inclusive index range; range_ {3, 7} plots the 5 points from index 3.
    const std::size_t n = range_.last - range_.first + 1;
    CurveStyle style;
    style.color = kRed;
    style.line = true;
    style.marker = Marker::Disc;
    style.markerSize = 5;
    dataPlot_ = graph_->addCurve(std::span<const float>(cycle_.t.data() + range_.first, n),
                                 std::span<const float>(cycle_.E.data() + range_.first, n),
                                 GraphAxis::Y1, style, QStringLiteral("Data"));
}

void CoulometryWindow::Coulometry_cycle() {
    // An empty cycle list leaves currentIndex at -1 and the slot does nothing.
    if (cycleRing_->currentIndex() < 0) return;
    cycle_ = coulometryCycle(data_, cycleRing_->currentData().toInt());
    // The whole cycle; an empty cycle gets {0, 0}, which drawRange skips on count zero.
    range_ = {0, cycle_.count() ? cycle_.count() - 1 : 0};
    begin_->setValue(cycle_.count() ? double{cycle_.t.front()} : 0.0);
    end_->setValue(cycle_.count() ? double{cycle_.t.back()} : 0.0);
    drawRange();
    Coulometry_default_view();
}

void CoulometryWindow::Coulometry_time_range(QObject* control) {
    // Only the edited end is clamped against the other; timeRangeIndices then maps both times to
    // point indices, given the previous range_.
    float tb = static_cast<float>(begin_->value()), te = static_cast<float>(end_->value());
    if (control == begin_) {
        tb = clampBeginTime(cycle_, tb, te);
        begin_->setValue(tb);
    } else {
        te = clampEndTime(cycle_, tb, te);
        end_->setValue(te);
    }
    range_ = timeRangeIndices(cycle_, tb, te, range_);
    drawRange();
    Coulometry_default_view();
}

void CoulometryWindow::Coulometry_mode() {
    const bool on = manual();
    for (QWidget* w : manualControls_) w->setEnabled(on);
    for (QWidget* w : kControls_) w->setEnabled(on && kCheck_->isChecked());
    for (QWidget* w : mnControls_) w->setEnabled(on && mnCheck_->isChecked());
    // Leaving manual mode hides the cursors, removes the helper lines and zeroes the transition
    // and the result fields; results_ and the annotation lines are not recomputed here.
    if (!on) {
        for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
        removeLines();
        tStar_ = iStar_ = 0.0f;
        for (NumberField* f : {q_, mass_, thickness_}) f->setValue(0.0);
        graph_->replot();
        return;
    }
    const AxisRanges axes = axisRanges();
    // Cursors start along the diagonal of the visible area; with x 0..100 and y -1..1, cursor 1
    // sits at (25, -0.5), cursor 2 at (50, 0) and cursor 3 at (75, 0.5).
    const double fractions[] = {0.25, 0.5, 0.75};
    for (int c = 1; c <= 3; ++c) {
        graph_->setCursorMode(c, PlotView::CursorMode::SnapToPoint);
        graph_->setCursorColor(c, c <= 2 ? kGreen : kYellow);
        graph_->setCursorVisible(c, true);
        const double f = fractions[c - 1];
        graph_->setCursorPosition(c, axes.xmin + f * (axes.xmax - axes.xmin),
                                  axes.ymin + f * (axes.ymax - axes.ymin));
    }
    graph_->setCursorVisible(4, false);
    // Makes cursor 1 active, so the range check in Coulometry_graph passes on the call below.
    graph_->setActiveCursor(1);
    Coulometry_graph();
}

void CoulometryWindow::Coulometry_graph() {
    if (!manual()) return;
    // Cleared before computing, so a transition without lines leaves tStar_ and iStar_ at zero and
    // the results are computed from zeros.
    tStar_ = iStar_ = 0.0f;
    removeLines();
    const int active = graph_->activeCursor();
    // With another cursor active it returns before replotting and before recomputing results.
    if (active < 1 || active > 3) return;
    const QPointF c1 = graph_->cursorPosition(1), c2 = graph_->cursorPosition(2),
                  c3 = graph_->cursorPosition(3);
    // Cursor coordinates are passed in order x1, y1, x2, y2, x3, y3, together with the visible
    // axis ranges.
    const Transition tr = coulometryTransition(
        cycle_, {c1.x(), c1.y(), c2.x(), c2.y(), c3.x(), c3.y()}, axisRanges());
    if (tr.lines) {
        line1Plot_ = addSegment(*graph_, tr.line1, kGreen, 1, false, QStringLiteral("Line 1"));
        middlePlot_ =
            addSegment(*graph_, tr.middle, kGreen, 1, false, QStringLiteral("Middle line"));
        perpendicularPlot_ = addSegment(*graph_, tr.perpendicular, kYellow, 1, false,
                                        QStringLiteral("Perpendicular"));
        tStar_ = tr.tStar;
        iStar_ = tr.iStar;
    }
    graph_->replot();
    Coulometry_results();
}

// Reads every sample field as float; results_ is kept for report().
void CoulometryWindow::Coulometry_results() {
    CoulometryInputs in;
    in.tStar = tStar_;
    in.iStar = iStar_;
    in.range = range_;
    in.exposedArea = data_.head.exposedArea;
    in.area = static_cast<float>(area_->value());
    in.density = static_cast<float>(density_->value());
    in.useK = kCheck_->isChecked();
    in.k = static_cast<float>(k_->value());
    in.useMn = mnCheck_->isChecked();
    in.M = static_cast<float>(m_->value());
    in.n = static_cast<float>(n_->value());
    results_ = coulometryResults(cycle_, in);
    q_->setValue(results_.Q);
    mass_->setValue(results_.mass);
    thickness_->setValue(results_.thicknessMm);
    annThick_->setText(fromCp1252(results_.annThick));
    annCoating_->setText(fromCp1252(results_.annCoating));
    annCurrent_->setText(fromCp1252(results_.annCurrent));
}

void CoulometryWindow::Coulometry_change_param(QObject* control) {
    const bool useK = control == kCheck_;
    kCheck_->setChecked(useK);
    mnCheck_->setChecked(!useK);
    // Either set of inputs is enabled only in manual mode.
    for (QWidget* w : kControls_) w->setEnabled(useK && manual());
    for (QWidget* w : mnControls_) w->setEnabled(!useK && manual());
    Coulometry_results();
}

void CoulometryWindow::Coulometry_material_ring() {
    // Choosing Zinc restores its name, density and k but leaves M and n as they are; "User
    // defined" only clears the stored name and keeps the field values.
    if (materialRing_->currentData().toInt() == 1) {
        material_->setText(QString::fromLatin1(kZinc.name));
        density_->setValue(kZinc.density);
        k_->setValue(kZinc.k);
        materialName_ = kZinc.name;
    } else {
        materialName_.clear();
    }
    Coulometry_results();
}

// Stores the typed name in Cp1252 whenever editing finishes.
void CoulometryWindow::Coulometry_material() { materialName_ = toCp1252(material_->text()); }

// Old lines are removed before the view changes; Coulometry_graph then recomputes the transition,
// which depends on the new axis ranges.
void CoulometryWindow::Coulometry_default_view() {
    removeLines();
    const AxisRanges axes = coulometryDefaultView(cycle_, range_);
    graph_->setRange(GraphAxis::X, axes.xmin, axes.xmax);
    graph_->setRange(GraphAxis::Y1, axes.ymin, axes.ymax);
    graph_->replot();
    Coulometry_graph();
}

void CoulometryWindow::Coulometry_Background_color() {
    const QColor colour = bgColor_->property("color").value<QColor>();
    bgColor_->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    graph_->setPlotAreaColor(colour);
    graph_->replot();
}

void CoulometryWindow::Coulometry_print() { prompts_.print(*this, true); }

// Text fields are re-encoded to Cp1252; the numbers come from the displayed fields and override
// those in results_.
CoulometryReport CoulometryWindow::report() const {
    CoulometryReport r;
    r.sample = toCp1252(sample_->text());
    r.environment = toCp1252(environment_->text());
    r.electrode = toCp1252(electrode_->text());
    r.date = toCp1252(date_->text());
    r.id = toCp1252(id_->text());
    r.notes = toCp1252(notes_->text());
    r.mode = mode_->currentData().toInt();
    r.cycle = cycleRing_->currentData().toInt();
    r.begin = begin_->value();
    r.end = end_->value();
    r.material = toCp1252(material_->text());
    r.area = static_cast<float>(area_->value());
    r.density = static_cast<float>(density_->value());
    r.kActive = kCheck_->isChecked();
    r.k = static_cast<float>(k_->value());
    r.mnActive = mnCheck_->isChecked();
    r.M = static_cast<float>(m_->value());
    r.n = static_cast<float>(n_->value());
    r.results = results_;
    r.results.Q = static_cast<float>(q_->value());
    r.results.mass = static_cast<float>(mass_->value());
    r.results.thicknessMm = static_cast<float>(thickness_->value());
    r.current = iStar_;
    // Points into this window's cycle_, so the report must be used before the cycle changes or the
    // window closes.
    r.points = &cycle_;
    r.range = range_;
    return r;
}

void CoulometryWindow::Coulometry_save() {
    const std::optional<std::string> path = pathSource_();
    // A missing path only warns; the save goes on and the proposed name is built from an empty
    // path.
    if (!path)
        prompts_.message(QStringLiteral("Error."), QStringLiteral("There is no path to file."));
    const int choice = prompts_.choose(
        QStringLiteral("Select option."), QStringLiteral("Save report as"),
        {QStringLiteral("Text"), QStringLiteral("Picture"), QStringLiteral("Cancel")});
    // 0 is text and 1 picture; Cancel or a closed dialog returns.
    if (choice != 0 && choice != 1) return;
    const bool text = choice == 0;
    const ReportDefault proposed =
        coulometryReportDefault(path.value_or(std::string()), text ? ".txt" : ".jpg");
    // Directory and name are joined as they stand, with no separator added.
    const QString start = fromPath(proposed.directory + proposed.name);
    if (text) {
        const QString target = prompts_.saveFile({"Save report as text", "*.txt", "*.txt"}, start);
        if (target.isEmpty()) return;
        // The writer returns a message only on failure, which is then shown.
        if (std::optional<Message> failed = writeCoulometryReport(toPath(target), report()))
            prompts_.message(*failed);
        return;
    }
    // The whole window; a JPEG picture at 970 x 520 pixels.
    const QString target =
        prompts_.savePictureFile({"Save report as picture", "*.jpg", "*.jpg"}, start);
    if (target.isEmpty()) return;
    if (!writeWidgetPicture(*this, target, {100, false, QSize(970, 520)}))
        prompts_.message(QStringLiteral("Error."),
                         QStringLiteral("The picture could not be written to \"%1\".").arg(target));
}

// Closing also deletes the window because of WA_DeleteOnClose.
void CoulometryWindow::Coulometry_exit() { close(); }

}  // namespace quellon::gui
