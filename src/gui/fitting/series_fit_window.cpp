/*
 * A top-level window that fits one chosen circuit model to every spectrum of a data set's series
 * and shows the results. open builds it only when the data set yields series spectra and the model
 * list is not empty. Series_fit loads the chosen model into model_, runs fitSeries over spectra_
 * into rows_, then refills the table and the parameter choice and redraws the graph.
 * Series_select_parameter plots one parameter from rows_, with converged and non-converged series
 * as separate curves. Series_save_table writes rows_ through an atomic file writer.
 */
#include "gui/fitting/series_fit_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/common/atomic_file.h"
#include "core/common/number.h"
#include "core/fitting/fit_engine.h"
#include "core/formats/save.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

// Shown by open when seriesSpectra returns no spectrum for the data set.
const Message kNoSpectrum{"Warning", "This file doasn't have valid spectrum."};
constexpr FileDialogText kTableDialog{"Save table.", "(Text file) *.txt", "*.txt"};

QPushButton* button(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Uses five significant digits with %g, so 0.000123456 shows as 0.00012346 and 1234567 as
// 1.2346e+06.
QString number(double v) { return QString::fromLatin1(formatC("%.5g", v).c_str()); }

}  // namespace

SeriesFitWindow* SeriesFitWindow::open(const DataSet& data, ModelList models, int modelIndex,
                                       Prompts& prompts, QWidget* parent) {
    // Both refusals tell the user why through prompts and return null, so no window is created.
    std::vector<SeriesSpectrum> spectra = seriesSpectra(data);
    if (spectra.empty()) {
        prompts.message(kNoSpectrum);
        return nullptr;
    }
    if (models.models.empty()) {
        prompts.message(QStringLiteral("Warning"), QStringLiteral("The model list is empty."));
        return nullptr;
    }
    // Spectra and models are moved into the window, which keeps them for every later refit.
    auto* w = new SeriesFitWindow(data.path, std::move(spectra), std::move(models), modelIndex,
                                  prompts, parent);
    w->show();
    return w;
}

