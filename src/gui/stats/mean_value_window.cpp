/*
 * Computes mean-value statistics of one data set from three chosen columns A, B and C, an X
 * quantity (one of xChoices, or an equation) and a Y choice, sampled from a first time at a fixed
 * step for a number of points. Each change to those controls runs Mean_value_calculate_data. It
 * asks source_ to compute and fills the readouts, the table model and the graph, drawn by
 * Mean_value_change_graph_x_axis. Macros in macros_ store and restore the whole setting, and
 * applying_ suppresses the recalculation while a macro is applied. Reports are saved as text or a
 * picture, or printed.
 */
#include "gui/stats/mean_value_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "core/common/text.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/stats/value_columns_model.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// The text that fills the X name field when it is empty; xTitle treats it as no name.
const QString kPlaceholder =
    QString::fromLatin1(kXNamePlaceholder.data(), static_cast<qsizetype>(kXNamePlaceholder.size()));

QLineEdit* field(const char* name, bool readOnly = false) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(readOnly);
    return f;
}

QLineEdit* readOut(const char* name) {
    QLineEdit* f = field(name, true);
    // Readouts show "0" until the first result arrives.
    f->setText(QStringLiteral("0"));
    f->setAlignment(Qt::AlignRight);
    return f;
}

QComboBox* list(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(const char* name, const QString& label) {
    auto* b = new QPushButton(label);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QDoubleSpinBox* timeBox(const char* name, double low) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    // Times are limited to ±kMaxSampleTime, and the caller sets the low end: the first point may
    // be negative, the step may not.
    box->setRange(low, kMaxSampleTime);
    box->setDecimals(3);
    box->setKeyboardTracking(false);  // a typed value counts when it is committed
    return box;
}

// A range widened by a tenth of each end's magnitude (a flat range by one unit).
std::pair<double, double> widened(double lo, double hi) {
    // Example: 2..10 becomes 1.8..11 and -10..-5 becomes -11..-4.5; a flat 5..5 becomes 4.5..5.5,
    // and only 0..0 reaches the ±1 case, giving -1..1.
    lo -= 0.1 * std::fabs(lo);
    hi += 0.1 * std::fabs(hi);
    // The negated test also catches NaN ends, since any comparison with NaN is false.
    if (!(lo < hi)) {
        lo -= 1.0;
        hi += 1.0;
    }
    return {lo, hi};
}

}  // namespace

MeanValueWindow::MeanValueWindow(const DataSet& dataSet, std::string programDir, Prompts& prompts,
                                 QWidget* parent)
    : QDialog(parent),
      source_(dataSet),
      prompts_(prompts),
      macros_(std::move(programDir), dataSet.family, source_.offered()) {
    setObjectName(QStringLiteral("MEAN"));
    setWindowTitle(fromPath(dataSet.path));
    // The controls must exist before anything below fills or connects them.
    buildControls();

    // The sample as the head data describes it.
    MeanValueReport texts;
    // texts serves only as a holder for the head-data strings shown in the sample fields.
    fillSampleTexts(dataSet, texts);
    sampleFile_->setText(fromPath(fileNameOf(dataSet.path)));
    sampleDate_->setText(fromCp1252(texts.date));
    sampleMaterial_->setText(fromCp1252(texts.material));
    sampleEnvironment_->setText(fromCp1252(texts.environment));
    sampleArea_->setText(fromCp1252(texts.area));
    sampleTemp_->setText(fromCp1252(texts.temperature));
    sampleElectrode_->setText(fromCp1252(texts.electrode));
    samplePh_->setText(fromCp1252(texts.pH));
    sampleNotes_->setText(fromCp1252(texts.notes));

    // A refusal from loading is shown only after the window is filled, so the message box appears
    // over a complete window.
    const std::optional<Message> refused = macros_.load();
    fillColumnLists();
    // Selects the first macro; with no macros min(0, -1) leaves the list without a selection.
    fillMacroList(0);
    connectControls();
    // Run once to put the authorization fields into the state of the unchecked box.
    Mean_value_autorization();
    if (refused) prompts_.message(*refused);

    // Applies the first macro, if any; with none it returns at once, so the calculation at the end
    // is still needed.
    Mean_value_select_macro();
    // The placeholder is shown when no macro supplied a name.
    if (xName_->text().isEmpty()) xName_->setText(kPlaceholder);
    Mean_value_calculate_data();
    Mean_value_set_x_unit();
}

