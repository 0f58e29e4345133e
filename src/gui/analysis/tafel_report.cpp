/*
 * Shows a modal dialog that deletes itself on close and reports one Tafel result. It holds a copy
 * of the caller's graph, made by copyGraph, plus the first and last point of the fitting range,
 * the model's formula and parameters, and a CorrosionRateBox fed with Jkor (or Ja). The
 * constructor builds everything from the result it is given. setUncertainty, called after
 * construction, adds the fit's standard errors and warnings and passes Jkor's error on to the rate
 * box. The two Raport_ slots only forward to the rate box.
 */
#include "gui/analysis/tafel_report.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "gui/analysis/corrosion_rate_box.h"
#include "gui/services/menu_keys.h"
#include "gui/services/panel_picture.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

QString number(double value) { return QString::number(value, 'g', 5); }

// Builds a right-aligned field, read-only unless told otherwise, whose object name (such as
// JA_VAL) identifies it.
QLineEdit* field(const char* name, double value, bool readOnly = true) {
    auto* f = new QLineEdit(number(value));
    f->setObjectName(QString::fromLatin1(name));
    f->setReadOnly(readOnly);
    f->setAlignment(Qt::AlignRight);
    f->setMinimumWidth(95);
    return f;
}

// A null name leaves the label without an object name, as the plain captions and unit labels are.
QLabel* label(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// Curves are added again from the source's own data, so curve ids in `to` need not match those in
// `from`.
void copyGraph(const PlotView& from, PlotView& to) {
    to.clearCurves();
    for (int id : from.curves())
        to.addCurve(std::span<const double>(from.curveX(id)),
                    std::span<const double>(from.curveY(id)), from.curveAxis(id),
                    from.curveStyle(id), from.curveLegend(id));
    to.setLegendVisible(from.legendVisible());
    for (GraphAxis axis : {GraphAxis::X, GraphAxis::Y1, GraphAxis::Y2}) {
        to.setAxisVisible(axis, from.axisVisible(axis));
        to.setAxisTitle(axis, from.axisTitle(axis));
        to.setLogarithmic(axis, from.isLogarithmic(axis));
        to.setGrid(axis, from.grid(axis));
        to.setMinorGrid(axis, from.minorGrid(axis));
        // An autoscaled source axis stays autoscaled in the copy; any other axis takes the
        // source's fixed range, so the copy frames the data as it was framed.
        if (from.isAutoscale(axis)) {
            to.setAutoscale(axis, true);
        } else {
            const AxisRange r = from.range(axis);
            to.setRange(axis, r.lo, r.hi);
        }
    }
    to.setPlotAreaColor(from.plotAreaColor());
    // Cursors stand where they stood; in the copy they no longer move with the data.
    for (int c = 1; c <= PlotView::kCursors; ++c) {
        to.setCursorVisible(c, from.cursorVisible(c));
        if (!from.cursorVisible(c)) continue;
        to.setCursorColor(c, from.cursorColor(c));
        to.setCursorMode(c, PlotView::CursorMode::Free);
        // The position is read in Y1 coordinates and the copied cursor is set on Y1, so both sides
        // use the same numbers for the same place.
        to.setCursorAxis(c, GraphAxis::Y1);
        const QPointF p = from.cursorPosition(c, GraphAxis::Y1);
        to.setCursorPosition(c, p.x(), p.y());
    }
    to.replot();
}

// The result is kept in result_ because setUncertainty needs its analysis type and Jkor later.
TafelReport::TafelReport(const TafelResult& result, const TafelRange& range,
                         const std::string& fileName, const PlotView& graph, Prompts& prompts,
                         QWidget* parent)
    : QDialog(parent), result_(result), fileName_(fileName), prompts_(prompts) {
    setObjectName(QStringLiteral("REPORT"));
    setWindowTitle(QStringLiteral("Tafel report"));
    setModal(true);
    // The menu action, the Quit button and the close shortcut all close the dialog, and closing
    // deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MENU_RAP"));
    QAction* save = menu_->addAction(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("SAVE"));
    connect(save, &QAction::triggered, this, &TafelReport::Report_save);
    QAction* print = menu_->addAction(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("PRINT"));
    connect(print, &QAction::triggered, this, &TafelReport::Report_print);
    QAction* quit = menu_->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("QUIT_MENU"));
    connect(quit, &QAction::triggered, this, &TafelReport::Report_quit);
    save->setShortcut(kSaveKey);
    print->setShortcut(kPrintKey);
    quit->setShortcut(kCloseKey);
    addMnemonics(*menu_);

    auto* fileName_label = label("FILE_NAME", fromPath(fileName));
    QFont bold = fileName_label->font();
    bold.setBold(true);
    fileName_label->setFont(bold);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label(nullptr, QStringLiteral("File:")));
    fileRow->addWidget(fileName_label, 1);

    graph_ = new PlotView;
    graph_->setObjectName(QStringLiteral("GRAPH"));
    graph_->setMinimumSize(520, 400);
    copyGraph(graph, *graph_);

    // The fitting range: its first and last point.
    const bool haveRange = !range.empty();
    auto* rangeBox = new QGroupBox(QStringLiteral("Fitting range"));
    auto* rangeGrid = new QGridLayout(rangeBox);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("E(start) =")), 0, 0, Qt::AlignRight);
    // When the range is empty, all four fields show 0 instead of reading front() or back() of an
    // empty vector; the braces widen each stored point to double.
    rangeGrid->addWidget(field("E0_VAL", haveRange ? double{range.E.front()} : 0.0), 0, 1);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("V")), 0, 2);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("E(end) =")), 1, 0, Qt::AlignRight);
    rangeGrid->addWidget(field("EN_VAL", haveRange ? double{range.E.back()} : 0.0), 1, 1);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("V")), 1, 2);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("j(start) =")), 2, 0, Qt::AlignRight);
    rangeGrid->addWidget(field("J0_VAL", haveRange ? double{range.j.front()} : 0.0), 2, 1);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("A/cm2")), 2, 2);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("j(end) =")), 3, 0, Qt::AlignRight);
    rangeGrid->addWidget(field("JN_VAL", haveRange ? double{range.j.back()} : 0.0), 3, 1);
    rangeGrid->addWidget(label(nullptr, QStringLiteral("A/cm2")), 3, 2);

    // The model and its parameters.
    const int type = result.analysisType;
    // Only the activation + diffusion model has Ja, Jc and JLc; the other models show Jkor and
    // hide the Jc and JLc rows.
    const bool diffusion = type == TAFEL_ACTIVATION_DIFFUSION;
    auto* modelBox = new QGroupBox(QStringLiteral("Model"));
    auto* modelGrid = new QGridLayout(modelBox);
    QString model1, model2;
    // Manual results leave the first model line empty and put a note in the second; an unknown
    // type leaves both lines empty.
    if (type == TAFEL_ACTIVATION) {
        model1 = QStringLiteral("j = Jkor * (10 ^ ((E - Ekor) / Ba)");
        model2 = QStringLiteral("- 10 ^ ((Ekor - E) / Bc))");
    } else if (diffusion) {
        model1 = QStringLiteral("j = Ja * 10 ^ ((E - Ekor) / Ba) - ");
        model2 = QStringLiteral("JLc / (1 + JLc /( Jc * 10 ^ ((Ekor - E) / Bc)))");
    } else if (type == TAFEL_MANUAL) {
        model2 = QStringLiteral("The parameters were calculated manually.");
    }
    modelGrid->addWidget(label("MODEL_TEXT", model1), 0, 0, 1, 3);
    modelGrid->addWidget(label("MODEL_TEXT_2", model2), 1, 0, 1, 3);
    // jc and jlc are held by name so that the loop below can recognise their rows and hide them.
    QLineEdit* jkor = field("JA_VAL", result.Jkor);
    QLabel* jcText = label("JC_TXT", QStringLiteral("Jc ="));
    QLabel* jlcText = label("JLC_TXT", QStringLiteral("JLc ="));
    QLineEdit* jc = field("JC_VAL", result.Jc);
    QLineEdit* jlc = field("JLC_VAL", result.JLc);
    struct Row {
        QLabel* name;
        QLineEdit* value;
        const char* unit;
    };
    const Row rows[] = {
        {label("JA_LABEL", diffusion ? QStringLiteral("Ja =") : QStringLiteral("Jkor =")), jkor,
         "A/cm2"},
        {label(nullptr, QStringLiteral("Ba =")), field("BA_VAL", result.Ba), "V/dec"},
        {label(nullptr, QStringLiteral("Bc =")), field("BC_VAL", result.Bc), "V/dec"},
        {label(nullptr, QStringLiteral("Ekor =")), field("EO_VAL", result.Ekor), "V"},
        {jcText, jc, "A/cm2"},
        {jlcText, jlc, "A/cm2"},
        {label(nullptr, QStringLiteral("Rpol =")), field("RPOL_VAL", result.Rpol), "Ohm*cm2"},
    };
    // Rows 0 and 1 hold the two model lines, so the seven parameter rows fill rows 2 to 8 and the
    // error label goes in row 9.
    int r = 2;
    for (const Row& row : rows) {
        QLabel* unit = label(nullptr, QString::fromLatin1(row.unit));
        modelGrid->addWidget(row.name, r, 0, Qt::AlignRight);
        modelGrid->addWidget(row.value, r, 1);
        modelGrid->addWidget(unit, r, 2);
        if (row.value == jc || row.value == jlc) {
            row.name->setVisible(diffusion);
            row.value->setVisible(diffusion);
            unit->setVisible(diffusion);
        }
        ++r;
    }

    // The corrosion rate from Jkor (Ja).
    rateBox_ = new CorrosionRateBox;
    // At first the rate box gets no uncertainty; setUncertainty sets the current again, together
    // with Jkor's standard error.
    rateBox_->setCurrent(result.Jkor, diffusion ? QStringLiteral("Ja") : QStringLiteral("Jkor"));
    // Empty and hidden until setUncertainty fills it, so a report without a fit shows no error
    // block.
    errors_ = label("SE_TXT", QString());
    errors_->setWordWrap(true);
    errors_->setVisible(false);
    modelGrid->addWidget(errors_, 9, 0, 1, 3);

    auto* quitButton = new QPushButton(QStringLiteral("Quit"));
    quitButton->setObjectName(QStringLiteral("QUIT"));
    // Not an auto-default button, so pressing Enter in the dialog does not press Quit.
    quitButton->setAutoDefault(false);
    connect(quitButton, &QPushButton::clicked, this, &TafelReport::Report_quit_button);

    auto* right = new QVBoxLayout;
    right->addWidget(rangeBox);
    right->addWidget(modelBox);
    right->addWidget(rateBox_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(quitButton);
    right->addLayout(buttons);

    auto* body = new QHBoxLayout;
    body->addWidget(graph_, 1);
    body->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_);
    layout->addLayout(fileRow);
    layout->addLayout(body, 1);
    resize(1040, 640);
}

