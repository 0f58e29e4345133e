// The Kramers-Kronig window and the fit of every series: opening from the
// menu and refusals, the drawn curves and results, the options, the cycle
// choice, and the residual and parameter tables, picture and printout.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/config/config_file.h"
#include "core/formats/loader.h"
#include "gui/app/main_window.h"
#include "gui/fitting/kk_window.h"
#include "gui/fitting/series_fit_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Root of the fixture files, fixed at build time by the QUELLON_TEST_DATA macro; openData appends
// "/vantorcorr/" and a file name to it.
const QString kData = QStringLiteral(QUELLON_TEST_DATA);

// Finds a descendant by object name, since findChild searches recursively by default, and returns
// null when no child has that name; callers dereference the result at once, so every name used
// below must exist in the window.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Whole contents of a file, or an empty array when it cannot be opened, so a file that was never
// written compares as empty instead of stopping the test.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test slot runs against a fresh temporary home, a fresh ScriptedPrompts and a fresh
// MainWindow, built by init and torn down by cleanup.
class KkSeriesTest : public QObject {
    Q_OBJECT

  private slots:
    // Order matters: the "prog" folder must exist and QUELLON_HOME must point at it before
    // ensureConfigFile writes there, and all of that happens before the MainWindow is constructed.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(home_->path()).mkdir("prog"));
        progDir_ = home_->filePath("prog");
        qputenv("QUELLON_HOME", progDir_.toLocal8Bit());
        // Written is expected because every test starts from a newly made temporary folder that
        // holds no configuration yet.
        QCOMPARE(ensureConfigFile(toPath(progDir_)), EnsureResult::Written);
        prompts_ = std::make_unique<ScriptedPrompts>();
        // The window keeps the raw prompts pointer, so the prompts object has to outlive it.
        window_ = std::make_unique<MainWindow>(prompts_.get());
    }
    // Teardown runs opposite to setup: the window goes first because it points at the prompts, and
    // the temporary home is removed last, once nothing refers to it.
    void cleanup() {
        window_.reset();
        prompts_.reset();
        home_.reset();
    }

    // The dummy cell from the menu: M, mu, verdict and every curve drawn.
    void testOfAMeasuredSpectrum() {
        KkWindow* kk = openKk("real_dummy_randles.txt");
        QVERIFY(kk);
        QCOMPARE(find<QLabel>(*kk, "KK_M")->text(), QString("M = 4"));
        QCOMPARE(find<QLabel>(*kk, "KK_MU")->text(), QString::fromUtf8("\u00b5 = 0.6739"));
        QVERIFY(kk->verdictText().startsWith(QString::fromUtf8(
            "Residuals beyond \u00b11 % from 1 Hz to 5e+04 Hz (48 of 48 points)")));
        const KkWindow::Curves& c = kk->curves();
        // Data and fit on the Nyquist plot and the four Bode curves each carry all 48 points named
        // in the verdict.
        for (int id : {c.data, c.fit}) QCOMPARE(kk->nyquist().pointCount(id), 48);
        for (int id : {c.mod, c.modFit, c.phase, c.phaseFit})
            QCOMPARE(kk->bode().pointCount(id), 48);
        for (int id : {c.re, c.im}) QCOMPARE(kk->residuals().pointCount(id), 48);
        // The band curve on the residual plot has 5 points, a count that does not follow the
        // data's 48.
        QCOMPARE(kk->residuals().pointCount(c.band), 5);
        // An empty message list shows the first run of the test raised no warning or error box.
        QVERIFY(prompts_->messages.empty());

        // Fewer elements, then the other options: the test runs again.
        find<QSpinBox>(*kk, "KK_MAX_M")->setValue(2);
        find<QPushButton>(*kk, "KK_TEST")->click();
        // Lowering the maximum to 2 and pressing the test button reruns it; both m and the M label
        // follow the new limit.
        QCOMPARE(kk->result().m, 2);
        QCOMPARE(find<QLabel>(*kk, "KK_M")->text(), QString("M = 2"));
        // The limit is raised again together with the capacitance box and fit choice 2, so the
        // rerun must succeed and report a nonzero inverse capacitance.
        find<QSpinBox>(*kk, "KK_MAX_M")->setValue(50);
        find<QCheckBox>(*kk, "KK_CAPACITANCE")->setChecked(true);
        find<QComboBox>(*kk, "KK_FIT")->setCurrentIndex(2);
        find<QPushButton>(*kk, "KK_TEST")->click();
        QVERIFY(kk->result().ok);
        QVERIFY(kk->result().inverseCapacitance != 0.0);
    }

    void cycleChoiceTestsThatSeries() {
        KkWindow* kk = openKk("eis_immersion_series.txt");
        QVERIFY(kk);
        auto* cycle = find<QComboBox>(*kk, "SELECT_CYCLE");
        // Six entries for this file; choosing index 2 and calling the slot directly makes cycle 3
        // current, whose residual curve has 31 points.
        QCOMPARE(cycle->count(), 6);
        cycle->setCurrentIndex(2);
        kk->KK_select_cycle();
        QCOMPARE(kk->currentCycle(), 3);
        QCOMPARE(kk->residuals().pointCount(kk->curves().re), 31);
    }

    // The residual table, the picture and the printout; the input file is
    // never overwritten.
    void residualsPictureAndPrint() {
        // The fixture is copied into the temporary home so the refusal to overwrite the input is
        // checked on a file the test owns, not on the shared fixture.
        const QString copy = home_->filePath("dummy.txt");
        QVERIFY(QFile::copy(kData + "/vantorcorr/real_dummy_randles.txt", copy));
        // An empty name with an explicit path makes openData read the copy.
        KkWindow* kk = openKk(QString(), copy);
        QVERIFY(kk);
        const QString table = home_->filePath("residuals.txt");
        // Each entry queued in files answers the next file dialog the window opens.
        prompts_->files = {table};
        find<QPushButton>(*kk, "KK_SAVE_RESIDUALS")->click();
        const QByteArray text = readFile(table);
        QVERIFY(text.startsWith(
            "Freq[Hz]\tReZ[Ohm]\tImZ[Ohm]\tReZfit[Ohm]\tImZfit[Ohm]\tdRe[%]\tdIm[%]\r\n"));
        // 49 CRLF line ends: the header line plus one line for each of the 48 points.
        QCOMPARE(text.count("\r\n"), 49);
        QCOMPARE(prompts_->fileDialogs.back().title, QString("Save residuals."));

        // Bytes of the input before the attempt, compared afterwards to show the refusal wrote
        // nothing.
        const QByteArray before = readFile(copy);
        prompts_->files = {copy};
        find<QPushButton>(*kk, "KK_SAVE_RESIDUALS")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Error!", "The output file is the input file; choose another name."}));
        QCOMPARE(readFile(copy), before);

        const QString picture = home_->filePath("kk.jpg");
        prompts_->files = {picture};
        find<QPushButton>(*kk, "KK_SAVE_PICTURE")->click();
        // QImage loads the saved file; a null image would mean nothing readable was written.
        QVERIFY(!QImage(picture).isNull());
        find<QPushButton>(*kk, "KK_PRINT")->click();
        QCOMPARE(prompts_->printed.size(), std::size_t{1});
        // Exactly one print job, named after the window's object name plus "(full)".
        QCOMPARE(prompts_->printed.back(), QString("KRAMERS_KRONIG (full)"));
    }

    void refusesADataSetWithoutSpectrum() {
        // This file opens as data but holds no spectrum, so the Kramers-Kronig command stops at a
        // warning and creates no window.
        openData("ocp_exposure.txt");
        window_->Kramers_Kronig_test();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "This file doasn't have valid spectrum."}));
        QVERIFY(!window_->findChild<KkWindow*>("KRAMERS_KRONIG"));
        window_->Fit_all_series();
        // A second message shows Fit_all_series refused too; its text is not checked here.
        QCOMPARE(prompts_->messages.size(), std::size_t{2});
        QVERIFY(!window_->findChild<SeriesFitWindow*>("SERIES_FIT"));
    }

    // Every series of the immersion set: table, graph against time, text table.
    void fitAllSeries() {
        openData("eis_immersion_series.txt");
        QAction* item = window_->menuItem("MENU_ANALYSIS_IMPEDANCE_FIT_ALL");
        QVERIFY(item->isEnabled());
        item->trigger();
        auto* series = window_->findChild<SeriesFitWindow*>("SERIES_FIT");
        QVERIFY(series);
        find<QComboBox>(*series, "SERIES_MODEL")->setCurrentIndex(2);  // Rs(P1,R1)
        find<QPushButton>(*series, "SERIES_FIT_ALL")->click();
        // Six rows, the same count the cycle choice offers for this file in
        // cycleChoiceTestsThatSeries.
        QCOMPARE(series->rows().size(), std::size_t{6});
        for (const SeriesFitRow& r : series->rows()) QVERIFY(r.converged());
        auto* table = find<QTableWidget>(*series, "SERIES_TABLE");
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Time [s]"));
        // The status sits in the last column; row 5 is the sixth and last series.
        QCOMPARE(table->item(5, table->columnCount() - 1)->text(), QString("converged"));
        QCOMPARE(find<QLabel>(*series, "SERIES_SUMMARY")->text(),
                 QString("6 series, 0 not converged"));

        auto* parameter = find<QComboBox>(*series, "SERIES_PARAMETER");
        // Four parameters and two x choices; index 3 and index 1 pick the plotted parameter and
        // elapsed time, which the axis title gives in hours.
        QCOMPARE(parameter->count(), 4);
        parameter->setCurrentIndex(3);
        auto* xAxis = find<QComboBox>(*series, "SERIES_X_AXIS");
        QCOMPARE(xAxis->count(), 2);
        xAxis->setCurrentIndex(1);
        QCOMPARE(series->graph().pointCount(series->valuesCurve()), 6);
        QCOMPARE(series->graph().axisTitle(GraphAxis::X), QString("Elapsed time [h]"));
        QCOMPARE(series->failedCurve(), 0);

        const QString out = home_->filePath("series.txt");
        prompts_->files = {out};
        find<QPushButton>(*series, "SERIES_SAVE_TABLE")->click();
        const QByteArray text = readFile(out);
        QVERIFY(text.startsWith("Cycle\tTime[s]\tRs[Ohm*cm2]\tdRs[Ohm*cm2]\t"));
        // Seven CRLF line ends: one header and six series rows.
        QCOMPARE(text.count("\r\n"), 7);
        QVERIFY(prompts_->messages.empty());
    }

  private:
    // QVERIFY inside a helper only returns from the helper, so a failed load lets the calling test
    // go on; the caller's own checks, such as QVERIFY(kk), are what stop it.
    void openData(const QString& name, const QString& path = {}) {
        ReadResult r =
            readDataFile(toPath(path.isEmpty() ? kData + "/vantorcorr/" + name : path), 1);
        QVERIFY(r.data);
        // openDataSet gives the slot index of the new data set; a negative value means it was not
        // taken.
        QVERIFY(window_->openDataSet(std::move(r.data)) >= 0);
    }
    KkWindow* openKk(const QString& name, const QString& path = {}) {
        openData(name, path);
        QAction* item = window_->menuItem("MENU_ANALYSIS_IMPEDANCE_KK");
        // A dimmed item is not triggered; the null return makes the caller's QVERIFY(kk) fail.
        if (!item->isEnabled()) return nullptr;
        item->trigger();
        return window_->findChild<KkWindow*>("KRAMERS_KRONIG");
    }

    // Temporary folder made for each test; QUELLON_HOME points at its prog subfolder.
    std::unique_ptr<QTemporaryDir> home_;
    QString progDir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(KkSeriesTest)
#include "kk_series_test.moc"