// The model views result_'s vectors through spans, so it is cleared before those vectors go away.
MeanValueWindow::~MeanValueWindow() { model_->clear(); }

void MeanValueWindow::buildControls() {
    // Sample.
    sampleFile_ = field("SAMPLE_FILE", true);
    sampleDate_ = field("SAMPLE_DATE");
    sampleMaterial_ = field("SAMPLE_MATERIAL");
    sampleEnvironment_ = field("SAMPLE_ENVIRONMENT");
    sampleArea_ = field("SAMPLE_AREA");
    sampleTemp_ = field("SAMPLE_TEMP");
    sampleElectrode_ = field("SAMPLE_ELECTRODE");
    samplePh_ = field("SAMPLE_PH");
    sampleNotes_ = field("SAMPLE_NOTES");
    auto* sample = new QGroupBox(QStringLiteral("Sample"));
    auto* sampleForm = new QFormLayout(sample);
    sampleForm->addRow(QStringLiteral("File:"), sampleFile_);
    sampleForm->addRow(QStringLiteral("Date:"), sampleDate_);
    sampleForm->addRow(QStringLiteral("Material:"), sampleMaterial_);
    sampleForm->addRow(QStringLiteral("Environment:"), sampleEnvironment_);
    sampleForm->addRow(QStringLiteral("Exposed area [cm^2]:"), sampleArea_);
    sampleForm->addRow(QString::fromUtf8("Temperature [\u00B0C]:"), sampleTemp_);
    sampleForm->addRow(QStringLiteral("Reference electrode:"), sampleElectrode_);
    sampleForm->addRow(QStringLiteral("pH:"), samplePh_);
    sampleForm->addRow(QStringLiteral("Notes:"), sampleNotes_);

    // Macros.
    selectMacro_ = list("SELECT_MACRO");
    macroNew_ = button("MACRO_NEW", QStringLiteral("New macro"));
    macroDelete_ = button("MACRO_DELETE", QStringLiteral("Delete macro"));
    auto* macro = new QGroupBox(QStringLiteral("Macro"));
    auto* macroLayout = new QGridLayout(macro);
    macroLayout->addWidget(selectMacro_, 0, 0, 1, 2);
    macroLayout->addWidget(macroNew_, 1, 0);
    macroLayout->addWidget(macroDelete_, 1, 1);

    // Sampling and X.
    firstPoint_ = timeBox("FIRST_POINT", -kMaxSampleTime);
    pointsTime_ = timeBox("POINTS_TIME", 0.0);
    pointsNumber_ = new QSpinBox;
    pointsNumber_->setObjectName(QStringLiteral("POINTS_NUMBER"));
    // At least one point is always asked for.
    pointsNumber_->setRange(1, INT_MAX);
    pointsNumber_->setKeyboardTracking(false);
    columnA_ = list("COLUMN_A");
    columnB_ = list("COLUMN_B");
    columnC_ = list("COLUMN_C");
    columnX_ = list("COLUMN_X");
    // Each item's data holds the choice's value, which comboValue reads back.
    for (const XChoice& c : xChoices())
        columnX_->addItem(
            QString::fromLatin1(c.label.data(), static_cast<qsizetype>(c.label.size())), c.value);
    xEquation_ = field("X_EQUATION");
    // The field limits match the core's kMaxEquation and kMaxXName, so typed text always fits.
    xEquation_->setMaxLength(static_cast<int>(kMaxEquation));
    xName_ = field("X_NAME");
    xName_->setMaxLength(static_cast<int>(kMaxXName));
    columnY_ = list("COLUMN_Y");
    columnY_->addItem(
        QString::fromLatin1(kYChoiceLabel.data(), static_cast<qsizetype>(kYChoiceLabel.size())),
        Y_CHOICE_DEVIATION);
    auto* sampling = new QGroupBox(QStringLiteral("Sampling and X"));
    auto* samplingForm = new QFormLayout(sampling);
    samplingForm->addRow(QStringLiteral("First point time [s]:"), firstPoint_);
    samplingForm->addRow(QStringLiteral("Time between points [s]:"), pointsTime_);
    samplingForm->addRow(QStringLiteral("Number of points:"), pointsNumber_);
    samplingForm->addRow(QStringLiteral("A:"), columnA_);
    samplingForm->addRow(QStringLiteral("B:"), columnB_);
    samplingForm->addRow(QStringLiteral("C:"), columnC_);
    samplingForm->addRow(QStringLiteral("X:"), columnX_);
    samplingForm->addRow(QStringLiteral("X equation:"), xEquation_);
    samplingForm->addRow(QStringLiteral("X name [unit]:"), xName_);
    samplingForm->addRow(QStringLiteral("Y:"), columnY_);

    // Results.
    xMean_ = readOut("X_MEAN");
    xStdDev_ = readOut("X_STD_DEV");
    xMin_ = readOut("X_MIN");
    xMax_ = readOut("X_MAX");
    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* resultsForm = new QFormLayout(results);
    resultsForm->addRow(QStringLiteral("Xmean:"), xMean_);
    resultsForm->addRow(QStringLiteral("Std dev.:"), xStdDev_);
    resultsForm->addRow(QStringLiteral("Xmin:"), xMin_);
    resultsForm->addRow(QStringLiteral("Xmax:"), xMax_);

    auto* left = new QVBoxLayout;
    left->addWidget(sample);
    left->addWidget(macro);
    left->addWidget(sampling);
    left->addWidget(results);
    left->addStretch(1);

    // Graph and table.
    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setLegendVisible(true);
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setPlotAreaColor(Qt::white);
    // Cursors are hidden, since this graph only shows data and the mean.
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
    graph_->setMinimumSize(520, 300);
    bottomAxis_ = list("BOTTOM_AXIS");
    auto* axisRow = new QHBoxLayout;
    axisRow->addWidget(new QLabel(QStringLiteral("Horizontal axis:")));
    axisRow->addWidget(bottomAxis_, 1);

    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("DATA_TABLE"));
    model_ = new ValueColumnsModel(this);
    table_->setModel(model_);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height from the font keeps rows compact and equal.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The table is display only.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(160);

    // Authorization.
    authorization_ = new QCheckBox(QStringLiteral("Authorization"));
    authorization_->setObjectName(QStringLiteral("AUTHORIZATION"));
    dataValid_ = new QCheckBox(QStringLiteral("Data valid"));
    dataValid_->setObjectName(QStringLiteral("DATA_VALID"));
    annotation_ = new QPlainTextEdit;
    annotation_->setObjectName(QStringLiteral("ANNOTATION"));
    annotation_->setMaximumHeight(60);
    signDate_ = field("SIGN_DATE");
    signName_ = field("SIGN_NAME");
    signSignature_ = field("SIGN_SIGNATURE");
    auto* sign = new QGroupBox(QStringLiteral("Authorization"));
    auto* signGrid = new QGridLayout(sign);
    signGrid->addWidget(authorization_, 0, 0);
    signGrid->addWidget(dataValid_, 0, 1);
    signGrid->addWidget(new QLabel(QStringLiteral("Annotation:")), 1, 0, Qt::AlignTop);
    signGrid->addWidget(annotation_, 1, 1, 1, 3);
    signGrid->addWidget(new QLabel(QStringLiteral("Date:")), 2, 0);
    signGrid->addWidget(signDate_, 2, 1);
    signGrid->addWidget(new QLabel(QStringLiteral("Name:")), 2, 2);
    signGrid->addWidget(signName_, 2, 3);
    signGrid->addWidget(new QLabel(QStringLiteral("Signature:")), 3, 0);
    signGrid->addWidget(signSignature_, 3, 1, 1, 3);

    save_ = button("SAVE", QStringLiteral("Save"));
    print_ = button("PRINT", QStringLiteral("Print"));
    exit_ = button("EXIT", QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(print_);
    buttons->addWidget(exit_);

    auto* right = new QVBoxLayout;
    right->addWidget(graph_, 3);
    right->addLayout(axisRow);
    right->addWidget(table_, 2);
    right->addWidget(sign);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(1180, 860);
}

