/*
 * Builds the fit report dialog with fixed geometry. The model picture sits top left with the file,
 * formula, mode and cycle fields to its right, and a read-only copy of the fitting graph lies
 * below. Beside the graph is one row of name, value and error per parameter, followed by optional
 * quality and notes text. The dialog's height follows whichever reaches lower, the graph or that
 * column, and the Save, Print and Quit row sits beneath. Save and Print both hide that row while
 * the dialog is captured, so the output holds only the report.
 */
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "core/reports/report_files.h"
#include "gui/fitting/fitting_window.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

constexpr int kGraphTop = 220;
constexpr int kGraphLeft = 10;
constexpr QSize kGraphSize(560, 420);

// Places a one-line label, 20 pixels high and optionally bold, at a fixed position, under an
// object name by which it can be found.
QLabel* field(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 20);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

FitReport::FitReport(const Content& content, const PlotView& graph, Prompts& prompts,
                     QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("FIT_RAPORT"));
    setWindowTitle(content.title);
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#FIT_RAPORT { background: white; }"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("PICTURE"));
    picture->setGeometry(10, 10, 380, 200);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::Box);
    const QPixmap pixmap(content.picture);
    // A picture that can't be loaded leaves the frame empty; otherwise it is scaled to 6 pixels
    // less than the frame, keeping its aspect.
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaled(picture->size() - QSize(6, 6), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));

    const int x = 410;
    field(this, "HEADING", QStringLiteral("Impedance fitting report"), x, 10, 420, true);
    field(this, "FILE_LABEL", QStringLiteral("File:"), x, 40, 90);
    field(this, "FILE", content.file, x + 90, 40, 360);
    field(this, "FORMULA_LABEL", QStringLiteral("Formula:"), x, 65, 90);
    field(this, "FORMULA", content.formula, x + 90, 65, 360);
    field(this, "FIT_MODE_LABEL", QStringLiteral("Fitting mode:"), x, 90, 90);
    field(this, "FIT_MODE", content.mode, x + 90, 90, 360);
    field(this, "CYCLE_LABEL", QStringLiteral("Cycle:"), x, 115, 90);
    field(this, "CYCLE", content.cycle, x + 90, 115, 360);

    // The graph copy with its curves, axes and ranges; it only shows.
    auto* copy = new PlotView(this);
    copy->setObjectName(graph.objectName());
    copy->setGeometry(kGraphLeft, kGraphTop, kGraphSize.width(), kGraphSize.height());
    for (GraphAxis axis : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        copy->setAxisVisible(axis, graph.axisVisible(axis));
        copy->setAxisTitle(axis, graph.axisTitle(axis));
        copy->setLogarithmic(axis, graph.isLogarithmic(axis));
        copy->setGrid(axis, graph.grid(axis));
        copy->setMinorGrid(axis, graph.minorGrid(axis));
    }
    copy->setPlotAreaColor(graph.plotAreaColor());
    copy->setEqualScales(graph.equalScales());
    for (int id : graph.curves())
        copy->addCurve(std::span<const double>(graph.curveX(id)), graph.curveY(id),
                       graph.curveAxis(id), graph.curveStyle(id), graph.curveLegend(id));
    for (GraphAxis axis : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        const AxisRange r = graph.range(axis);
        // Only a range with hi above lo is passed on; an empty or inverted one leaves the copy's
        // range as it is.
        if (r.hi > r.lo) copy->setRange(axis, r.lo, r.hi);
    }
    copy->replot();
    // The copy ignores the mouse; events pass through it to the dialog.
    copy->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The parameter rows beside the graph.
    const int px = kGraphLeft + kGraphSize.width() + 15;
    field(this, "PARAMS_LABEL", QStringLiteral("Parameters:"), px, kGraphTop, 300, true);
    for (std::size_t k = 0; k < content.rows.size(); ++k) {
        // Row k sits at 244 + 20k under the heading and is numbered k + 1, so NAME_1, PARAM_1 and
        // UNIT_1 hold the first parameter.
        const int y = kGraphTop + 24 + static_cast<int>(k) * 20;
        const QString n = QString::number(k + 1);
        auto* name = new QLabel(content.rows[k].name, this);
        name->setObjectName(QStringLiteral("NAME_") + n);
        name->setGeometry(px, y, 60, 20);
        auto* value = new QLineEdit(content.rows[k].value, this);
        value->setObjectName(QStringLiteral("PARAM_") + n);
        value->setReadOnly(true);
        value->setGeometry(px + 60, y, 100, 19);
        auto* unit = new QLabel(content.rows[k].error, this);
        unit->setObjectName(QStringLiteral("UNIT_") + n);
        unit->setGeometry(px + 165, y, 230, 20);
    }
    // rowsBottom tracks the lowest used pixel of the right column. Five rows end at 344, quality
    // adds 44 to reach 388, and three note lines add 15*3+10 = 55 to reach 443.
    int rowsBottom = kGraphTop + 24 + static_cast<int>(content.rows.size()) * 20;
    // What the result means: chi-square, correlations, warnings.
    if (!content.quality.isEmpty()) {
        auto* quality = field(this, "QUALITY", content.quality, px, rowsBottom + 6, 390);
        quality->setWordWrap(true);
        quality->setFixedHeight(36);
        rowsBottom += 44;
    }
    if (!content.notes.isEmpty()) {
        auto* notes = new QLabel(content.notes.join('\n'), this);
        notes->setObjectName(QStringLiteral("NOTES"));
        QFont mono(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        mono.setPointSize(8);
        notes->setFont(mono);
        notes->setWordWrap(true);
        const int height = 15 * static_cast<int>(content.notes.size()) + 10;
        notes->setGeometry(px, rowsBottom, 390, height);
        rowsBottom += height;
    }
    // The column is compared with the graph's bottom at 640. In the example above 443 is less, so
    // the buttons go at 650 and the dialog is 690 high.
    const int bottom = std::max(kGraphTop + kGraphSize.height(), rowsBottom) + 10;

    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    for (auto [name, text] : {std::pair{"SAVE", "Save"}, {"PRINT", "Print"}, {"QUIT", "Quit"}}) {
        auto* b = new QPushButton(QString::fromLatin1(text), buttons_);
        b->setObjectName(QString::fromLatin1(name));
        // No button takes the default role, so Enter does not press Save, Print or Quit.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    const int width = px + 400;
    buttons_->setGeometry(width - 280, bottom, 270, 30);
    setFixedSize(width, bottom + 40);
    connect(buttons_->findChild<QPushButton*>("SAVE"), &QPushButton::clicked, this,
            &FitReport::Fitting_raport_save);
    connect(buttons_->findChild<QPushButton*>("PRINT"), &QPushButton::clicked, this,
            &FitReport::Fitting_raport_print);
    connect(buttons_->findChild<QPushButton*>("QUIT"), &QPushButton::clicked, this,
            &FitReport::Fitting_raport_quit);
}

void FitReport::Fitting_raport_save() {
    // The proposed file name comes from the window title, which is the report's title, with the
    // suffix "_fit". An empty path means the choice was cancelled.
    const PictureDefault proposed = pictureDefault(toPath(windowTitle()), "_fit");
    const QString path = prompts_.savePictureFile({"Select file to write report", "*.jpg", "*.jpg"},
                                                  fromPath(proposed.directory + proposed.name));
    if (path.isEmpty()) return;
    // The report without its buttons.
    buttons_->hide();
    const bool written = writeWidgetPicture(*this, path, {100, false, {}});
    // The buttons come back whether or not the write succeeded; only a failure is reported.
    buttons_->show();
    if (!written)
        prompts_.message(QStringLiteral("Error!"),
                         QStringLiteral("The picture cannot be written to ") + path);
}

void FitReport::Fitting_raport_print() {
    // The same hiding as in Save, so the printout holds only the report.
    buttons_->hide();
    prompts_.print(*this, true);
    buttons_->show();
}

void FitReport::Fitting_raport_quit() { close(); }

}  // namespace quellon::gui
