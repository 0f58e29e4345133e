// The corrosion-parameters and coulometry windows: opening and refusals, the
// constant-current and cursor modes, the transition from three cursors, the
// material choices, and the text and picture reports.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/data/family.h"
#include "graph_test_data.h"
#include "gui/analysis/corrosion_params_window.h"
#include "gui/analysis/coulometry_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/number_field.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Looks a child up by object name through Qt's findChild; it yields null when nothing matches, and
// most callers dereference the result at once, so a renamed widget makes the test crash rather
// than fail.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Reads the number a named NumberField currently holds, with no null check on the lookup.
double shown(const QObject& parent, const char* name) {
    return find<NumberField>(parent, name)->value();
}

// Imitates a user entry: the text is set with ten significant digits, and editingFinished is
// emitted by hand because setText alone does not fire it, so the window's handlers run as if the
// user had pressed Enter.
void type(NumberField* field, double value) {
    field->setText(QString::number(value, 'g', 10));
    emit field->editingFinished();
}

// A reactivation curve in VantorCorr columns: cycle 1 sweeps -0.5 -> 0.5 V with
// I = E (A) and back with I = E/2 + 0.1; cycle 2 does the same 0.1 A higher.
std::unique_ptr<DataSet> reactivation() {
    // Rows 1 to 21 are cycle 1 and rows 22 to 42 cycle 2. Each cycle has 21 points, i = 0 to 20.
    std::vector<int> cycles;
    std::vector<double> E, I;
    for (int c = 1; c <= 2; ++c)
        for (int i = 0; i <= 20; ++i) {
            cycles.push_back(c);
            // Up to i = 10 the sweep rises from -0.5 V to 0.5 V. After that it falls; for example
            // i = 12 gives 0.5 - 0.2 = 0.3 V.
            const double e = i <= 10 ? -0.5 + 0.1 * i : 0.5 - 0.1 * (i - 10);
            E.push_back(e);
            // The return branch is offset, and each later cycle adds 0.1 A. For example cycle 1 at
            // i = 12 gives 0.3 / 2 + 0.1 = 0.25 A.
            I.push_back((i <= 10 ? e : e / 2 + 0.1) + (c - 1) * 0.1);
        }
    auto d = test::vantorCorrSet("/lab/steel.epr.txt", cycles);
    // Table rows are 1-based while the vectors are 0-based, hence r - 1. Column 4 takes the
    // potential and column 3 the current, stored as float.
    for (int r = 1; r <= d->table.rowCount(); ++r) {
        d->table.setValue(r, 4, static_cast<float>(E[static_cast<std::size_t>(r - 1)]));
        d->table.setValue(r, 3, static_cast<float>(I[static_cast<std::size_t>(r - 1)]));
    }
    return d;
}

// A stripping record: 41 points a second apart, E at -1.0 V up to t = 20 s and
// -0.2 V after, a constant 10 mA/cm2; exposed area 2 cm2.
std::unique_ptr<DataSet> stripping(const std::string& path = "/lab/zinc.coat.txt") {
    // All 41 rows are put in cycle 3.
    auto d = test::vantorCorrSet(path, std::vector<int>(41, 3));
    for (int r = 1; r <= 41; ++r) {
        // Column 2 is time, r - 1 seconds. Row 21 (t = 20 s) is the last row still at -1.0 V, and
        // the step to -0.2 V comes at t = 21 s.
        d->table.setValue(r, 2, static_cast<float>(r - 1));
        d->table.setValue(r, 3, 0.01f);
        d->table.setValue(r, 4, r - 1 <= 20 ? -1.0f : -0.2f);
    }
    // The area of 2 enters the charge: 20 s x 0.01 A/cm2 x 2 cm2 = 0.4 C, as checked later.
    d->head.exposedArea = 2.0f;
    d->head.material = "galvanised steel";
    d->head.dateTime = "12.05.2003 10:20";
    return d;
}

}  // namespace

class CorrosionTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test gets a fresh prompt script and main window. The main window is handed a raw
    // pointer to the prompts, so the prompts must outlive it.
    void init() {
        prompts_ = std::make_unique<ScriptedPrompts>();
        main_ = std::make_unique<MainWindow>(prompts_.get());
    }
    void cleanup() {
        // The main window goes first, while the prompts it points at still exist.
        main_.reset();
        prompts_.reset();
    }

    void corrosionParamsRefusals() {
        // A Kelmod data set is the wrong family: the menu action only shows an error and creates
        // no window.
        main_->openDataSet(test::kelmodSet("/data/spectrum.txt"));
        main_->Corrosion_parameters();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error", "Bad data type"}));
        QVERIFY(!main_->findChild<CorrosionParamsWindow*>());

        // No rows: the window stays open, empty, after the warning.
        auto empty = test::vantorCorrSet("/data/empty.txt", {});
        // A separate ScriptedPrompts keeps this warning apart from the main window's record.
        ScriptedPrompts p;
        CorrosionParamsWindow* w = CorrosionParamsWindow::open(*empty, p);
        QVERIFY(w && w->isVisible());
        QCOMPARE(p.lastMessage(), (Shown{"Warning", "There is no data"}));
        QCOMPARE(w->graph().curves().size(), 0);
        // This window was opened outside the main window, so nothing else owns it and it is
        // deleted by hand.
        delete w;
    }

    void constantCurrentMode() {
        main_->openDataSet(reactivation());
        main_->Corrosion_parameters();
        auto* w = main_->findChild<CorrosionParamsWindow*>();
        QVERIFY(w && w->isVisible() && w->isModal());
        QCOMPARE(find<QLineEdit>(*w, "PATH")->text(), QString("/lab/steel.epr.txt"));
        QCOMPARE(find<QComboBox>(*w, "CYCLE")->count(), 2);

        // Opened in constant-current mode on cycle 1, drawn in red solid circles.
        PlotView& g = w->graph();
        // Only cycle 1 is drawn, which is 21 points.
        QCOMPARE(g.pointCount(w->dataPlot()), 21);
        QCOMPARE(g.curveStyle(w->dataPlot()).color, QColor(255, 0, 0));
        QCOMPARE(g.curveStyle(w->dataPlot()).marker, Marker::Disc);
        QVERIFY(!w->cursorMode());
        QVERIFY(find<NumberField>(*w, "I_CONST")->isEnabled());
        QVERIFY(!find<NumberField>(*w, "E")->isEnabled());
        QCOMPARE(find<QPushButton>(*w, "GET_EPR")->text(), QString("Epr ="));
        QVERIFY(find<QPushButton>(*w, "GET_EPR")->testAttribute(Qt::WA_TransparentForMouseEvents));
        for (int c = 1; c <= PlotView::kCursors; ++c) QVERIFY(!g.cursorVisible(c));

        // Tracing I = 0.25 A: on the rising branch I = E gives Epr = 0.25 V. On the falling branch
        // 0.25 = E/2 + 0.1 gives Erp = 0.3 V. Ia is the level itself.
        type(find<NumberField>(*w, "I_CONST"), 0.25);
        QVERIFY(std::fabs(shown(*w, "VALUE_EPR") - 0.25) < 1e-6);
        QVERIFY(std::fabs(shown(*w, "VALUE_ERP") - 0.3) < 1e-6);
        QCOMPARE(shown(*w, "VALUE_IA"), 0.25);
        QVERIFY(w->constantLine() > 0);
        const CurveStyle level = g.curveStyle(w->constantLine());
        QVERIFY(level.dashDot);
        QCOMPARE(level.color, QColor(0, 255, 0));
        QCOMPARE(g.point(w->constantLine(), 0).y(), 0.25);

        // Cycle 2 is shifted by 0.1 A: the crossings move by -0.1 V.
        find<QComboBox>(*w, "CYCLE")->setCurrentIndex(1);
        // Cycle 2 rises as I = E + 0.1, so 0.35 A is again crossed at 0.25 V.
        type(find<NumberField>(*w, "I_CONST"), 0.35);
        QVERIFY(std::fabs(shown(*w, "VALUE_EPR") - 0.25) < 1e-6);
        // A level never reached shows 0.
        type(find<NumberField>(*w, "I_CONST"), 5.0);
        QCOMPARE(shown(*w, "VALUE_EPR"), 0.0);
        QCOMPARE(shown(*w, "VALUE_ERP"), 0.0);
    }

    void cursorMode() {
        main_->openDataSet(reactivation());
        main_->Corrosion_parameters();
        auto* w = main_->findChild<CorrosionParamsWindow*>();
        QVERIFY(w);
        find<QCheckBox>(*w, "MODE")->setChecked(true);
        PlotView& g = w->graph();
        QCOMPARE(find<QPushButton>(*w, "GET_EPR")->text(), QString("Get  Epr"));
        QCOMPARE(find<QPushButton>(*w, "GET_IA")->text(), QString("Get  Ia"));
        QVERIFY(!find<NumberField>(*w, "I_CONST")->isEnabled());
        for (int c = 1; c <= PlotView::kCursors; ++c) QVERIFY(g.cursorVisible(c));
        QCOMPARE(g.cursorColor(1), QColor(0, 255, 0));
        QCOMPARE(g.cursorColor(4), QColor(255, 255, 0));

        // Line A through (-0.4, -0.4) and (-0.2, -0.2): alone, it meets I = 0 at E = 0.
        QVERIFY(g.setCursorPoint(1, w->dataPlot(), 1));
        QVERIFY(g.setCursorPoint(2, w->dataPlot(), 3));
        g.setActiveCursor(1);
        w->Corrosion_params_graph();
        QVERIFY(w->lineA() > 0);
        QCOMPARE(g.curveStyle(w->lineA()).color, QColor(0, 255, 0));
        QVERIFY(std::fabs(shown(*w, "E")) < 1e-6);
        QVERIFY(std::fabs(shown(*w, "I")) < 1e-6);

        // Line B on the reverse sweep (I = E/2 + 0.1): the crossing is at (0.2, 0.2).
        QVERIFY(g.setCursorPoint(3, w->dataPlot(), 12));
        QVERIFY(g.setCursorPoint(4, w->dataPlot(), 14));
        g.setActiveCursor(4);
        w->Corrosion_params_graph();
        QVERIFY(w->lineB() > 0);
        QCOMPARE(g.curveStyle(w->lineB()).color, QColor(255, 255, 0));
        QVERIFY(std::fabs(shown(*w, "E") - 0.2) < 1e-5);
        QVERIFY(std::fabs(shown(*w, "I") - 0.2) < 1e-5);
        // The Get buttons copy the current intersection into the value fields.
        find<QPushButton>(*w, "GET_ERP")->click();
        find<QPushButton>(*w, "GET_IA")->click();
        QVERIFY(std::fabs(shown(*w, "VALUE_ERP") - 0.2) < 1e-5);
        QVERIFY(std::fabs(shown(*w, "VALUE_IA") - 0.2) < 1e-5);
        // The lines are no place for a snapping cursor.
        QVERIFY(!g.curveStyle(w->lineA()).snapTarget);

        // Back to constant-current mode: lines and cursors go, values are 0.
        find<QCheckBox>(*w, "MODE")->setChecked(false);
        QVERIFY(!w->lineA() && !w->lineB());
        QVERIFY(!g.cursorVisible(1));
        QCOMPARE(shown(*w, "VALUE_EPR"), 0.0);
        QCOMPARE(find<QPushButton>(*w, "GET_ERP")->text(), QString("Erp ="));
    }

    void coulometryRefusals() {
        main_->openDataSet(test::kelmodSet("/data/spectrum.txt"));
        main_->Coulometry();
        // The coulometry window uses "Error." with a full stop, unlike the corrosion window. On
        // empty data it opens no window and returns null.
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "Bad file type"}));
        auto empty = test::vantorCorrSet("/data/empty.txt", {});
        ScriptedPrompts p;
        QVERIFY(!CoulometryWindow::open(*empty, p));
        QCOMPARE(p.lastMessage(), (Shown{"Error.", "No data in file."}));
    }

    void coulometryTransitionAndResults() {
        main_->openDataSet(stripping());
        main_->Coulometry();
        auto* w = main_->findChild<CoulometryWindow*>();
        QVERIFY(w && w->isVisible());
        // The title carries only the file name, not its folder.
        QCOMPARE(w->windowTitle(), QString("Coulometry:   zinc.coat.txt"));
        QCOMPARE(find<QLineEdit>(*w, "SAMPLE")->text(), QString("galvanised steel"));
        QCOMPARE(find<QLineEdit>(*w, "ANN_SAMPLE")->text(), QString("Sample:   galvanised steel"));
        QCOMPARE(shown(*w, "AREA"), 2.0);
        QCOMPARE(shown(*w, "BEGIN_TIME"), 0.0);
        QCOMPARE(shown(*w, "END_TIME"), 40.0);
        // Zinc with the k method to begin with.
        QCOMPARE(find<QLineEdit>(*w, "MATERIAL")->text(), QString("Zinc"));
        QVERIFY(find<QCheckBox>(*w, "K_CHECK")->isChecked());
        QVERIFY(!find<NumberField>(*w, "M")->isEnabled());

        PlotView& g = w->graph();
        QCOMPARE(g.curveLegend(w->dataPlot()), QString("Data"));
        for (int c = 1; c <= 3; ++c) QVERIFY(g.cursorVisible(c));
        QVERIFY(!g.cursorVisible(4));

        // Line 1 on the lower plateau, cursor 3 on the upper one.
        QVERIFY(g.setCursorPoint(1, w->dataPlot(), 4));
        QVERIFY(g.setCursorPoint(2, w->dataPlot(), 12));
        QVERIFY(g.setCursorPoint(3, w->dataPlot(), 30));
        g.setActiveCursor(3);
        w->Coulometry_graph();
        QCOMPARE(w->tStar(), 20.0f);
        QVERIFY(w->line1Plot() && w->middlePlot() && w->perpendicularPlot());
        // The charge is t* x current density x area.
        const double Q = 20 * 0.01 * 2.0;
        QVERIFY(std::fabs(shown(*w, "Q") - Q) < 1e-5);
        // With the k method, mass is Q x k. Thickness is mass / (area x density) x 10.
        QVERIFY(std::fabs(shown(*w, "MASS") - Q * 0.0003388) < 1e-9);
        QVERIFY(std::fabs(shown(*w, "THICKNESS") - Q * 0.0003388 / (2.0 * 7.134) * 10.0) < 1e-9);
        QCOMPARE(find<QLineEdit>(*w, "ANN_CURRENT")->text(),
                 QString("Current = 10.000000e-03 [A/cm^2]"));

        // M/(nF): the checks act as a pair.
        find<QCheckBox>(*w, "M_NF_CHECK")->click();
        QVERIFY(!find<QCheckBox>(*w, "K_CHECK")->isChecked());
        QVERIFY(find<NumberField>(*w, "M")->isEnabled());
        QVERIFY(!find<NumberField>(*w, "K")->isEnabled());
        QVERIFY(std::fabs(shown(*w, "MASS") - Q * 65.38 / (2 * 96485.33)) < 1e-8);
        // An n of 0 yields a mass of 0, not a division by zero.
        type(find<NumberField>(*w, "N"), 0.0);
        QCOMPARE(shown(*w, "MASS"), 0.0);

        // A begin time beyond the end time is set to the end time.
        type(find<NumberField>(*w, "END_TIME"), 30.0);
        type(find<NumberField>(*w, "BEGIN_TIME"), 35.0);
        QCOMPARE(shown(*w, "BEGIN_TIME"), 30.0);
        // Points start at t = 0 one second apart, so t = 30 s is the 31st point.
        QCOMPARE(w->timeRange().last, std::size_t(31));

        // No evaluation outside the manual mode.
        find<QComboBox>(*w, "MODE")->setCurrentIndex(1);
        QVERIFY(!g.cursorVisible(1));
        QVERIFY(!w->line1Plot());
        QCOMPARE(shown(*w, "Q"), 0.0);
        QVERIFY(!find<NumberField>(*w, "AREA")->isEnabled());

        // One window: the menu brings it forward.
        main_->Coulometry();
        QCOMPARE(main_->findChildren<CoulometryWindow*>().size(), 1);
    }

    void coulometryMaterialRing() {
        main_->openDataSet(stripping());
        main_->Coulometry();
        auto* w = main_->findChild<CoulometryWindow*>();
        QVERIFY(w);
        // While index 1 is selected, the typed density and name stay as entered. Going back to
        // index 0 restores Zinc's name, density and k.
        find<QComboBox>(*w, "MATERIAL_RING")->setCurrentIndex(1);
        type(find<NumberField>(*w, "DENSITY"), 8.9);
        find<QLineEdit>(*w, "MATERIAL")->setText("Copper");
        emit find<QLineEdit>(*w, "MATERIAL")->editingFinished();
        QCOMPARE(shown(*w, "DENSITY"), 8.9);
        find<QComboBox>(*w, "MATERIAL_RING")->setCurrentIndex(0);
        QCOMPARE(find<QLineEdit>(*w, "MATERIAL")->text(), QString("Zinc"));
        QVERIFY(std::fabs(shown(*w, "DENSITY") - 7.134) < 1e-6);
        QVERIFY(std::fabs(shown(*w, "K") - 0.0003388) < 1e-10);
    }

    void coulometryReports() {
        // The data file path sits in a writable temporary folder, so the proposed report path
        // lands there too.
        QTemporaryDir dir;
        main_->openDataSet(stripping((dir.path() + "/zinc.coat.txt").toStdString()));
        main_->Coulometry();
        auto* w = main_->findChild<CoulometryWindow*>();
        QVERIFY(w);
        PlotView& g = w->graph();
        g.setCursorPoint(1, w->dataPlot(), 4);
        g.setCursorPoint(2, w->dataPlot(), 12);
        g.setCursorPoint(3, w->dataPlot(), 30);
        g.setActiveCursor(3);
        w->Coulometry_graph();

        // Text: proposed beside the data file, the name cut at its last ".".
        const QString text = dir.filePath("out_coulometry.txt");
        // Each queued choice answers the option question (0 is text, 1 is picture). Each queued
        // file answers the file dialog. The proposed name is "zinc.coat.txt" cut at its last "."
        // plus "_coulometry.txt".
        prompts_->choices.push_back(0);
        prompts_->files.push_back(text);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->questions.back(), (Shown{"Select option.", "Save report as"}));
        QCOMPARE(prompts_->fileDialogStarts.back(), dir.filePath("zinc.coat_coulometry.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report uses CRLF line ends, so splitting on '\n' leaves a trailing '\r' on each
        // line.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines[0], QByteArray("Quellon v2.24 - Base - Coulometry report\r"));
        QVERIFY(lines.contains(QByteArray("Charge = 4.000000e-01 [C]\r")));
        QVERIFY(lines.contains(QByteArray("Material of sample: galvanised steel\r")));
        // The data table holds the time range: 41 points.
        QVERIFY(lines.contains(
            QByteArray("        41;    4.000000e+01;   -2.000000e-01;    1.000000e-02;\r")));

        // Picture: the whole window at 970 x 520.
        const QString picture = dir.filePath("out.jpg");
        prompts_->choices.push_back(1);
        prompts_->files.push_back(picture);
        find<QPushButton>(*w, "SAVE")->click();
        QImage image(picture);
        // The saved picture's size is checked against the fixed 970 x 520.
        QCOMPARE(image.size(), QSize(970, 520));

        // A folder that cannot be written: a message, no file.
        prompts_->choices.push_back(0);
        // The "missing" subfolder is never created, so the write must fail.
        prompts_->files.push_back(dir.filePath("missing/out.txt"));
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->lastMessage().title, QString("Error."));
        QVERIFY(!QFile::exists(dir.filePath("missing/out.txt")));

        // Once the data file is closed, saving says so and proposes no folder.
        main_->Close_file();
        prompts_->choices.push_back(2);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "There is no path to file."}));
    }

  private:
    // Members are destroyed in reverse order, so main_ goes before prompts_ here too, matching
    // cleanup.
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> main_;
};

QTEST_MAIN(CorrosionTest)
#include "corrosion_test.moc"