void MeanValueWindow::connectControls() {
    // Any column or X/Y choice recomputes; the spin boxes, which lack keyboard tracking, fire only
    // on a committed value, and the equation only when editing ends.
    for (QComboBox* box : {columnA_, columnB_, columnC_, columnX_, columnY_})
        connect(box, &QComboBox::currentIndexChanged, this,
                &MeanValueWindow::Mean_value_calculate_data);
    connect(xEquation_, &QLineEdit::editingFinished, this,
            &MeanValueWindow::Mean_value_calculate_data);
    connect(firstPoint_, &QDoubleSpinBox::valueChanged, this,
            &MeanValueWindow::Mean_value_calculate_data);
    connect(pointsTime_, &QDoubleSpinBox::valueChanged, this,
            &MeanValueWindow::Mean_value_calculate_data);
    connect(pointsNumber_, &QSpinBox::valueChanged, this,
            &MeanValueWindow::Mean_value_calculate_data);
    // Changing the horizontal axis redraws the graph from the last result without recomputing.
    connect(bottomAxis_, &QComboBox::currentIndexChanged, this,
            &MeanValueWindow::Mean_value_change_graph_x_axis);
    connect(xName_, &QLineEdit::editingFinished, this, &MeanValueWindow::Mean_value_set_x_unit);
    // The filter swaps the placeholder in and out as focus enters and leaves.
    xName_->installEventFilter(this);
    connect(selectMacro_, &QComboBox::currentIndexChanged, this,
            &MeanValueWindow::Mean_value_select_macro);
    connect(macroNew_, &QPushButton::clicked, this, &MeanValueWindow::Mean_value_new_macro);
    connect(macroDelete_, &QPushButton::clicked, this, &MeanValueWindow::Mean_value_delete_macro);
    connect(authorization_, &QCheckBox::toggled, this, &MeanValueWindow::Mean_value_autorization);
    connect(save_, &QPushButton::clicked, this, &MeanValueWindow::Mean_value_save);
    connect(print_, &QPushButton::clicked, this, &MeanValueWindow::Mean_value_print);
    connect(exit_, &QPushButton::clicked, this, &MeanValueWindow::Mean_value_exit);
}

