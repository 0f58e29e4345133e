/*
 * Builds and runs the graph settings dialog. The constructor copies the graph's current settings
 * into a working record. It takes the title switches, and the equal-scales choice outside the
 * Nyquist case, from the stored record, then builds one group of controls per axis. While the user
 * edits, the slots keep that working copy and the enabled state of the fields in step with the
 * check boxes. OK reads every control back, validates, applies to the graph, and only then
 * overwrites the stored record and emits applied; Cancel touches neither.
 */
#include "gui/view/graph_settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/number.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// The order X, Y1, Y2 matches the slots that at() gives, so loops over kAxes and over axes_ visit
// the axes alike.
constexpr GraphAxis kAxes[] = {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2};

// Maps an axis to its slot in axes_: X is 0, Y1 is 1, and any other axis is 2.
std::size_t at(GraphAxis a) { return a == GraphAxis::X ? 0 : a == GraphAxis::Y1 ? 1 : 2; }

QString titleOf(GraphSettingsDialog::Target target) {
    switch (target) {
        case GraphSettingsDialog::Target::Fitting:
            return QStringLiteral("Graph settings - fitting");
        case GraphSettingsDialog::Target::CyclicCharge:
            return QStringLiteral("Graph settings - cyclic charge");
        case GraphSettingsDialog::Target::Graph:
            break;
    }
    // Target::Graph leaves the switch and gets the plain title.
    return QStringLiteral("Graph settings");
}

QString number(double v) { return QString::number(v, 'g', 7); }
double parse(const QLineEdit* field) {
    // The field text reaches parseDoublePrefix as Latin-1 bytes; the range fields carry a C-locale
    // validator, so a dot is their decimal separator.
    return parseDoublePrefix(field->text().toLatin1().toStdString());
}

QCheckBox* toggle(const QString& name, const QString& label) {
    auto* box = new QCheckBox(label);
    // Each control gets a fixed object name built from its axis, such as X_LOG or SET_RANGE_Y1.
    box->setObjectName(name);
    return box;
}

QLineEdit* field(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

}  // namespace

