/*
 * Gathers mean value reports loaded from text files into one summary, with a table column, a bar
 * and a selected-column readout for each loaded report, plus statistics over all of them. Adding
 * or deleting data changes `summary_`, then `refresh()` rebuilds the table, the overall readouts,
 * the graph and the selected-column readouts, in that order. Double-clicking a bar opens
 * `BarEditDialog`, whose legend and colours are copied back into the summary entries so they
 * survive the next redraw. `SummaryGraphSettings` sets the Y range and plot area colour: colours
 * are previewed live and taken back on cancel. `yRange_` and `plotColor_` hold the view the user
 * chose, and the settings dialog opens with them.
 */
#include "gui/stats/summary_report_window.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/stats/mean_value_report.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/stats/value_columns_model.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

QPushButton* button(const char* name, const QString& label) {
    auto* b = new QPushButton(label);
    // The object name is a Latin-1 literal such as "SAVE", kept apart from the visible label.
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* readOut(const char* name) {
    // Starts at "0", the same text `SumReport_table_update` writes when no column is selected.
    auto* f = new QLineEdit(QStringLiteral("0"));
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignRight);
    return f;
}

// A button that shows a colour and lets the user choose another.
QPushButton* colorButton(const char* name, const QColor& color) {
    // The colour lives in the dynamic property "color", which the dialogs' getters read back; the
    // style sheet only displays it, and the minimum width keeps an unlabelled button clickable.
    QPushButton* b = button(name, QString());
    b->setMinimumWidth(60);
    b->setProperty("color", color);
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
    return b;
}

void setButtonColor(QPushButton* b, const QColor& color) {
    // Keeps the property and the shown background in step after a choice in the colour dialog.
    b->setProperty("color", color);
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

// Opens the colour dialog of a colour button; `chosen` runs with the new colour.
template <typename F>
void chooseColor(QWidget* owner, QPushButton* b, F chosen) {
    // The dialog starts at the button's current colour; with `open()` and delete-on-close this
    // returns at once, and the button changes only on `colorSelected`, so cancelling leaves it as
    // it was.
    auto* dialog = new QColorDialog(b->property("color").value<QColor>(), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QColorDialog::colorSelected, owner, [b, chosen](const QColor& c) {
        setButtonColor(b, c);
        chosen(c);
    });
    dialog->open();
}

// Only the low 24 bits are kept, so stored colours are 0xRRGGBB: opaque red, 0xFFFF0000 as a QRgb,
// is stored as 0xFF0000, and reading it back gives an opaque colour again.
QColor rgb(std::uint32_t v) { return QColor::fromRgb(static_cast<QRgb>(v & 0xFFFFFFu)); }
std::uint32_t rgbOf(const QColor& c) { return static_cast<std::uint32_t>(c.rgb() & 0xFFFFFFu); }

}  // namespace

// ---------------------------------------------------------------- bar dialog