void MeanValueWindow::fillColumnLists() {
    for (QComboBox* box : {columnA_, columnB_, columnC_}) {
        // Blocked, so clearing and refilling do not start a calculation for each item.
        const QSignalBlocker blocker(box);
        box->clear();
        // Item data is the column number c; the text is its label from source_.
        for (int c : source_.offered()) box->addItem(fromCp1252(source_.label(c)), c);
    }
    // Example: with two offered columns, A takes the first, B the second and C none (-1), which
    // comboValue reads as 0.
    const QSignalBlocker a(columnA_), b(columnB_), c(columnC_);
    columnA_->setCurrentIndex(columnA_->count() > 0 ? 0 : -1);
    columnB_->setCurrentIndex(columnB_->count() > 1 ? 1 : -1);
    columnC_->setCurrentIndex(columnC_->count() > 2 ? 2 : -1);
}

void MeanValueWindow::fillMacroList(int select) {
    const QSignalBlocker blocker(selectMacro_);
    selectMacro_->clear();
    for (int slot : macros_.used())
        selectMacro_->addItem(fromCp1252(macros_.held()[static_cast<std::size_t>(slot)]->name),
                              slot);
    // The wanted index is clamped to the last item; an empty list gets -1, no selection.
    selectMacro_->setCurrentIndex(std::min(select, selectMacro_->count() - 1));
    macroDelete_->setEnabled(selectMacro_->count() > 0);
}