void TafelReport::Raport_change_calc_params() { rateBox_->Raport_change_calc_params(); }

void TafelReport::Raport_calc_rkor() { rateBox_->Raport_calc_rkor(); }

// Lists 4 standard errors for the activation model and 6 for activation + diffusion; a negative
// entry means none and shows as "-".
void TafelReport::setUncertainty(const std::array<double, 6>& se,
                                 const std::vector<std::string>& warnings) {
    const bool diffusion = result_.analysisType == TAFEL_ACTIVATION_DIFFUSION;
    const char* names[6] = {diffusion ? "Ja" : "Jkor", "Ba", "Bc", "Ekor", "Jc", "JLc"};
    const char* units[6] = {"A/cm2", "V/dec", "V/dec", "V", "A/cm2", "A/cm2"};
    QStringList lines{QStringLiteral("Standard errors:")};
    for (int k = 0; k < (diffusion ? 6 : 4); ++k)
        lines << (se[static_cast<std::size_t>(k)] >= 0.0
                      ? QStringLiteral("%1: %2 %3")
                            .arg(QLatin1String(names[k]), number(se[static_cast<std::size_t>(k)]),
                                 QLatin1String(units[k]))
                      : QStringLiteral("%1: -").arg(QLatin1String(names[k])));
    for (const std::string& w : warnings)
        lines << QStringLiteral("Warning: %1").arg(QString::fromStdString(w));
    errors_->setText(lines.join(QLatin1Char('\n')));
    // A wrapped label gets no height of its own from the grid: room for
    // every line, a warning taking two.
    const auto rows = static_cast<int>(lines.size() + warnings.size());
    // Example: a header, four errors and one warning make 6 lines, so rows = 7 line spacings, plus
    // 4 pixels.
    errors_->setMinimumHeight(errors_->fontMetrics().lineSpacing() * rows + 4);
    errors_->setVisible(true);
    rateBox_->setCurrent(result_.Jkor, diffusion ? QStringLiteral("Ja") : QStringLiteral("Jkor"),
                         se[0]);
}

// Saves the whole dialog, with the data file's name, through savePanelPicture.
void TafelReport::Report_save() { savePanelPicture(*this, prompts_, fileName_, "", 90); }

void TafelReport::Report_print() { prompts_.print(*this, false); }

void TafelReport::Report_quit() { close(); }

// Does the same as the menu's Quit.
void TafelReport::Report_quit_button() { close(); }

}  // namespace quellon::gui
