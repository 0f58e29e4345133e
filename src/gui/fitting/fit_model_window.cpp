/*
 * Runs the model selection of the impedance fit. It reads the model list from the program
 * directory, shows the chosen model's picture, name and formula, and creates or deletes user
 * models. On Analyse it gathers the current data set's spectrum into a FitInput and opens a
 * FittingWindow on it. The nested Sink passes engine log lines into the same message box, so every
 * stage of a fit reports in one place. reloadModels is the only path that refreshes list_ and the
 * combo, and it ends in Fitting_change_model, so the shown fields follow the combo's current
 * entry.
 */
#include "gui/fitting/fit_model_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <filesystem>

#include "core/config/program_dir.h"
#include "core/data/workspace.h"
#include "core/fitting/fit_spectrum.h"
#include "gui/fitting/circuit_schematic.h"
#include "gui/fitting/fitting_window.h"
#include "gui/fitting/model_pictures.h"
#include "gui/fitting/new_model_dialog.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {
// The first kDefaultModels entries of the list are the default models: they can't be deleted, and
// their missing pictures are drawn.
constexpr int kDefaultModels = kDefaultModelCount;
const QString kNoSpectrum = QStringLiteral("This file doasn't have valid spectrum.");
const QString kStopped = QStringLiteral("Analysing file stopped.");
}  // namespace

// Log lines of the engine into the text box; the window is redrawn about
// every 50 ms so a long fit stays visible.
class FitModelWindow::Sink : public LogSink {
  public:
    explicit Sink(FitModelWindow& w) : w_(w) { paced_.start(); }
    void line(const std::string& text) override {
        w_.logLine(text);
        // processEvents runs at most once per 50 ms so repainting does not slow the fit, and user
        // input is left out so that clicks do not run slots in the middle of the fit.
        if (paced_.elapsed() >= 50) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            paced_.restart();
        }
    }

  private:
    FitModelWindow& w_;
    QElapsedTimer paced_;
};

FitModelWindow::FitModelWindow(std::string programDir, Workspace& workspace, Prompts& prompts,
                               QWidget* parent)
    : QDialog(parent),
      programDir_(std::move(programDir)),
      workspace_(workspace),
      prompts_(prompts),
      sink_(std::make_unique<Sink>(*this)) {
    setObjectName(QStringLiteral("FIT_MODEL"));
    setWindowTitle(QStringLiteral("Selecting model"));
    setModal(true);

    picture_ = new QComboBox(this);
    picture_->setObjectName(QStringLiteral("PICTURE"));
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("MODEL_IMAGE"));
    image_->setFixedSize(420, 220);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    image_->setStyleSheet(QStringLiteral("background: white;"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NAME"));
    name_->setReadOnly(true);
    formula_ = new QLineEdit(this);
    formula_->setObjectName(QStringLiteral("FORMULA"));
    formula_->setReadOnly(true);
    newModelButton_ = new QPushButton(QStringLiteral("New model"), this);
    newModelButton_->setObjectName(QStringLiteral("NEW_MODEL"));
    delete_ = new QPushButton(QStringLiteral("Delete model"), this);
    delete_->setObjectName(QStringLiteral("DELETE"));
    analyse_ = new QPushButton(QStringLiteral("Analyse"), this);
    analyse_->setObjectName(QStringLiteral("ANALYSE"));
    quit_ = new QPushButton(QStringLiteral("Quit"), this);
    quit_->setObjectName(QStringLiteral("QUIT"));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("ANALYSE_MESSAGE"));
    log_->setReadOnly(true);
    log_->setMinimumWidth(380);
    log_->setFont(QFont(QStringLiteral("Monospace"), 9));

    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("Model:"), this), 0, 0);
    left->addWidget(picture_, 0, 1);
    left->addWidget(image_, 1, 0, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("Name:"), this), 2, 0);
    left->addWidget(name_, 2, 1);
    left->addWidget(new QLabel(QStringLiteral("Formula:"), this), 3, 0);
    left->addWidget(formula_, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newModelButton_, delete_, analyse_, quit_}) buttons->addWidget(b);
    left->addLayout(buttons, 4, 0, 1, 2);
    left->setRowStretch(5, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Messages:"), this));
    right->addWidget(log_);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    resize(900, 420);

    connect(picture_, &QComboBox::activated, this, &FitModelWindow::Fitting_change_model);
    connect(newModelButton_, &QPushButton::clicked, this, &FitModelWindow::Fitting_new_model);
    connect(delete_, &QPushButton::clicked, this, &FitModelWindow::Fitting_delete_model);
    connect(analyse_, &QPushButton::clicked, this, &FitModelWindow::Fitting_analyse);
    connect(quit_, &QPushButton::clicked, this, &FitModelWindow::Impedance_fitting_quit);

    // Called last because it fills picture_ and the text fields, which must exist by then.
    reloadModels();
}

FitModelWindow::~FitModelWindow() = default;

FittingWindow* FitModelWindow::fittingWindow() const { return fitting_; }
NewModelDialog* FitModelWindow::newModelDialog() const { return newModel_; }

int FitModelWindow::selectedModel() const {
    // The combo's item data, not its row, is the index into list_.models; an empty combo gives -1.
    return picture_->currentIndex() < 0 ? -1 : picture_->currentData().toInt();
}