int MeanValueWindow::comboValue(const QComboBox* box) const {
    // No selection reads as 0, not as the data of some item.
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void MeanValueWindow::selectByValue(QComboBox* box, int value) {
    const int i = box->findData(value);
    // A value that is not listed leaves the selection unchanged.
    if (i >= 0) box->setCurrentIndex(i);
}

QString MeanValueWindow::xTitle() const {
    const QString name = xName_->text();
    // An empty name or the placeholder titles the axis plain "X".
    return name.isEmpty() || name == kPlaceholder ? QStringLiteral("X") : name;
}

MeanValueSettings MeanValueWindow::settings() const {
    MeanValueSettings s;
    s.firstPoint = firstPoint_->value();
    s.pointsTime = pointsTime_->value();
    s.pointsNumber = pointsNumber_->value();
    s.xChoice = comboValue(columnX_);
    s.yChoice = comboValue(columnY_);
    // The equation goes to the core as Windows-1252 bytes.
    s.equation = toCp1252(xEquation_->text());
    return s;
}

void MeanValueWindow::updateEquationState() {
    // Only the equation choice enables the field; any other choice clears it, so settings()
    // carries no stale equation.
    const bool equation = comboValue(columnX_) == X_CHOICE_EQUATION;
    if (!equation) xEquation_->clear();
    xEquation_->setEnabled(equation);
}

void MeanValueWindow::showStatistics() {
    xMean_->setText(ValueColumnsModel::valueText(result_.mean));
    xStdDev_->setText(ValueColumnsModel::valueText(result_.stdDev));
    xMin_->setText(ValueColumnsModel::valueText(result_.min));
    xMax_->setText(ValueColumnsModel::valueText(result_.max));
}

void MeanValueWindow::Mean_value_calculate_data() {
    // Ignored while a macro is applied; the macro code runs one calculation at the end.
    if (applying_) return;
    updateEquationState();
    const int a = comboValue(columnA_), b = comboValue(columnB_), c = comboValue(columnC_);
    // Labels for the five table columns: A, B and C from source_, "X", and Y's label; the first
    // three also fill the axis list.
    const QStringList labels{fromCp1252(source_.label(a)), fromCp1252(source_.label(b)),
                             fromCp1252(source_.label(c)), QStringLiteral("X"),
                             columnY_->currentText()};
    // Everything cleared first: the table lets go of the old values.
    model_->setColumns(labels, std::vector<std::span<const double>>(5));
    // Result and readouts are reset first, so a failed computation leaves zeros on show.
    result_ = MeanValueResult{};
    showStatistics();
    {
        const QSignalBlocker blocker(bottomAxis_);
        // The current index (0 when none) survives the refill; item data 1 to 3 names the axis,
        // and the labels follow the current column choices.
        const int at = std::max(0, bottomAxis_->currentIndex());
        bottomAxis_->clear();
        for (int k = 0; k < 3; ++k) bottomAxis_->addItem(labels[k], k + 1);
        bottomAxis_->setCurrentIndex(at);
    }

    result_ = source_.compute(a, b, c, settings());
    if (result_.error) {
        // The error is copied out before result_ is reset, since it is held inside result_.
        const Message error = *result_.error;
        result_ = MeanValueResult{};
        // Redraws the graph with titles only, since the reset result has no samples.
        Mean_value_change_graph_x_axis();
        prompts_.message(error);
        return;
    }
    showStatistics();
    model_->setColumns(labels, {result_.a, result_.b, result_.c, result_.x, result_.y});
    // The last sample becomes the current row of the table.
    if (result_.samples() > 0) table_->setCurrentIndex(model_->index(result_.samples() - 1, 0));
    Mean_value_change_graph_x_axis();
}

void MeanValueWindow::Mean_value_change_graph_x_axis() {
    graph_->clearCurves();
    // Curve handles are reset with the curves they named.
    dataPlot_ = meanPlot_ = 0;
    // Kept to 1..3: with no selection comboValue gives 0, which becomes 1, the A column.
    const int axis = std::clamp(comboValue(bottomAxis_), 1, 3);
    graph_->setAxisTitle(GraphAxis::X, bottomAxis_->currentText());
    graph_->setAxisTitle(GraphAxis::Y1, xTitle());
    // With no samples, only the axis titles are drawn.
    if (result_.samples() == 0) {
        graph_->replot();
        return;
    }
    // The horizontal data is the column chosen on the axis list; X is always vertical.
    const std::vector<double>& h = axis == 1 ? result_.a : axis == 2 ? result_.b : result_.c;
    CurveStyle points;
    points.color = QColor(255, 0, 0);
    points.line = true;
    points.marker = Marker::Disc;
    points.markerSize = 6;
    dataPlot_ = graph_->addCurve(std::span<const double>(h), std::span<const double>(result_.x),
                                 GraphAxis::Y1, points, QStringLiteral("X"));
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    // Autoscaled first, then the data ranges are read, widened and set as fixed ranges, leaving
    // room around the points.
    graph_->replot();
    const AxisRange xr = graph_->dataRange(GraphAxis::X), yr = graph_->dataRange(GraphAxis::Y1);
    // min and max put the ends in order before widening.
    const auto [xlo, xhi] = widened(std::min(xr.lo, xr.hi), std::max(xr.lo, xr.hi));
    const auto [ylo, yhi] = widened(std::min(yr.lo, yr.hi), std::max(yr.lo, yr.hi));
    graph_->setRange(GraphAxis::X, xlo, xhi);
    graph_->setRange(GraphAxis::Y1, ylo, yhi);
    CurveStyle line;
    line.color = QColor(0, 255, 0);
    line.line = true;
    // The mean line has two points that span the widened X range at the height of the mean.
    const double mx[2] = {xlo, xhi}, my[2] = {result_.mean, result_.mean};
    meanPlot_ = graph_->addCurve(std::span<const double>(mx), std::span<const double>(my),
                                 GraphAxis::Y1, line, QStringLiteral("Xmean"));
    graph_->replot();
}

void MeanValueWindow::Mean_value_set_x_unit() {
    // Only the title changes; the curves stay.
    graph_->setAxisTitle(GraphAxis::Y1, xTitle());
    graph_->replot();
}

bool MeanValueWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == xName_) {
        // The placeholder gives way while the name is typed, and comes back
        // when nothing was.
        if (event->type() == QEvent::FocusIn && xName_->text() == kPlaceholder) xName_->clear();
        if (event->type() == QEvent::FocusOut && xName_->text().isEmpty())
            xName_->setText(kPlaceholder);
    }
    // The event is always passed on; the filter never consumes it.
    return QDialog::eventFilter(watched, event);
}

