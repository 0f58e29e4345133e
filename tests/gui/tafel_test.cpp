// The Tafel window and its report: opening and refusals, the automatic fits
// with their listing and drawing, the manual construction from the cursors,
// and the corrosion-rate report with its picture and printout.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../common/close.h"
#include "../common/noise.h"
#include "core/analysis/tafel_fit.h"
#include "core/common/rounding.h"
#include "core/data/family.h"
#include "graph_test_data.h"
#include "gui/analysis/tafel_report.h"
#include "gui/analysis/tafel_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

double shown(const QObject& parent, const char* name) {
    return find<QLineEdit>(parent, name)->text().toDouble();
}

// A Vantor99 POL data set of one sweep per cycle from Ekor - 0.25 V to
// Ekor + 0.25 V, 200 points each, currents from the model with relative noise.
std::unique_ptr<DataSet> polarisationSet(const TafelResult& truth, double noise, int cycles = 1,
                                         const std::string& path = "/data/steel.01.txt") {
    auto d = test::emptyPolSet(path);
    constexpr int kPoints = 200;
    d->table.appendRows(kPoints * cycles);
    test::Noise random(5);
    for (int r = 1; r <= kPoints * cycles; ++r) {
        const int i = (r - 1) % kPoints;
        const double E = truth.Ekor - 0.25 + 0.5 * i / (kPoints - 1);
        const double j = Tafel_model(truth, E) * (1.0 + noise * random.symmetric());
        d->table.setInt(r, 1, r);
        d->table.setText(r, 2, "12 5 2003 10 0 0");
        d->table.setValue(r, 3, static_cast<float>(j));
        d->table.setValue(r, 4, static_cast<float>(E));
        d->table.setInt(r, 5, 1 + (r - 1) / kPoints);
    }
    return d;
}

TafelResult activation() {
    TafelResult t;
    t.Jkor = 1.0e-6;
    t.Ba = 0.060;
    t.Bc = 0.120;
    t.Ekor = -0.450;
    t.analysisType = TAFEL_ACTIVATION;
    return t;
}

TafelResult diffusion() {
    TafelResult t;
    t.Ba = 0.080;
    t.Bc = 0.100;
    t.Jc = 1.2e-6;
    t.JLc = 1.0e-4;
    t.Jkor = t.Jc / (1.0 + t.Jc / t.JLc);  // no current at Ekor
    t.Ekor = -0.450;
    t.analysisType = TAFEL_ACTIVATION_DIFFUSION;
    return t;
}