void FitModelWindow::logLine(const QString& text) {
    log_->appendPlainText(text);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void FitModelWindow::logLine(const std::string& cp1252) { logLine(fromCp1252(cp1252)); }

LogSink& FitModelWindow::logSink() { return *sink_; }

void FitModelWindow::clearLog() { log_->clear(); }

void FitModelWindow::provideDefaultPictures() {
    provideModelPictures(programDir_, list_, kDefaultModels);
}

void FitModelWindow::reloadModels(int select) {
    // Warnings from the read are shown one by one, and default pictures are provided before the
    // combo is filled and the current model displayed.
    list_ = readModels(programDir_);
    for (const Message& w : list_.warnings) prompts_.message(w);
    provideDefaultPictures();
    picture_->clear();
    for (std::size_t i = 0; i < list_.models.size(); ++i)
        picture_->addItem(fromCp1252(list_.models[i].storedPicture), static_cast<int>(i));
    if (!list_.models.empty())
        picture_->setCurrentIndex(std::clamp(select, 0, picture_->count() - 1));
    Fitting_change_model();
}

void FitModelWindow::Fitting_change_model() {
    const int i = selectedModel();
    if (i < 0 || i >= static_cast<int>(list_.models.size())) {
        picture_->clear();
        name_->clear();
        formula_->clear();
        image_->clear();
        delete_->setEnabled(false);
    } else {
        const FitModel& m = list_.models[static_cast<std::size_t>(i)];
        name_->setText(fromCp1252(m.name));
        formula_->setText(fromCp1252(m.formula));
        // An empty picture path gives a null pixmap, shown as "(no picture)". Otherwise the
        // picture is scaled to 8 pixels less than the label, keeping its aspect.
        const QPixmap pixmap(m.picture.empty() ? QString() : fromPath(m.picture));
        if (pixmap.isNull())
            image_->setText(QStringLiteral("(no picture)"));
        else
            image_->setPixmap(pixmap.scaled(image_->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation));
        // Matches the range check in Fitting_delete_model, so only models past the defaults offer
        // Delete.
        delete_->setEnabled(i >= kDefaultModels);
    }
    clearLog();
}

void FitModelWindow::Fitting_new_model() {
    // A dialog still open is destroyed first. Once closed it has deleted itself and the QPointer
    // is null, so this delete does nothing.
    delete newModel_;
    newModel_ = new NewModelDialog(*this);
    newModel_->setAttribute(Qt::WA_DeleteOnClose);
    newModel_->open();
}

void FitModelWindow::Fitting_delete_model() {
    const int i = selectedModel();
    if (i < kDefaultModels || i >= static_cast<int>(list_.models.size())) return;
    if (!prompts_.confirm(QStringLiteral("Warning"),
                          QStringLiteral("Do you really want to delete this model?")))
        return;
    // deleteModel edits the config in the program directory, and its message, if any, is shown.
    // The list is then read again with the first entry selected.
    const ConfigEdit edit = deleteModel(programDir_, i);
    if (edit.message) prompts_.message(*edit.message);
    reloadModels();
}

void FitModelWindow::Impedance_fitting_quit() {
    // The QPointer is null once the fit window has closed itself, so only an open one is closed
    // here.
    if (fitting_) fitting_->close();
    close();
}

void FitModelWindow::Fitting_analyse() {
    clearLog();
    const int index = selectedModel();
    if (index < 0 || index >= static_cast<int>(list_.models.size())) return;
    const FitModel& chosen = list_.models[static_cast<std::size_t>(index)];
    logLine("Model: " + chosen.name);
    logLine(QStringLiteral("Start analysing file ..."));
    const DataSet* dataSet = workspace_.currentDataSet();
    if (dataSet) logLine(fromPath(dataSet->path));
    // No current data set, or a family without spectrum columns, stops the fit with the two log
    // lines below.
    const auto columns = dataSet ? spectrumColumns(dataSet->family) : std::nullopt;
    if (!columns) {
        logLine(kNoSpectrum);
        logLine(kStopped);
        return;
    }
    FitInput input;
    input.path = dataSet->path;
    input.family = dataSet->family;
    input.cycles = spectrumCycles(*dataSet);
    if (input.cycles.empty()) {
        logLine(kNoSpectrum);
        logLine(kStopped);
        return;
    }
    // Each cycle's spectrum is built once; a cycle listed twice is not built again.
    for (int c : input.cycles)
        if (!input.spectra.count(c)) input.spectra.emplace(c, cycleSpectrum(*dataSet, c));
    input.reLabel = dataSet->table.label(columns->re);
    input.imLabel = dataSet->table.label(columns->im);
    input.frequencyLabel = dataSet->table.label(columns->frequency);
    {
        // A throwaway CircuitModel only checks the formula; a returned message stops the analysis
        // before any window opens.
        CircuitModel probe;
        if (auto m = probe.load(chosen.formula, chosen.elements)) {
            prompts_.message(*m);
            logLine(kStopped);
            return;
        }
    }
    input.model = chosen;
    input.startRule = startRuleFor(index, chosen.formula);

    // An earlier fit window is replaced; the new one deletes itself on close, leaving fitting_
    // null.
    delete fitting_;
    fitting_ = new FittingWindow(*this, std::move(input));
    fitting_->setAttribute(Qt::WA_DeleteOnClose);
    fitting_->open();
    fitting_->Fitting_default_view();
}

}  // namespace quellon::gui