BarEditDialog::BarEditDialog(const QString& legend, const QColor& line, const QColor& fill,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SUM_EDIT_PLOT"));
    setWindowTitle(QStringLiteral("Edit plot"));
    legend_ = new QLineEdit(legend);
    legend_->setObjectName(QStringLiteral("LEGEND"));
    legend_->setMinimumWidth(240);
    line_ = colorButton("LINE_COLOR", line);
    fill_ = colorButton("FILL_COLOR", fill);
    auto* ok = button("OK", QStringLiteral("OK"));
    auto* cancel = button("CANCEL", QStringLiteral("Cancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Legend:"), legend_);
    form->addRow(QStringLiteral("Line colour:"), line_);
    form->addRow(QStringLiteral("Fill colour:"), fill_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The callbacks do nothing: the chosen colours stay in the buttons' properties and the window
    // reads them after accept.
    connect(line_, &QPushButton::clicked, this,
            [this] { chooseColor(this, line_, [](const QColor&) {}); });
    connect(fill_, &QPushButton::clicked, this,
            [this] { chooseColor(this, fill_, [](const QColor&) {}); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString BarEditDialog::legend() const { return legend_->text(); }
QColor BarEditDialog::lineColor() const { return line_->property("color").value<QColor>(); }
QColor BarEditDialog::fillColor() const { return fill_->property("color").value<QColor>(); }

// ---------------------------------------------------------------- SUM_SET_GR

SummaryGraphSettings::SummaryGraphSettings(double yMin, double yMax, const QColor& color,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SUM_SET_GR"));
    setWindowTitle(QStringLiteral("Graph settings"));
    // Ten significant digits in 'g' format, so 0.1 shows as "0.1" and large or tiny limits switch
    // to exponent form.
    yMin_ = new QLineEdit(QString::number(yMin, 'g', 10));
    yMin_->setObjectName(QStringLiteral("Y_MIN"));
    yMax_ = new QLineEdit(QString::number(yMax, 'g', 10));
    yMax_->setObjectName(QStringLiteral("Y_MAX"));
    color_ = colorButton("BGCOLOR", color);
    // OK is not wired to accept here; the window connects `okButton()` to its own check, which
    // accepts only valid input.
    ok_ = button("OK", QStringLiteral("OK"));
    auto* cancel = button("CANCEL", QStringLiteral("Cancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Y minimum:"), yMin_);
    form->addRow(QStringLiteral("Y maximum:"), yMax_);
    form->addRow(QStringLiteral("Plot area colour:"), color_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(color_, &QPushButton::clicked, this, [this] {
        // The colour is emitted at once so the window can preview it on the graph before OK.
        chooseColor(this, color_, [this](const QColor& c) { emit colorChosen(c); });
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString SummaryGraphSettings::yMinText() const { return yMin_->text(); }
QString SummaryGraphSettings::yMaxText() const { return yMax_->text(); }
QColor SummaryGraphSettings::color() const { return color_->property("color").value<QColor>(); }

// ---------------------------------------------------------------- window

SummaryReportWindow::SummaryReportWindow(Prompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("SUM_REPORT"));
    setWindowTitle(QStringLiteral("Summary report"));

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setLegendBeside(true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setPlotAreaColor(Qt::white);
    // Cursors are numbered 1 to `kCursors`; all are hidden on this graph.
    for (int c = 1; c <= PlotView::kCursors; ++c) graph_->setCursorVisible(c, false);
    graph_->setMinimumSize(600, 380);

    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("TABLE"));
    model_ = new ValueColumnsModel(this);
    table_->setModel(model_);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one font height plus 4 pixels high.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(180);

    addData_ = button("ADD_DATA", QStringLiteral("Add data"));
    deleteData_ = button("DELETE_DATA", QStringLiteral("Delete data"));
    defaultView_ = button("DEFAULT_VIEW", QStringLiteral("Default view"));
    graphSet_ = button("GRAPH_SET", QStringLiteral("Graph settings"));
    save_ = button("SAVE", QStringLiteral("Save"));
    print_ = button("PRINT", QStringLiteral("Print"));
    exit_ = button("EXIT", QStringLiteral("Exit"));

    xmeanAll_ = readOut("XMEAN_ALL");
    xstddevAll_ = readOut("XSTDDEV_ALL");
    xminAll_ = readOut("XMIN_ALL");
    xmaxAll_ = readOut("XMAX_ALL");
    auto* all = new QGroupBox(QStringLiteral("All results"));
    auto* allForm = new QFormLayout(all);
    allForm->addRow(QStringLiteral("Xmean:"), xmeanAll_);
    allForm->addRow(QStringLiteral("Sx:"), xstddevAll_);
    allForm->addRow(QStringLiteral("Xmin:"), xminAll_);
    allForm->addRow(QStringLiteral("Xmax:"), xmaxAll_);

    plotNumber_ = readOut("PLOT_NUMBER");
    xMean_ = readOut("X_MEAN");
    sX_ = readOut("S_X");
    xMin_ = readOut("X_MIN");
    xMax_ = readOut("X_MAX");
    auto* one = new QGroupBox(QStringLiteral("Selected result"));
    auto* oneForm = new QFormLayout(one);
    oneForm->addRow(QStringLiteral("Plot:"), plotNumber_);
    oneForm->addRow(QStringLiteral("Xmean:"), xMean_);
    oneForm->addRow(QStringLiteral("Sx:"), sX_);
    oneForm->addRow(QStringLiteral("Xmin:"), xMin_);
    oneForm->addRow(QStringLiteral("Xmax:"), xMax_);

    auto* side = new QVBoxLayout;
    side->addWidget(addData_);
    side->addWidget(deleteData_);
    side->addWidget(defaultView_);
    side->addWidget(graphSet_);
    side->addWidget(all);
    side->addWidget(one);
    side->addStretch(1);
    side->addWidget(save_);
    side->addWidget(print_);
    side->addWidget(exit_);

    auto* main = new QVBoxLayout;
    main->addWidget(graph_, 3);
    main->addWidget(table_, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);
    resize(1100, 820);

    // The window's state starts from the graph as built.
    const AxisRange y = graph_->range(GraphAxis::Y1);
    // `yRange_` changes only in the default view and on settings OK, `plotColor_` only on settings
    // OK.
    yRange_ = {y.lo, y.hi};
    plotColor_ = graph_->plotAreaColor();

    connect(addData_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_add_data);
    connect(deleteData_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_delete_data);
    connect(defaultView_, &QPushButton::clicked, this,
            &SummaryReportWindow::SumReport_default_view);
    connect(graphSet_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_graph_settings);
    connect(save_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_save);
    connect(print_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_print);
    connect(exit_, &QPushButton::clicked, this, &SummaryReportWindow::SumReport_exit);
    // Selecting another table cell updates the selected-result readouts.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SummaryReportWindow::SumReport_table_update);
    connect(graph_, &PlotView::barDoubleClicked, this, &SummaryReportWindow::editBar);
}

// `model_` holds spans into the summary entries' values and, as a child object, is deleted only
// after the members are gone; clearing it first leaves no span over freed data.
SummaryReportWindow::~SummaryReportWindow() { model_->clear(); }

void SummaryReportWindow::SumReport_add_data() {
    // Loading is refused once the summary is full; an empty path means the user cancelled the file
    // dialog.
    if (summary_.full()) {
        prompts_.message(QStringLiteral("Error."), QStringLiteral("Too many open files"));
        return;
    }
    const QString path = prompts_.openFile({"Open Mean value report file", "*.txt", "*.txt"});
    if (path.isEmpty()) return;
    const SummaryReport::Added added = summary_.load(toPath(path));
    // A load that yields a message has added nothing, so the views are left as they were.
    if (added.message) {
        prompts_.message(*added.message);
        return;
    }
    refresh();
}

void SummaryReportWindow::SumReport_delete_data() {
    const QModelIndex active = table_->currentIndex();
    if (summary_.count() == 0 || !active.isValid()) return;
    // Table columns count from 0 and summary columns from 1; a failed removal redraws nothing.
    if (!summary_.removeColumn(active.column() + 1)) return;
    refresh();
}

void SummaryReportWindow::refresh() {
    // Keeps the selected column position, clamped to the new last column: with the fourth of four
    // columns selected and deleted, index 3 becomes min(3, 2) = 2. Row 0 is always selected.
    const int column = table_->currentIndex().isValid() ? table_->currentIndex().column() : 0;
    // The model must hold the new columns before `setCurrentIndex` can point into them.
    fillTable();
    if (summary_.count() > 0)
        table_->setCurrentIndex(model_->index(0, std::min(column, summary_.count() - 1)));
    const Statistics all = summary_.overall();
    xmeanAll_->setText(ValueColumnsModel::valueText(all.mean));
    xstddevAll_->setText(ValueColumnsModel::valueText(all.stdDev));
    xminAll_->setText(ValueColumnsModel::valueText(all.min));
    xmaxAll_->setText(ValueColumnsModel::valueText(all.max));
    drawGraph();
    SumReport_table_update();
}

void SummaryReportWindow::fillTable() {
    QStringList labels;
    std::vector<std::span<const double>> columns;
    for (int c = 1; c <= summary_.count(); ++c) {
        // Column numbers and storage slots can differ, so each column is mapped to its slot;
        // labels follow column numbers.
        const int slot = summary_.slotOfColumn(c);
        labels << QStringLiteral("Plot %1").arg(c);
        columns.emplace_back(summary_.entries()[static_cast<std::size_t>(slot)].values);
    }
    model_->setColumns(labels, std::move(columns));
}

void SummaryReportWindow::drawGraph() {
    graph_->clearCurves();
    texts_ = {};
    QString title;
    // Walks every slot; column 0 marks an unused slot.
    for (int i = 0; i < kSummarySlots; ++i) {
        SummaryEntry& e = summary_.entry(i);
        if (e.column == 0) continue;
        const double c = e.column;
        // A bar 0.7 wide centred on its column number, from 0 up to the mean: column 2 spans 1.65
        // to 2.35. The returned curve id is stored in the entry for `SumReport_graph_update`.
        e.plot = graph_->addBar(c - 0.35, 0.0, c + 0.35, e.xMean, GraphAxis::Y1, rgb(e.lineColor),
                                rgb(e.fillColor), fromCp1252(barLegend(e)));
        // The value label sits at the bar's top, and the call is told whether the mean is
        // negative.
        texts_[static_cast<std::size_t>(i)] = graph_->addText(
            c, e.xMean, GraphAxis::Y1, fromCp1252(barValueText(e.xMean)), e.xMean < 0.0);
        // The Y title comes from the first used slot, not from the lowest column number.
        if (title.isEmpty()) title = fromCp1252(e.xName);
    }
    graph_->setAxisTitle(GraphAxis::Y1, title);
    graph_->setLegendVisible(summary_.count() > 0);
    // Fits the view to the new bars; it does nothing when the summary is empty.
    SumReport_default_view();
    graph_->replot();
}

void SummaryReportWindow::SumReport_default_view() {
    // With nothing loaded the current view is kept.
    if (summary_.count() == 0) return;
    graph_->setAutoscale(GraphAxis::X, true);
    graph_->setAutoscale(GraphAxis::Y1, true);
    // Replots so `dataRange` reflects the bars before the fixed ranges are set.
    graph_->replot();
    const AxisRange x = graph_->dataRange(GraphAxis::X), y = graph_->dataRange(GraphAxis::Y1);
    // X always starts at 0 and ends at the next whole number: bars up to column 3 reach 3.35,
    // giving 0 to 4.
    graph_->setRange(GraphAxis::X, 0.0, std::ceil(std::max(x.lo, x.hi)));
    // Stored so the settings dialog opens with the range in use.
    yRange_ = summaryYRange(y.lo, y.hi);
    graph_->setRange(GraphAxis::Y1, yRange_.first, yRange_.second);
    graph_->replot();
}

void SummaryReportWindow::SumReport_table_update() {
    const QModelIndex active = table_->currentIndex();
    // -1 both when no cell is current and when the column has no slot.
    const int slot = active.isValid() ? summary_.slotOfColumn(active.column() + 1) : -1;
    if (slot < 0) {
        for (QLineEdit* f : {plotNumber_, xMean_, sX_, xMin_, xMax_})
            f->setText(QStringLiteral("0"));
        return;
    }
    const SummaryEntry& e = summary_.entries()[static_cast<std::size_t>(slot)];
    plotNumber_->setText(QString::number(e.column));
    xMean_->setText(ValueColumnsModel::valueText(e.xMean));
    sX_->setText(ValueColumnsModel::valueText(e.xStdDev));
    xMin_->setText(ValueColumnsModel::valueText(e.xMin));
    xMax_->setText(ValueColumnsModel::valueText(e.xMax));
}

void SummaryReportWindow::editBar(int plot) {
    // Double-clicks on non-bar items are ignored.
    if (!graph_->isBar(plot)) return;
    // Any earlier dialog is deleted first; deleting a null pointer does nothing.
    delete barDialog_.data();
    editedPlot_ = plot;
    barDialog_ = new BarEditDialog(graph_->curveLegend(plot), graph_->curveStyle(plot).color,
                                   graph_->barFill(plot), this);
    barDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(barDialog_, &QDialog::accepted, this, [this, dialog = barDialog_.data()] {
        // The edited curve is checked again before applying, as the graph may have been rebuilt
        // meanwhile.
        if (!graph_->isBar(editedPlot_)) return;
        graph_->setCurveLegend(editedPlot_, dialog->legend());
        graph_->setBarColors(editedPlot_, dialog->lineColor(), dialog->fillColor());
        SumReport_graph_update();
    });
    barDialog_->open();
}

// Copies each bar's colours and legend from the graph back into its entry, since `drawGraph`
// rebuilds bars from the entries only. The legend is passed through `legendFromEdited` and rebuilt
// with `barLegend`, so the graph shows the form `barLegend` produces, not the raw text typed.
void SummaryReportWindow::SumReport_graph_update() {
    for (int i = 0; i < kSummarySlots; ++i) {
        SummaryEntry& e = summary_.entry(i);
        if (e.column == 0 || !graph_->isBar(e.plot)) continue;
        e.lineColor = rgbOf(graph_->curveStyle(e.plot).color);
        e.fillColor = rgbOf(graph_->barFill(e.plot));
        e.legend = legendFromEdited(toCp1252(graph_->curveLegend(e.plot)));
        graph_->setCurveLegend(e.plot, fromCp1252(barLegend(e)));
    }
    graph_->replot();
}

void SummaryReportWindow::SumReport_graph_settings() {
    delete settings_.data();
    // Remembered so a colour previewed and then cancelled can be taken back.
    colorBeforeSettings_ = graph_->plotAreaColor();
    settings_ = new SummaryGraphSettings(yRange_.first, yRange_.second, plotColor_, this);
    settings_->setAttribute(Qt::WA_DeleteOnClose);
    connect(settings_, &SummaryGraphSettings::colorChosen, this,
            &SummaryReportWindow::SumReport_graph_settings_bgcolor);
    connect(settings_->okButton(), &QPushButton::clicked, this,
            &SummaryReportWindow::SumReport_graph_settings_ok);
    connect(settings_, &QDialog::rejected, this,
            &SummaryReportWindow::SumReport_graph_settings_cancel);
    settings_->open();
}

void SummaryReportWindow::SumReport_graph_settings_ok() {
    if (!settings_) return;
    bool minOk = false, maxOk = false;
    const double lo = settings_->yMinText().trimmed().toDouble(&minOk);
    const double hi = settings_->yMaxText().trimmed().toDouble(&maxOk);
    // Both texts must parse, be finite and give lo < hi: "5" and "2" are refused, and the dialog
    // stays open for correction.
    if (!minOk || !maxOk || !std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) {
        prompts_.message(QStringLiteral("Error."),
                         QStringLiteral("Y minimum and Y maximum must be numbers, the minimum "
                                        "below the maximum."));
        return;
    }
    yRange_ = {lo, hi};
    // The colour is taken from the dialog's button, the same one already previewed.
    plotColor_ = settings_->color();
    graph_->setPlotAreaColor(plotColor_);
    graph_->setRange(GraphAxis::Y1, lo, hi);
    graph_->replot();
    settings_->accept();
}

// Runs on any rejection, including closing the dialog; OK calls `accept()`, which does not reach
// here.
void SummaryReportWindow::SumReport_graph_settings_cancel() {
    // A colour tried in the dialog is taken back.
    graph_->setPlotAreaColor(colorBeforeSettings_);
    graph_->replot();
}

void SummaryReportWindow::SumReport_graph_settings_bgcolor(const QColor& color) {
    // A preview only: `plotColor_` changes just on OK.
    graph_->setPlotAreaColor(color);
    graph_->replot();
}

void SummaryReportWindow::SumReport_save() {
    const int choice = prompts_.choose(
        QStringLiteral("Select option."), QStringLiteral("Save report as"),
        {QStringLiteral("Text"), QStringLiteral("Picture"), QStringLiteral("Cancel")});
    // Index 0 is text, 1 is picture; Cancel or any other result does nothing.
    if (choice == 0) {
        const QString target = prompts_.saveFile(
            {"Save report as text", "*.txt", "*.txt"},
            fromPath(summary_.proposedPath("_sum_rep.txt", "summary_report.txt")));
        if (target.isEmpty()) return;
        // A failed write returns a message, which is shown; success is silent.
        if (auto failed = writeReportLines(toPath(target), summary_.reportLines()))
            prompts_.message(*failed);
    } else if (choice == 1) {
        const QString target = prompts_.savePictureFile(
            {"Save report as picture", "*.jpg", "*.jpg"},
            fromPath(summary_.proposedPath("_sum_rep.jpg", "summary_report.jpg")));
        if (target.isEmpty()) return;
        // Writes the whole window as a picture.
        writeWidgetPicture(*this, target, {100, false, {}});
    }
}

// Printing is handed to `prompts_` with the whole window.
void SummaryReportWindow::SumReport_print() { prompts_.print(*this, true); }

void SummaryReportWindow::SumReport_exit() { close(); }

}  // namespace quellon::gui