QStringList listing(const TafelWindow& w) {
    return find<QPlainTextEdit>(w, "TEXT")->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace

class TafelTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        prompts_ = std::make_unique<ScriptedPrompts>();
        main_ = std::make_unique<MainWindow>(prompts_.get());
        main_->setListingPacing(0.0);
    }
    void cleanup() {
        main_.reset();
        prompts_.reset();
    }

    // A measured curve read through the File menu: the window takes the file
    // name, the E span rounded outwards, the cycles, and draws the run.
    void opensOnMeasuredFileFromMenu() {
        const QString path =
            QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/real_nova_polarisation.txt");
        prompts_->files.push_back(path);
        main_->Open_file(FILE_VANTORCORR);
        QVERIFY(main_->workspace().currentDataSet());
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("real_nova_polarisation.txt"));

        const DataSet& set = *main_->workspace().currentDataSet();
        float lo = 1e9f, hi = -1e9f;
        for (int r = 1; r <= set.table.rowCount(); ++r) {
            lo = std::min(lo, static_cast<float>(set.table.valueAt(r, 4)));
            hi = std::max(hi, static_cast<float>(set.table.valueAt(r, 4)));
        }
        QVERIFY(std::fabs(find<QDoubleSpinBox>(*w, "EMIN_VAL")->value() -
                          double{Round_down_digits(lo, 0)}) < 1e-6);
        QVERIFY(std::fabs(find<QDoubleSpinBox>(*w, "EMAX_VAL")->value() -
                          double{Round_up_digits(hi, 0)}) < 1e-6);
        QVERIFY(find<QDoubleSpinBox>(*w, "EMIN_VAL")->value() <= double{lo});
        QVERIFY(find<QDoubleSpinBox>(*w, "EMAX_VAL")->value() >= double{hi});
        QVERIFY(find<QComboBox>(*w, "CYCLE")->count() >= 1);

        // The data plot: red solid circles, |j| on a logarithmic X axis.
        PlotView& g = w->graph();
        QVERIFY(w->dataPlot() > 0);
        QVERIFY(g.pointCount(w->dataPlot()) > 10);
        QCOMPARE(g.curveLegend(w->dataPlot()), QString("Data plot"));
        QCOMPARE(g.curveStyle(w->dataPlot()).color, QColor(255, 0, 0));
        QCOMPARE(g.curveStyle(w->dataPlot()).marker, Marker::Disc);
        QVERIFY(!g.curveStyle(w->dataPlot()).line);
        QVERIFY(g.isLogarithmic(GraphAxis::X));
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("| j |"));

        // The fit of the measured curve gives a corrosion potential inside the range.
        find<QPushButton>(*w, "ANALYSE")->click();
        const double ekor = shown(*w, "EO_VAL");
        QVERIFY(ekor > double{w->range().E.front()} && ekor < double{w->range().E.back()});
        QVERIFY(shown(*w, "JA_VAL") > 0.0);

        // A second menu call brings the same window forward.
        main_->Tafel_plot();
        QCOMPARE(main_->findChildren<TafelWindow*>().size(), 1);
    }

    void refusesUnsuitableDataSets() {
        main_->openDataSet(test::kelmodSet("/data/spectrum.txt"));
        main_->Tafel_plot();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "Bad file type"}));
        QVERIFY(!openWindow());

        auto empty = polarisationSet(activation(), 0.0);
        empty->table = DataTable{};
        ScriptedPrompts p;
        QVERIFY(!TafelWindow::open(*empty, p));
        QCOMPARE(p.lastMessage(), (Shown{"Error.", "No data in file."}));
    }

    // Types, graph types and cycles: the window offers what the data hold and
    // refuses an inverted E window.
    void cyclesGraphTypesAndEWindow() {
        main_->openDataSet(polarisationSet(activation(), 0.0, 2));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w);
        auto* cycle = find<QComboBox>(*w, "CYCLE");
        QCOMPARE(cycle->count(), 2);
        QCOMPARE(cycle->itemText(0), QString("1"));
        QCOMPARE(cycle->itemText(1), QString("2"));
        QCOMPARE(w->range().E.size(), std::size_t(200));
        QVERIFY(std::fabs(find<QDoubleSpinBox>(*w, "EMIN_VAL")->value() - -0.7) < 1e-6);
        QVERIFY(std::fabs(find<QDoubleSpinBox>(*w, "EMAX_VAL")->value() - -0.2) < 1e-6);

        // Graph type 4: E on X, log|j| on a linear Y axis; axes fixed a little
        // wider than the data.
        find<QComboBox>(*w, "GRAPH_TYPE")->setCurrentIndex(3);
        PlotView& g = w->graph();
        QVERIFY(!g.isLogarithmic(GraphAxis::X) && !g.isLogarithmic(GraphAxis::Y1));
        QCOMPARE(g.axisTitle(GraphAxis::Y1), QString("log( | j | )"));
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("E [V]"));
        QVERIFY(!g.isAutoscale(GraphAxis::X));
        QVERIFY(g.range(GraphAxis::X).lo < -0.7 + 1e-6 && g.range(GraphAxis::X).hi > -0.2 - 1e-6);

        // Emax <= Emin: refused, nothing recomputed.
        find<QDoubleSpinBox>(*w, "EMAX_VAL")->setValue(-0.8);
        QCOMPARE(prompts_->lastMessage().title, QString("Error."));
        QCOMPARE(prompts_->lastMessage().text,
                 QString("The \"Maximum E value\" must be greater than \"Minimal E value\""));

        // An E window above the whole run: the fit reports that there are no data.
        find<QDoubleSpinBox>(*w, "EMAX_VAL")->setValue(1.0);
        find<QDoubleSpinBox>(*w, "EMIN_VAL")->setValue(0.5);
        QVERIFY(w->range().empty());
        find<QPushButton>(*w, "ANALYSE")->click();
        const QStringList lines = listing(*w);
        QVERIFY(lines.contains("Starting calculations ...        Failed."));
        QCOMPARE(lines.back(), QString("There are no correct data in table."));
        QVERIFY(!lines.contains("Starting calculations ..."));
        QVERIFY(w->fitPlot() == 0);
    }

    void activationFitRecoversTheCurve() {
        main_->openDataSet(polarisationSet(activation(), 0.01));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w);
        auto* report = find<QPushButton>(*w, "REPORT");
        QVERIFY(!report->isEnabled());
        QVERIFY(find<QLineEdit>(*w, "JA_VAL")->isVisibleTo(w));
        QVERIFY(!find<QLineEdit>(*w, "JC_VAL")->isVisibleTo(w));
        QVERIFY(!find<QLabel>(*w, "JLC_UNIT")->isVisibleTo(w));
        QCOMPARE(find<QLabel>(*w, "JA_LABEL")->text(), QString("Jkor ="));
        QCOMPARE(find<QLabel>(*w, "RPOL_UNIT")->text(), QString("Ohm*cm2"));
        QCOMPARE(find<ModelPicture>(*w, "ANALYSIS_PICTURES")->picture(), 1);

        find<QPushButton>(*w, "ANALYSE")->click();
        const TafelResult truth = activation();
        QUELLON_VERIFY_CLOSE(shown(*w, "JA_VAL"), truth.Jkor, 0.03);
        QUELLON_VERIFY_CLOSE(shown(*w, "BA_VAL"), truth.Ba, 0.03);
        QUELLON_VERIFY_CLOSE(shown(*w, "BC_VAL"), truth.Bc, 0.03);
        QUELLON_VERIFY_CLOSE(shown(*w, "EO_VAL"), truth.Ekor, 0.03);
        const double rpol = truth.Ba * truth.Bc / ((truth.Ba + truth.Bc) * truth.Jkor * 2.303);
        QUELLON_VERIFY_CLOSE(shown(*w, "RPOL_VAL"), rpol, 0.05);
        QCOMPARE(shown(*w, "JC_VAL"), 0.0);
        QVERIFY(report->isEnabled());

        const QStringList lines = listing(*w);
        QCOMPARE(lines.front(), QString("Activation polarisation"));
        QVERIFY(lines.contains("Starting calculations ...        Done."));
        QVERIFY(lines.contains("Searching initial parameters ... Done."));
        QVERIFY(lines.contains("Starting main iteration loop:"));
        QVERIFY(lines.filter(QRegularExpression("^ +1; +[0-9.e+-]+$")).size() == 1);
        QVERIFY(!lines.contains("End iteration loop."));

        // Drawing: the fitted curve, two dotted green Tafel lines meeting at
        // the black corrosion point (Jkor, Ekor) on graph type 1.
        PlotView& g = w->graph();
        QVERIFY(w->fitPlot() && w->anodicLine() && w->cathodicLine() && w->corrosionPoint());
        QCOMPARE(g.curveLegend(w->fitPlot()), QString("Calculate plot"));
        QCOMPARE(g.curveStyle(w->fitPlot()).color, QColor(0, 0, 255));
        QVERIFY(g.curveStyle(w->fitPlot()).lineWidth > 1);
        QCOMPARE(g.pointCount(w->fitPlot()), g.pointCount(w->dataPlot()));
        for (int line : {w->anodicLine(), w->cathodicLine()}) {
            QCOMPARE(g.curveStyle(line).color, QColor(0, 255, 0));
            QVERIFY(g.curveStyle(line).dotted);
        }
        const QPointF point = g.point(w->corrosionPoint(), 0);
        QUELLON_VERIFY_CLOSE(point.x(), shown(*w, "JA_VAL"), 1e-3);
        QUELLON_VERIFY_CLOSE(point.y(), shown(*w, "EO_VAL"), 1e-3);
        QCOMPARE(g.curveStyle(w->corrosionPoint()).color, QColor(0, 0, 0));
        // The anodic line rises from Jkor/2 towards higher E.
        const QPointF a0 = g.point(w->anodicLine(), 0), a1 = g.point(w->anodicLine(), 1);
        QUELLON_VERIFY_CLOSE(a0.x(), shown(*w, "JA_VAL") / 2.0, 1e-3);
        QVERIFY(a1.y() > a0.y() && a1.x() > a0.x());

        // Any change of the range clears the results and dims REPORT again.
        find<QComboBox>(*w, "GRAPH_TYPE")->setCurrentIndex(1);
        QCOMPARE(shown(*w, "JA_VAL"), 0.0);
        QVERIFY(!report->isEnabled());
        QVERIFY(w->fitPlot() == 0);
    }

    void diffusionFitShowsJcAndJlc() {
        main_->openDataSet(polarisationSet(diffusion(), 0.01));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w);
        find<QComboBox>(*w, "ANALYSIS_TYPE")->setCurrentIndex(1);
        QCOMPARE(find<QLabel>(*w, "JA_LABEL")->text(), QString("Ja ="));
        QVERIFY(find<QLineEdit>(*w, "JC_VAL")->isVisibleTo(w));
        QVERIFY(find<QLabel>(*w, "JLC_UNIT")->isVisibleTo(w));
        QCOMPARE(find<ModelPicture>(*w, "ANALYSIS_PICTURES")->picture(), 2);

        find<QPushButton>(*w, "ANALYSE")->click();
        QCOMPARE(listing(*w).front(), QString("Activation + Diffusion polarisation"));
        const TafelResult truth = diffusion();
        QUELLON_VERIFY_CLOSE(shown(*w, "JA_VAL"), truth.Jkor, 0.05);
        QUELLON_VERIFY_CLOSE(shown(*w, "BA_VAL"), truth.Ba, 0.05);
        QUELLON_VERIFY_CLOSE(shown(*w, "BC_VAL"), truth.Bc, 0.05);
        QUELLON_VERIFY_CLOSE(shown(*w, "EO_VAL"), truth.Ekor, 0.05);
        QUELLON_VERIFY_CLOSE(shown(*w, "JLC_VAL"), truth.JLc, 0.15);
        QVERIFY(shown(*w, "JC_VAL") > 0.0);

        // The report of this fit shows Jc and JLc and the Ja texts.
        find<QPushButton>(*w, "REPORT")->click();
        TafelReport* r = w->report();
        QVERIFY(r && r->isVisible());
        QVERIFY(find<QLineEdit>(*r, "JC_VAL")->isVisibleTo(r));
        QVERIFY(find<QLabel>(*r, "JLC_TXT")->isVisibleTo(r));
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT")->text(),
                 QString("j = Ja * 10 ^ ((E - Ekor) / Ba) - "));
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT_2")->text(),
                 QString("JLc / (1 + JLc /( Jc * 10 ^ ((Ekor - E) / Bc)))"));
        QCOMPARE(find<QLabel>(*r, "R_TXT")->text(), QString("= (M/nF) * Ja  [g/(m^2*year)]"));

        // The fit's standard errors in the listing and the report, and the
        // rate's, proportional to Ja's (large: Ekor, Ja and Jc trade along a
        // flat valley of this model).
        QVERIFY2(
            listing(*w).filter(QRegularExpression("^Standard errors: Ja [0-9.e-]+, Ba ")).size() ==
                1,
            qPrintable(listing(*w).join("\n")));
        QVERIFY(listing(*w).filter("Warning:").isEmpty());
        const QString errors = find<QLabel>(*r, "SE_TXT")->text();
        QVERIFY(find<QLabel>(*r, "SE_TXT")->isVisibleTo(r));
        QVERIFY2(errors.startsWith("Standard errors:\nJa: ") && errors.contains("\nJLc: "),
                 qPrintable(errors));
        const QString rateError = find<QLabel>(*r, "RATE_SE_TXT")->text();
        QVERIFY2(rateError.startsWith("rkor standard error: "), qPrintable(rateError));
        const double se = rateError.section(' ', 3, 3).toDouble();
        QVERIFY(se > 0.0 && std::isfinite(se));
    }

    // The manual type on graph type 4: lines through cursors far out on each
    // branch cross near the true corrosion point.
    void manualLinesIntersect() {
        main_->openDataSet(polarisationSet(activation(), 0.0));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w);
        find<QComboBox>(*w, "GRAPH_TYPE")->setCurrentIndex(3);
        find<QComboBox>(*w, "ANALYSIS_TYPE")->setCurrentIndex(2);
        QVERIFY(!find<QPushButton>(*w, "ANALYSE")->isEnabled());
        QVERIFY(find<QPushButton>(*w, "REPORT")->isEnabled());
        PlotView& g = w->graph();
        for (int c = 1; c <= 4; ++c) QVERIFY(g.cursorVisible(c));
        QCOMPARE(g.cursorColor(1), QColor(0, 255, 0));
        QCOMPARE(g.cursorColor(4), QColor(255, 255, 0));

        // Points 170/190 are anodic (> 130 mV above Ekor), 10/30 cathodic.
        auto place = [&](int cursor, int index) {
            QVERIFY(g.setCursorPoint(cursor, w->dataPlot(), index));
            g.setActiveCursor(cursor);
            w->Tafel_graph_cursor();
        };
        place(1, 190);
        place(2, 170);
        QVERIFY(w->anodicLine());
        QCOMPARE(g.curveLegend(w->anodicLine()), QString("Ba"));
        QCOMPARE(shown(*w, "JA_VAL"), 0.0);
        place(3, 10);
        place(4, 30);
        QVERIFY(w->cathodicLine());
        QCOMPARE(g.curveLegend(w->cathodicLine()), QString("Bc"));
        QCOMPARE(g.curveStyle(w->cathodicLine()).color, QColor(255, 255, 0));
        const TafelResult truth = activation();
        QUELLON_VERIFY_CLOSE(shown(*w, "EO_VAL"), truth.Ekor, 0.01);
        QUELLON_VERIFY_CLOSE(shown(*w, "JA_VAL"), truth.Jkor, 0.05);
        QUELLON_VERIFY_CLOSE(shown(*w, "BA_VAL"), truth.Ba, 0.03);
        QUELLON_VERIFY_CLOSE(shown(*w, "BC_VAL"), truth.Bc, 0.03);
        QVERIFY(w->corrosionPoint());
        const QPointF point = g.point(w->corrosionPoint(), 0);
        QVERIFY(std::fabs(point.x() - shown(*w, "EO_VAL")) < 1e-3);
        QVERIFY(std::fabs(point.y() - std::log10(shown(*w, "JA_VAL"))) < 1e-3);

        // The report of the manual analysis.
        find<QPushButton>(*w, "REPORT")->click();
        TafelReport* r = w->report();
        QVERIFY(r);
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT")->text(), QString());
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT_2")->text(),
                 QString("The parameters were calculated manually."));
        QVERIFY(!find<QLineEdit>(*r, "JC_VAL")->isVisibleTo(r));
        QVERIFY(
            !find<QLabel>(*r, "SE_TXT")->isVisibleTo(r));  // no standard errors of a construction
        QVERIFY(!find<QLabel>(*r, "RATE_SE_TXT")->isVisibleTo(r));
        QCOMPARE(r->graph().curves().size(), g.curves().size());
        find<QPushButton>(*r, "QUIT")->click();
        QTRY_VERIFY(!w->report());

        // Cursor 1 on a cathodic point: no anodic line, no values; moving
        // cursor 3 does not bring them back.
        place(1, 20);
        QVERIFY(!w->anodicLine());
        QCOMPARE(shown(*w, "JA_VAL"), 0.0);
        place(3, 12);
        QCOMPARE(shown(*w, "EO_VAL"), 0.0);
        QVERIFY(!w->corrosionPoint());
    }

    // The worked example, the method switch, the picture and the printout.
    void reportRateSavePrint() {
        ScriptedPrompts p;
        std::unique_ptr<TafelWindow> w(
            TafelWindow::open(*polarisationSet(activation(), 0.0, 1, "/data/run.01.txt"), p));
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        find<QPushButton>(*w, "ANALYSE")->click();
        TafelResult result;
        result.Jkor = 1.0e-6;
        result.Ba = 0.06;
        result.Bc = 0.12;
        result.Ekor = -0.45;
        result.analysisType = TAFEL_ACTIVATION;
        auto* r = new TafelReport(result, w->range(), "run.01.txt", w->graph(), p, w.get());
        r->open();
        QVERIFY(r->isModal() && r->isVisible());
        QCOMPARE(r->windowTitle(), QString("Tafel report"));
        QCOMPARE(find<QLabel>(*r, "FILE_NAME")->text(), QString("run.01.txt"));
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT")->text(),
                 QString("j = Jkor * (10 ^ ((E - Ekor) / Ba)"));
        QCOMPARE(find<QLabel>(*r, "MODEL_TEXT_2")->text(), QString("- 10 ^ ((Ekor - E) / Bc))"));
        QVERIFY(!find<QLabel>(*r, "JC_TXT")->isVisibleTo(r));
        QUELLON_VERIFY_CLOSE(shown(*r, "E0_VAL"), w->range().E.front(), 1e-4);
        QUELLON_VERIFY_CLOSE(shown(*r, "JN_VAL"), w->range().j.back(), 1e-4);
        // Copy of the graph with its fit.
        QCOMPARE(r->graph().curves().size(), w->graph().curves().size());
        QCOMPARE(r->graph().curveLegend(r->graph().curves()[1]), QString("Calculate plot"));
        QVERIFY(r->graph().isLogarithmic(GraphAxis::X));

        // Opening proposal: iron, a rate at once.
        QVERIFY(find<QRadioButton>(*r, "CALC_MN")->isChecked());
        QVERIFY(!find<QLineEdit>(*r, "K_VAL")->isEnabled());
        QCOMPARE(find<QLabel>(*r, "R_TXT")->text(), QString("= (M/nF) * Jkor  [g/(m^2*year)]"));
        QUELLON_VERIFY_CLOSE(shown(*r, "R_VAL"), 3.1536e11 * 55.85 / (2 * 96486.0) * 1e-6, 1e-4);
        // Beside it the penetration rate (ASTM G102): 3.27e-3 * i[uA/cm2] * M/n / density.
        QCOMPARE(find<QComboBox>(*r, "METAL")->currentText(), QString("Fe / carbon steel"));
        QUELLON_VERIFY_CLOSE(shown(*r, "PEN_VAL"), 3.27e-3 * 55.85 / 2 / 7.87, 1e-4);
        find<QComboBox>(*r, "METAL")->setCurrentIndex(1);  // Zn
        QUELLON_VERIFY_CLOSE(shown(*r, "DENSITY_VAL"), 7.13, 1e-9);
        QUELLON_VERIFY_CLOSE(shown(*r, "PEN_VAL"), 3.27e-3 * 55.85 / 2 / 7.13, 1e-4);
        find<QLineEdit>(*r, "DENSITY_VAL")->setText("2");
        emit find<QLineEdit>(*r, "DENSITY_VAL")->editingFinished();
        QUELLON_VERIFY_CLOSE(shown(*r, "PEN_VAL"), 3.27e-3 * 55.85 / 2 / 2.0, 1e-4);

        // Zinc: 65.38 g/mol, n = 2 gives 106.8 g/(m2 year) at 1e-6 A/cm2.
        find<QLineEdit>(*r, "M_VAL")->setText("65.38");
        emit find<QLineEdit>(*r, "M_VAL")->editingFinished();
        QUELLON_VERIFY_CLOSE(shown(*r, "K_VAL"), 3.388e-4, 1e-3);
        QUELLON_VERIFY_CLOSE(shown(*r, "R_VAL"), 106.8, 1e-3);

        // By k: the computed k stays and becomes editable; switching alone
        // does not recompute.
        find<QRadioButton>(*r, "CALC_K")->click();
        QCOMPARE(find<QLabel>(*r, "R_TXT")->text(), QString("= k * Jkor  [g/(m^2*year)]"));
        QVERIFY(find<QLineEdit>(*r, "K_VAL")->isEnabled());
        QVERIFY(!find<QLineEdit>(*r, "M_VAL")->isEnabled());
        QVERIFY(!find<QLabel>(*r, "M_TXT")->isEnabled());
        find<QLineEdit>(*r, "K_VAL")->setText("0.001");
        QUELLON_VERIFY_CLOSE(shown(*r, "R_VAL"), 106.8, 1e-3);
        emit find<QLineEdit>(*r, "K_VAL")->editingFinished();
        QUELLON_VERIFY_CLOSE(shown(*r, "R_VAL"), 315.36, 1e-4);

        // Save: proposed as run.jpg, a JPEG picture of the report.
        QTemporaryDir dir;
        const QString picture = dir.filePath("report.jpg");
        p.files.push_back(picture);
        QAction* save = r->menu()->findChild<QAction*>("SAVE");
        QVERIFY(save);
        save->trigger();
        QCOMPARE(p.fileDialogs.back().title, QString("Save report file."));
        QVERIFY(p.fileDialogStarts.back().endsWith("run.jpg"));
        QImage image(picture);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= r->width() - 1);

        r->menu()->findChild<QAction*>("PRINT")->trigger();
        QCOMPARE(p.printed.back(), QString("REPORT"));

        QPointer<TafelReport> watch(r);
        r->menu()->findChild<QAction*>("QUIT_MENU")->trigger();
        QTRY_VERIFY(!watch);
    }

    // The E window is typed to 0.1 mV and anywhere in a float's range; the
    // fitting range follows the typed value to that precision.
    void eWindowTakesFourDecimalsAndFullRange() {
        main_->openDataSet(polarisationSet(activation(), 0.0));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w);
        auto* emin = find<QDoubleSpinBox>(*w, "EMIN_VAL");
        auto* emax = find<QDoubleSpinBox>(*w, "EMAX_VAL");
        struct Case {
            QDoubleSpinBox* field;
            const char* typed;
            double expected;
        };
        const Case cases[] = {
            {emax, "250.1234", 250.1234},  // beyond the old +-100 limit
            {emin, "-0.4567", -0.4567},    // the fourth decimal counts
            {emin, "-1500.5", -1500.5},   {emax, "1000000", 1.0e6}, {emin, "-0.5432", -0.5432},
        };
        for (const Case& c : cases) {
            c.field->selectAll();
            QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
            QTest::keyClick(c.field, Qt::Key_Return);
            QVERIFY2(std::fabs(c.field->value() - c.expected) < 1e-9, c.typed);
        }
        // Rows from the first E >= -0.5432: a 0.1 mV step decides which row
        // starts the range (points lie 2.5 mV apart from -0.7).
        const auto& E = w->range().E;
        QVERIFY(!E.empty());
        QVERIFY(double{E.front()} >= -0.5432 - 1e-6);
        QVERIFY(double{E.front()} < -0.5432 + 0.0026);
    }

    // Switching the analysis type shows or hides the result rows without
    // moving anything below them.
    void analysisTypeKeepsTheFittingRangeInPlace() {
        main_->openDataSet(polarisationSet(activation(), 0.0));
        main_->Tafel_plot();
        TafelWindow* w = openWindow();
        QVERIFY(w && w->isVisible());
        auto* type = find<QComboBox>(*w, "ANALYSIS_TYPE");
        const auto place = [w](const char* name) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return find<QWidget>(*w, name)->mapTo(w, QPoint(0, 0));
        };
        const QPoint emin = place("EMIN_VAL"), cycle = place("CYCLE");
        for (int i : {1, 0, 2, 1, 0}) {
            type->setCurrentIndex(i);
            QCOMPARE(place("EMIN_VAL"), emin);
            QCOMPARE(place("CYCLE"), cycle);
        }
        QVERIFY(find<QLineEdit>(*w, "JC_VAL")->isVisibleTo(w) == false);
    }

  private:
    TafelWindow* openWindow() const {
        for (TafelWindow* w : main_->findChildren<TafelWindow*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> main_;
};

QTEST_MAIN(TafelTest)
#include "tafel_test.moc"