SeriesFitWindow::SeriesFitWindow(std::string path, std::vector<SeriesSpectrum> spectra,
                                 ModelList models, int modelIndex, Prompts& prompts,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      path_(std::move(path)),
      spectra_(std::move(spectra)),
      models_(std::move(models)),
      prompts_(prompts) {
    setObjectName(QStringLiteral("SERIES_FIT"));
    // With Qt::Window the widget is a separate top-level window; WA_DeleteOnClose frees it when
    // closed, so a pointer returned by open is dangling after Quit.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fit all series - ") + fromPath(path_));

    modelChoice_ = new QComboBox;
    modelChoice_->setObjectName(QStringLiteral("SERIES_MODEL"));
    for (const FitModel& m : models_.models) modelChoice_->addItem(fromCp1252(m.name));
    // An out-of-range modelIndex leaves the combo box on its first model, which QComboBox selects
    // when the first item is added.
    if (modelIndex >= 0 && modelIndex < modelChoice_->count())
        modelChoice_->setCurrentIndex(modelIndex);
    maxIterations_ = new QSpinBox;
    maxIterations_->setObjectName(QStringLiteral("SERIES_MAX_ITERATIONS"));
    maxIterations_->setRange(1, 1000000);
    maxIterations_->setValue(1000);
    auto* fit = button("SERIES_FIT_ALL", QStringLiteral("Fit all series"));
    summary_ = new QLabel(QStringLiteral("%1 series").arg(spectra_.size()));
    summary_->setObjectName(QStringLiteral("SERIES_SUMMARY"));

    parameter_ = new QComboBox;
    parameter_->setObjectName(QStringLiteral("SERIES_PARAMETER"));
    xAxis_ = new QComboBox;
    xAxis_->setObjectName(QStringLiteral("SERIES_X_AXIS"));
    xAxis_->addItem(QStringLiteral("Series"));
    // The elapsed-time choice is offered only when every spectrum has a time. fillTable tests for
    // it through the item count and Series_select_parameter through index 1.
    if (std::all_of(spectra_.begin(), spectra_.end(),
                    [](const SeriesSpectrum& s) { return s.hasTime; }))
        xAxis_->addItem(QStringLiteral("Elapsed time [h]"));

    table_ = new QTableWidget;
    table_->setObjectName(QStringLiteral("SERIES_TABLE"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("SERIES_GRAPH"));
    graph_->setMinimumSize(360, 260);
    graph_->setPlotAreaColor(Qt::white);
    graph_->setAxisVisible(GraphAxis::Y2, false);
    graph_->setGrid(GraphAxis::X, true);
    graph_->setGrid(GraphAxis::Y1, true);
    graph_->setLegendVisible(true);

    auto* save = button("SERIES_SAVE_TABLE", QStringLiteral("Save table"));
    auto* picture = button("SERIES_SAVE_PICTURE", QStringLiteral("Save picture"));
    auto* quit = button("SERIES_QUIT", QStringLiteral("Quit"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Model:")));
    top->addWidget(modelChoice_, 1);
    top->addWidget(new QLabel(QStringLiteral("Iterations:")));
    top->addWidget(maxIterations_);
    top->addWidget(fit);
    top->addWidget(summary_);
    auto* graphBar = new QHBoxLayout;
    graphBar->addWidget(new QLabel(QStringLiteral("Parameter:")));
    graphBar->addWidget(parameter_, 1);
    graphBar->addWidget(new QLabel(QStringLiteral("Against:")));
    graphBar->addWidget(xAxis_);
    auto* graphBox = new QWidget;
    auto* graphLayout = new QVBoxLayout(graphBox);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->addLayout(graphBar);
    graphLayout->addWidget(graph_, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(table_);
    split->addWidget(graphBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {save, picture, quit}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(900, 720);

    // Both the parameter and the axis combo boxes redraw the graph through the same slot.
    connect(fit, &QPushButton::clicked, this, &SeriesFitWindow::Series_fit);
    connect(parameter_, &QComboBox::currentIndexChanged, this,
            &SeriesFitWindow::Series_select_parameter);
    connect(xAxis_, &QComboBox::currentIndexChanged, this,
            &SeriesFitWindow::Series_select_parameter);
    connect(save, &QPushButton::clicked, this, &SeriesFitWindow::Series_save_table);
    connect(picture, &QPushButton::clicked, this, &SeriesFitWindow::Series_save_picture);
    connect(quit, &QPushButton::clicked, this, &SeriesFitWindow::Series_quit);
}

void SeriesFitWindow::Series_fit() {
    const int position = modelChoice_->currentIndex();
    if (position < 0) return;
    // The combo box lists models_.models in order, so the combo index is also the index into that
    // vector.
    const FitModel& stored = models_.models[static_cast<std::size_t>(position)];
    // A message from load means the model could not be built; the fit stops and the earlier rows_,
    // table and graph stay as they were.
    if (auto m = model_.load(stored.formula, stored.elements)) {
        prompts_.message(*m);
        return;
    }
    // The starting values are checked for non-positive entries only when startRuleFor returns a
    // negative rule; any such entry stops the fit with a message.
    const int rule = startRuleFor(position, stored.formula);
    if (rule < 0) {
        if (auto m = nonPositiveStartingValue(model_.parameters())) {
            prompts_.message(*m);
            return;
        }
    }
    rows_ = fitSeries(model_, rule, spectra_, maxIterations_->value());
    const auto failed = std::count_if(rows_.begin(), rows_.end(),
                                      [](const SeriesFitRow& r) { return !r.converged(); });
    // For example, 12 rows of which 3 did not converge show "12 series, 3 not converged".
    summary_->setText(QStringLiteral("%1 series, %2 not converged").arg(rows_.size()).arg(failed));
    fillTable();
    // The blocker stops clear, addItem and setCurrentIndex from each firing
    // Series_select_parameter; the graph is redrawn once, explicitly, at the end.
    const QSignalBlocker block(parameter_);
    // Keeps the parameter that was plotted before. If index 2 was shown and the new model has two
    // parameters, min(2, 1) picks the last one; with no earlier choice (-1) it picks 0, and with
    // no parameters it leaves -1.
    const int keep = std::max(parameter_->currentIndex(), 0);
    parameter_->clear();
    for (const ModelParameter& p : model_.parameters()) parameter_->addItem(fromCp1252(p.name));
    parameter_->setCurrentIndex(std::min(keep, parameter_->count() - 1));
    Series_select_parameter();
}

// Columns are Cycle, then Time [s] when the time axis exists, then a value and an ± error column
// per parameter, then Status; two parameters with time give 7 columns.
void SeriesFitWindow::fillTable() {
    const std::vector<ModelParameter> params = model_.parameters();
    QStringList head{QStringLiteral("Cycle")};
    const bool time = xAxis_->count() > 1;
    if (time) head << QStringLiteral("Time [s]");
    for (const ModelParameter& p : params) {
        QString unit = fromCp1252(p.unit).trimmed();
        const QString name = fromCp1252(p.name) + (unit.isEmpty() ? QString() : " [" + unit + "]");
        head << name << QString::fromUtf8("\u00b1 ") + fromCp1252(p.name);
    }
    head << QStringLiteral("Status");
    table_->clear();
    table_->setColumnCount(static_cast<int>(head.size()));
    table_->setHorizontalHeaderLabels(head);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const SeriesFitRow& row = rows_[static_cast<std::size_t>(r)];
        int c = 0;
        // put fills the next column of row r and tints every cell of a non-converged row light
        // red, so the column order is the call order below.
        auto put = [&](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (!row.converged()) item->setBackground(QColor(255, 210, 210));
            table_->setItem(r, c++, item);
        };
        put(QString::number(row.cycle));
        // The time column shows elapsed in seconds as stored; only the graph converts it to hours.
        if (time) put(number(row.elapsed));
        for (std::size_t k = 0; k < row.values.size(); ++k) {
            put(number(row.values[k]));
            // A value without a matching error shows 0 in its error column, so the row still fills
            // the value and error column pairs.
            put(number(k < row.errors.size() ? row.errors[k] : 0.0));
        }
        put(row.converged() ? QStringLiteral("converged") : QStringLiteral("not converged"));
    }
    table_->resizeColumnsToContents();
}

void SeriesFitWindow::Series_select_parameter() {
    graph_->clearCurves();
    // The curve ids are reset to 0 so that valuesCurve and failedCurve report 0 whenever no curve
    // has been added.
    valuesCurve_ = failedCurve_ = 0;
    const int k = parameter_->currentIndex();
    if (rows_.empty() || k < 0) {
        graph_->replot();
        return;
    }
    // Index 1 is the elapsed-time item, which exists only when every spectrum has a time.
    const bool byTime = xAxis_->currentIndex() == 1;
    std::vector<double> x, y, xf, yf;
    for (const SeriesFitRow& row : rows_) {
        // Rows with too few values for parameter k, and non-finite values, are left out of both
        // curves.
        if (static_cast<std::size_t>(k) >= row.values.size()) continue;
        // For example, an elapsed time of 5400 s plots at 1.5 h.
        const double xv = byTime ? row.elapsed / 3600.0 : row.cycle;
        const double yv = row.values[static_cast<std::size_t>(k)];
        if (!std::isfinite(yv)) continue;
        (row.converged() ? x : xf).push_back(xv);
        (row.converged() ? y : yf).push_back(yv);
    }
    const std::vector<ModelParameter> params = model_.parameters();
    const QString unit = fromCp1252(params[static_cast<std::size_t>(k)].unit).trimmed();
    graph_->setAxisTitle(GraphAxis::X,
                         byTime ? QStringLiteral("Elapsed time [h]") : QStringLiteral("Series"));
    graph_->setAxisTitle(GraphAxis::Y1, parameter_->currentText() +
                                            (unit.isEmpty() ? QString() : " [" + unit + "]"));
    CurveStyle good;
    good.color = Qt::blue;
    good.marker = Marker::Disc;
    // The blue converged curve is added even when it has no points, so valuesCurve_ is set after
    // every plotted fit; the red cross curve is added only when some series failed.
    valuesCurve_ = graph_->addCurve(x, y, GraphAxis::Y1, good, parameter_->currentText());
    if (!xf.empty()) {
        CurveStyle bad;
        bad.color = Qt::red;
        bad.line = false;
        bad.marker = Marker::Cross;
        bad.markerWidth = 2;
        bad.markerSize = 8;
        failedCurve_ =
            graph_->addCurve(xf, yf, GraphAxis::Y1, bad, QStringLiteral("not converged"));
    }
    graph_->replot();
}

void SeriesFitWindow::Series_save_table() {
    // Nothing is written before a fit has filled rows_, and an empty path from saveFile ends
    // without writing.
    if (rows_.empty()) return;
    const QString path = prompts_.saveFile(kTableDialog);
    if (path.isEmpty()) return;
    const std::string target = toPath(path);
    // Refuses to write over the data file the window was opened on.
    if (isSameFile(target, path_)) {
        prompts_.message(QStringLiteral("Error!"),
                         QStringLiteral("The output file is the input file; choose another name."));
        return;
    }
    // The table text goes into the writer's buffer and reaches the target only on commit. A failed
    // open or commit shows the read-only text, or a message naming the path.
    AtomicFileWriter w(target);
    w.buffer() = seriesFitTable(model_, rows_);
    if (!w.isOpen() || !w.commit())
        prompts_.message(QStringLiteral("Error!"),
                         w.error() == WriteError::ReadOnly
                             ? QString::fromLatin1(kReadOnlyText)
                             : QStringLiteral("Cannot write ") + path + QStringLiteral("."));
}

// Saves the window as a picture, named from the data path with the "_series" suffix.
void SeriesFitWindow::Series_save_picture() { savePanelPicture(*this, prompts_, path_, "_series"); }

void SeriesFitWindow::Series_quit() { close(); }

}  // namespace quellon::gui