void MeanValueWindow::Mean_value_select_macro() {
    // Ignored while a macro is applied, and when the list is empty.
    if (applying_ || selectMacro_->count() == 0) return;
    const int slot = selectMacro_->currentData().toInt();
    // The slot comes from item data and is checked against kSlots before it indexes held().
    if (slot < 0 || slot >= MeanValueMacroList::kSlots) return;
    const std::optional<MeanValueMacro>& m = macros_.held()[static_cast<std::size_t>(slot)];
    if (!m) return;
    // Each setValue and selectByValue below fires a change signal; applying_ makes those
    // calculations return at once, so one calculation runs at the end.
    applying_ = true;
    firstPoint_->setValue(m->firstPoint);
    pointsTime_->setValue(m->pointsTime);
    pointsNumber_->setValue(m->pointsNumber);
    selectByValue(columnA_, m->columnA);
    selectByValue(columnB_, m->columnB);
    selectByValue(columnC_, m->columnC);
    selectByValue(columnX_, m->xChoice);
    selectByValue(columnY_, m->yChoice);
    xName_->setText(fromCp1252(m->xName));
    // The equation is restored only for the equation choice; otherwise the field is emptied.
    xEquation_->setText(m->xChoice == X_CHOICE_EQUATION ? fromCp1252(m->equation) : QString());
    {
        const QSignalBlocker blocker(bottomAxis_);
        // Before the first calculation the axis list may hold fewer than three entries; blank
        // items with values 1 to 3 let the macro's axis be found, and the refill in the
        // calculation keeps that index with real labels.
        if (bottomAxis_->count() < 3)
            for (int k = bottomAxis_->count(); k < 3; ++k) bottomAxis_->addItem(QString(), k + 1);
        selectByValue(bottomAxis_, m->bottomAxis);
    }
    applying_ = false;
    Mean_value_calculate_data();
    Mean_value_set_x_unit();
}