GraphSettingsDialog* GraphSettingsDialog::graph_settings(PlotView* graph, GraphSettings& stored,
                                                         Target target, Prompts& prompts,
                                                         QWidget* parent, bool withY2) {
    // Without a graph, only a message appears and null is returned, so callers must check the
    // result.
    if (!graph) {
        prompts.message(QStringLiteral("Error!"), QStringLiteral("No graph."));
        return nullptr;
    }
    auto* dialog = new GraphSettingsDialog(*graph, stored, target, prompts, parent, withY2);
    // open() shows the dialog without blocking, and WA_DeleteOnClose frees it once closed, so the
    // returned pointer must not be used after the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

GraphSettingsDialog::GraphSettingsDialog(PlotView& graph, GraphSettings& stored, Target target,
                                         Prompts& prompts, QWidget* parent, bool withY2)
    : QDialog(parent), graph_(graph), stored_(stored), prompts_(prompts), withY2_(withY2) {
    setObjectName(QStringLiteral("GRAPH_SET"));
    setWindowTitle(titleOf(target));
    setModal(true);

    // What the graph does now; the title overrides are the stored ones.
    work_ = graph.settings();
    // Only the title switches come from the stored record; ranges, logs, grids, title texts and
    // colour start from what the graph does now.
    for (GraphAxis a : kAxes) work_.axis(a).titleOn = stored.axis(a).titleOn;
    // Only the Nyquist graph of the fitting window has equal scales; another
    // graph keeps the stored choice.
    const bool nyquist = target == Target::Fitting && !withY2_;
    // Fitting with withY2 false keeps the graph's own equalScales; every other case starts from
    // stored.equalScales.
    if (!nyquist) work_.equalScales = stored.equalScales;

    auto* axes = new QHBoxLayout;
    axes->addWidget(buildAxis(GraphAxis::X, "X", QStringLiteral("X axis")));
    axes->addWidget(buildAxis(GraphAxis::Y1, "Y1", QStringLiteral("Y1 axis (left)")));
    QWidget* y2 = buildAxis(GraphAxis::Y2, "Y2", QStringLiteral("Y2 axis (right)"));
    axes->addWidget(y2);
    // The cleared and disabled Y2 group is still read by readControls, so on OK Y2's working
    // values come from these emptied fields.
    if (!withY2_) {
        // A graph with one Y axis: nothing to set on Y2.
        const AxisControls& c = axes_[at(GraphAxis::Y2)];
        for (QLineEdit* f : {c.min, c.max, c.title}) f->clear();
        y2->setEnabled(false);
    }

    color_ = new QPushButton(QStringLiteral("Plot area colour..."));
    color_->setObjectName(QStringLiteral("BG_COLOR"));
    connect(color_, &QPushButton::clicked, this, [this] {
        auto* picker = new QColorDialog(QColor::fromRgb(static_cast<QRgb>(work_.plotColor)), this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        connect(picker, &QColorDialog::colorSelected, this, [this](const QColor& c) {
            // Alpha is masked off so plotColor holds only RGB; for example, opaque red 0xFFFF0000
            // is stored as 0xFF0000.
            work_.plotColor = static_cast<std::uint32_t>(c.rgb() & 0xFFFFFFu);
            showColor();
        });
        picker->open();
    });
    // Paints the button with the starting colour before any choice is made.
    showColor();

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CANCEL"));
    connect(ok, &QPushButton::clicked, this, &GraphSettingsDialog::graph_settings_ok);
    connect(cancel, &QPushButton::clicked, this, &GraphSettingsDialog::graph_settings_cancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Plot area")));
    bottom->addWidget(color_);
    // Only the Nyquist case creates equalScales_; elsewhere it stays null, and readControls and OK
    // test it before use.
    if (nyquist) {
        // One scale on both axes keeps a semicircle round.
        equalScales_ =
            toggle(QStringLiteral("EQUAL_SCALES"), QStringLiteral("Equal scales on X and Y"));
        equalScales_->setChecked(work_.equalScales);
        bottom->addSpacing(16);
        bottom->addWidget(equalScales_);
    }
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(axes);
    layout->addLayout(bottom);

    // These calls set the starting enabled states from the check boxes that buildAxis loaded.
    Show_grid();
    Get_graph_ranges();
    Get_graph_axis_label();
}

QWidget* GraphSettingsDialog::buildAxis(GraphAxis axis, const char* name, const QString& heading) {
    const QString n = QString::fromLatin1(name);
    // Reads its starting values from work_, which the constructor fills before building the axes.
    AxisControls& c = axes_[at(axis)];
    const AxisSettings& s = work_.axis(axis);
    c.log = toggle(n + "_LOG", QStringLiteral("Logarithmic"));
    c.grid = toggle(n + "_GRID", QStringLiteral("Grid"));
    c.minorGrid = toggle(n + "_MINOR_GRID", QStringLiteral("Minor grid"));
    c.range = toggle("SET_RANGE_" + n, QStringLiteral("Manual range"));
    c.min = field(n + "MIN_VALUE");
    c.max = field(n + "MAX_VALUE");
    c.label = toggle("SET_LABEL_" + n, QStringLiteral("Own title"));
    c.title = field("LABEL_" + n);
    // The title field allows kAxisTitleMax characters, the same limit readControls applies after
    // conversion to CP1252.
    c.title->setMaxLength(static_cast<int>(kAxisTitleMax));
    // One validator serves both range fields of this axis and uses the C locale, so input does not
    // depend on the system locale.
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    for (QLineEdit* f : {c.min, c.max}) {
        f->setValidator(validator);
        // textEdited fires only for user edits, not for setText, so showRange writing the fields
        // does not feed back into work_.
        connect(f, &QLineEdit::textEdited, this, &GraphSettingsDialog::graph_settings_new_range);
    }

    c.log->setChecked(s.log);
    c.grid->setChecked(s.grid);
    c.minorGrid->setChecked(s.minorGrid);
    c.range->setChecked(s.manualRange);
    c.label->setChecked(s.titleOn);
    c.title->setText(fromCp1252(s.title));
    showRange(axis);

    connect(c.log, &QCheckBox::clicked, this, &GraphSettingsDialog::graph_settings_log_switch);
    connect(c.grid, &QCheckBox::clicked, this, &GraphSettingsDialog::Show_grid);
    connect(c.range, &QCheckBox::clicked, this, &GraphSettingsDialog::Get_graph_ranges);
    connect(c.label, &QCheckBox::clicked, this, &GraphSettingsDialog::Get_graph_axis_label);

    auto* box = new QGroupBox(heading);
    auto* grid = new QGridLayout(box);
    grid->addWidget(c.log, 0, 0, 1, 2);
    grid->addWidget(c.grid, 1, 0);
    grid->addWidget(c.minorGrid, 1, 1);
    grid->addWidget(c.range, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min")), 3, 0);
    grid->addWidget(c.min, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Max")), 4, 0);
    grid->addWidget(c.max, 4, 1);
    grid->addWidget(c.label, 5, 0, 1, 2);
    grid->addWidget(c.title, 6, 0, 1, 2);
    return box;
}

// The range fields show the pair of the mapping that is on.
void GraphSettingsDialog::showRange(GraphAxis axis) {
    const AxisControls& c = axes_[at(axis)];
    const AxisSettings& s = work_.axis(axis);
    c.min->setText(number(s.rangeMin()));
    c.max->setText(number(s.rangeMax()));
}

void GraphSettingsDialog::showColor() {
    const QColor c = QColor::fromRgb(static_cast<QRgb>(work_.plotColor));
    // The button text is white on a dark colour (lightness below 128) and black otherwise, so the
    // label stays readable.
    color_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                              .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white")
                                                                 : QStringLiteral("black")));
}

void GraphSettingsDialog::graph_settings_log_switch() {
    for (GraphAxis a : kAxes) {
        const bool log = axes_[at(a)].log->isChecked();
        // Only an axis whose log switch changed is updated, and its fields are then redisplayed
        // for the new mapping.
        if (work_.axis(a).log == log) continue;
        work_.axis(a).log = log;
        showRange(a);
    }
}

void GraphSettingsDialog::graph_settings_new_range() {
    // An edit in any one range field re-parses all six fields into work_, disabled ones included.
    for (GraphAxis a : kAxes) {
        const AxisControls& c = axes_[at(a)];
        work_.axis(a).setRangeMin(parse(c.min));
        work_.axis(a).setRangeMax(parse(c.max));
    }
}

void GraphSettingsDialog::Show_grid() {
    // Minor grid can be chosen only while the grid of the same axis is checked.
    for (const AxisControls& c : axes_) c.minorGrid->setEnabled(c.grid->isChecked());
}

void GraphSettingsDialog::Get_graph_ranges() {
    for (const AxisControls& c : axes_) {
        c.min->setEnabled(c.range->isChecked());
        c.max->setEnabled(c.range->isChecked());
    }
}

void GraphSettingsDialog::Get_graph_axis_label() {
    for (const AxisControls& c : axes_) c.title->setEnabled(c.label->isChecked());
}

// Copies every control into work_, so OK acts on what the controls show even where no slot has
// run.
void GraphSettingsDialog::readControls() {
    for (GraphAxis a : kAxes) {
        const AxisControls& c = axes_[at(a)];
        AxisSettings& s = work_.axis(a);
        s.log = c.log->isChecked();
        s.grid = c.grid->isChecked();
        s.minorGrid = c.minorGrid->isChecked();
        s.manualRange = c.range->isChecked();
        s.setRangeMin(parse(c.min));
        s.setRangeMax(parse(c.max));
        s.titleOn = c.label->isChecked();
        s.title = toCp1252(c.title->text()).substr(0, kAxisTitleMax);
    }
    if (equalScales_) work_.equalScales = equalScales_->isChecked();
}

void GraphSettingsDialog::graph_settings_ok() {
    readControls();
    // On a refusal the message appears and the dialog stays open; nothing is applied or stored,
    // though work_ already holds the read values.
    if (const std::optional<Message> refusal = validateGraphSettings(work_, withY2_)) {
        prompts_.message(*refusal);
        return;
    }
    // Equal scales go to the graph before applySettings, and only in the Nyquist case.
    if (equalScales_) graph_.setEqualScales(work_.equalScales);
    graph_.applySettings(work_, withY2_);
    // The stored record changes only after the graph has taken the settings; applied is emitted
    // before accept closes the dialog.
    stored_ = work_;
    emit applied();
    accept();
}

// Cancel leaves the graph and the stored record as they were, and the edits in work_ go with the
// dialog.
void GraphSettingsDialog::graph_settings_cancel() { reject(); }

}  // namespace quellon::gui