void MeanValueWindow::Mean_value_new_macro() {
    // No free slot means nothing is asked.
    if (macros_.firstFree() < 0) return;  // all slots used
    const std::optional<QString> answer =
        prompts_.prompt(QStringLiteral("New macro"), QStringLiteral("Enter the name:"));
    if (!answer) return;
    MeanValueMacro m;
    // The name is cut to kMaxMacroName characters before conversion.
    m.name = toCp1252(answer->left(static_cast<int>(kMaxMacroName)));
    const MeanValueSettings s = settings();
    m.firstPoint = s.firstPoint;
    m.pointsTime = s.pointsTime;
    m.pointsNumber = s.pointsNumber;
    m.columnA = comboValue(columnA_);
    m.columnB = comboValue(columnB_);
    m.columnC = comboValue(columnC_);
    m.xChoice = s.xChoice;
    m.yChoice = s.yChoice;
    m.xName = toCp1252(xName_->text());
    // For any other X choice the equation field of the macro holds that choice's label instead.
    m.equation = s.xChoice == X_CHOICE_EQUATION ? s.equation : toCp1252(columnX_->currentText());
    // Stored as 1 to 3 even when the axis list has no selection.
    m.bottomAxis = std::clamp(comboValue(bottomAxis_), 1, 3);
    const MeanValueMacroList::Added added = macros_.add(m);
    // A message from the list means nothing was added; the list box stays as it was.
    if (added.message) {
        prompts_.message(*added.message);
        return;
    }
    if (added.slot < 0) return;
    // Blocked, so selecting the new item does not apply it again; it already matches the controls.
    const QSignalBlocker blocker(selectMacro_);
    selectMacro_->addItem(fromCp1252(m.name), added.slot);
    selectMacro_->setCurrentIndex(selectMacro_->count() - 1);
    macroDelete_->setEnabled(true);
}

void MeanValueWindow::Mean_value_delete_macro() {
    if (selectMacro_->count() == 0) return;
    // The macro is deleted only after a yes.
    if (!prompts_.confirm(QStringLiteral("Warning."),
                          QStringLiteral("Do you really want to delete this macro?")))
        return;
    // The slot of the current item is removed; on failure the list box is left unchanged.
    if (const std::optional<Message> failed = macros_.remove(selectMacro_->currentData().toInt())) {
        prompts_.message(*failed);
        return;
    }
    {
        const QSignalBlocker blocker(selectMacro_);
        // Blocked while removing, so the slot is not applied mid-change; the call below applies
        // the item that is current afterwards.
        selectMacro_->removeItem(selectMacro_->currentIndex());
    }
    macroDelete_->setEnabled(selectMacro_->count() > 0);
    Mean_value_select_macro();
}

void MeanValueWindow::Mean_value_autorization() {
    // Unchecked, the fields become read-only and Data valid is disabled; their text is kept.
    const bool on = authorization_->isChecked();
    dataValid_->setEnabled(on);
    annotation_->setReadOnly(!on);
    for (QLineEdit* f : {signDate_, signName_, signSignature_}) f->setReadOnly(!on);
    if (!on) return;
    // Each check stamps the current local time into the date field, as year-month-day
    // hours:minutes, replacing what was there.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    signDate_->setText(QString::asprintf("%4d-%02d-%02d %02d:%02d", d.year(), d.month(), d.day(),
                                         t.hour(), t.minute()));
}

MeanValueReport MeanValueWindow::report() const {
    MeanValueReport r;
    r.family = source_.data().family;
    r.path = source_.data().path;
    r.date = toCp1252(sampleDate_->text());
    r.material = toCp1252(sampleMaterial_->text());
    r.environment = toCp1252(sampleEnvironment_->text());
    r.area = toCp1252(sampleArea_->text());
    r.temperature = toCp1252(sampleTemp_->text());
    r.electrode = toCp1252(sampleElectrode_->text());
    r.pH = toCp1252(samplePh_->text());
    r.notes = toCp1252(sampleNotes_->text());
    const MeanValueSettings s = settings();
    r.firstPoint = s.firstPoint;
    r.pointsTime = s.pointsTime;
    r.pointsNumber = s.pointsNumber;
    // The labels come from the data set itself, already in Windows-1252.
    r.labelA = source_.label(comboValue(columnA_));
    r.labelB = source_.label(comboValue(columnB_));
    r.labelC = source_.label(comboValue(columnC_));
    r.xName = toCp1252(xName_->text());
    r.yLabel = toCp1252(columnY_->currentText());
    // The expression is built by the core from the same settings used for the calculation.
    r.expression = meanValueExpression(s);
    r.authorization = authorization_->isChecked();
    r.dataValid = dataValid_->isChecked();
    QString annotation = annotation_->toPlainText();
    // One trailing newline is dropped: "ok\nchecked\n" gives the two lines "ok" and "checked", and
    // an empty text gives none.
    if (annotation.endsWith(QLatin1Char('\n'))) annotation.chop(1);
    if (!annotation.isEmpty())
        for (const QString& line : annotation.split(QLatin1Char('\n')))
            r.annotation.push_back(toCp1252(line));
    r.signDate = toCp1252(signDate_->text());
    r.signName = toCp1252(signName_->text());
    return r;
}

void MeanValueWindow::Mean_value_save() {
    // Index 0 saves text and 1 a picture; Cancel (2) or a closed box (-1) does nothing.
    const int choice = prompts_.choose(
        QStringLiteral("Select option."), QStringLiteral("Save report as"),
        {QStringLiteral("Text"), QStringLiteral("Picture"), QStringLiteral("Cancel")});
    const std::string& path = source_.data().path;
    if (choice == 0) {
        const QString target =
            prompts_.saveFile({"Save report as text", "*.txt", "*.txt"},
                              fromPath(proposedReportPath(path, "_mv_rep.txt", false)));
        if (target.isEmpty()) return;
        // A failure to write the text report is shown as the core's message.
        if (auto failed = writeMeanValueReport(toPath(target), report(), result_))
            prompts_.message(*failed);
    } else if (choice == 1) {
        // The picture is what the window shows now.
        const QString target =
            prompts_.savePictureFile({"Save report as picture", "*.jpg", "*.jpg"},
                                     fromPath(proposedReportPath(path, "_mv_rep.jpg", false)));
        if (target.isEmpty()) return;
        // Quality 100 and only the visible area; a ".pdf" name gives a PDF page instead.
        writeWidgetPicture(*this, target, {100, false, {}});
    }
}

// Printing covers the whole panel, grown to its size hint, unlike the saved picture.
void MeanValueWindow::Mean_value_print() { prompts_.print(*this, true); }

// Closing the dialog ends its exec() like any other close.
void MeanValueWindow::Mean_value_exit() { close(); }

}  // namespace quellon::gui
