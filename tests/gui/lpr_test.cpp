// The polarisation-resistance window: opened from the menu on a measured
// curve, the line through the window, Stern-Geary with typed slopes, refusals.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "core/analysis/polarisation_resistance.h"
#include "core/analysis/tafel_fit.h"
#include "gui/analysis/lpr_window.h"
#include "gui/analysis/tafel_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

// Finds a descendant control by object name; null when no child has that name.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

double shown(const QObject& parent, const char* name) {
    return find<QLineEdit>(parent, name)->text().toDouble();
}

// File text read as Latin-1, or an empty string when the file cannot be opened.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

}  // namespace

// Both tests build prompts and window on the stack, prompts first, so the window is destroyed
// before the prompts it points to.
class LprTest : public QObject {
    Q_OBJECT

  private slots:
    void measuredCurveFromTheMenu() {
        ScriptedPrompts prompts;
        MainWindow main(&prompts);
        // The queued path answers the open dialog that Open_file shows.
        prompts.files.push_back(
            QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/real_polcurvefit_txt.txt"));
        main.Open_file(FILE_VANTORCORR);
        QVERIFY(main.workspace().currentDataSet());
        main.Polarisation_resistance();
        const auto windows = main.findChildren<LprWindow*>();
        QCOMPARE(windows.size(), 1);
        LprWindow* w = windows.front();
        QVERIFY(w->isVisible());
        // The spin box starts at 10.0; the core call below uses 0.010 on the same data, and the
        // tolerances that follow compare the window's results with that call.
        QCOMPARE(find<QDoubleSpinBox>(*w, "WINDOW_VAL")->value(), 10.0);

        // The same numbers as the core on the same data.
        find<QPushButton>(*w, "ANALYSE")->click();
        TafelData data = *openTafel(*main.workspace().currentDataSet()).data;
        // The core runs with slopes 0.12 and 0.12 so that its Jcorr and B can be compared once the
        // same slopes are typed into the window.
        const LprOutcome core = polarisationResistance(data, 1, 0.010, 0.12, 0.12);
        QVERIFY(core.result);
        // Rp is compared relative to the core value, Ecorr absolutely because the field shows five
        // digits.
        QVERIFY(std::fabs(shown(*w, "RP_VAL") / core.result->Rp - 1.0) < 1e-4);
        QVERIFY(std::fabs(shown(*w, "ECORR_VAL") - core.result->Ecorr) < 1e-5);  // 5 digits shown
        QVERIFY(shown(*w, "RP_SE_VAL") > 0.0);
        QCOMPARE(find<QLineEdit>(*w, "JCORR_VAL")->text(), QString());  // no slopes, no Jcorr
        // Two curves are drawn after a successful analysis.
        QCOMPARE(w->graph().curves().size(), 2);

        find<QLineEdit>(*w, "BA_VAL")->setText("0.12");
        find<QLineEdit>(*w, "BC_VAL")->setText("0.12");
        find<QPushButton>(*w, "ANALYSE")->click();
        QVERIFY(std::fabs(shown(*w, "JCORR_VAL") / core.result->Jcorr - 1.0) < 1e-4);
        QVERIFY(std::fabs(shown(*w, "B_VAL") / core.result->B - 1.0) < 1e-4);

        // Too narrow a window: the message, no results, no graph.
        find<QDoubleSpinBox>(*w, "WINDOW_VAL")->setValue(0.1);
        // With a window of 0.1 the analysis fails: a message asks to widen it, the Rp field is
        // cleared and the graph keeps no curves.
        find<QPushButton>(*w, "ANALYSE")->click();
        QVERIFY(!prompts.messages.empty());
        QVERIFY(prompts.lastMessage().text.contains("Widen the window"));
        QCOMPARE(find<QLineEdit>(*w, "RP_VAL")->text(), QString());
        QCOMPARE(w->graph().curves().size(), 0);

        // A second menu call brings the same window forward.
        main.Polarisation_resistance();
        // Still a single LprWindow child after the second call.
        QCOMPARE(main.findChildren<LprWindow*>().size(), 1);
    }

    // A log-weighted Tafel fit in the Tafel window gives the core's numbers;
    // its slopes reach the LPR window that is open and the one opened later;
    // Jcorr from them gives the rate, and the report, picture and printout.
    void slopesOfTheTafelAnalysisRateAndReport() {
        ScriptedPrompts prompts;
        MainWindow main(&prompts);
        main.setListingPacing(0.0);
        prompts.files.push_back(
            QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/real_polcurvefit_txt.txt"));
        main.Open_file(FILE_VANTORCORR);
        main.Polarisation_resistance();
        LprWindow* lpr = main.findChildren<LprWindow*>().front();
        // The slopes button stays dimmed until a Tafel analysis has produced slopes.
        QVERIFY(!find<QPushButton>(*lpr, "TAFEL_SLOPES")->isEnabled());

        main.Tafel_plot();
        TafelWindow* tafel = main.findChildren<TafelWindow*>().front();
        find<QDoubleSpinBox>(*tafel, "EMIN_VAL")->setValue(-0.63);
        find<QDoubleSpinBox>(*tafel, "EMAX_VAL")->setValue(-0.23);
        auto* weighting = find<QComboBox>(*tafel, "WEIGHTING");
        // The weighting is chosen by its item data, not by position, so the test does not depend
        // on the combo's order.
        weighting->setCurrentIndex(weighting->findData(TAFEL_WEIGHT_LOG));
        find<QPushButton>(*tafel, "ANALYSE")->click();
        // The core fit runs on the range the window itself used, with the same model and
        // weighting; the 1e-12 tolerance expects the very same computation.
        const TafelFitSummary fitted =
            fitTafelRange(tafel->range().E, tafel->range().j, TAFEL_ACTIVATION, nullptr,
                          tafelFitOptions(TAFEL_WEIGHT_LOG));
        QVERIFY(fitted.usable());
        const TafelResult& core = *fitted.result;
        QVERIFY(std::fabs(tafel->result().Ba / core.Ba - 1.0) < 1e-12);
        QVERIFY(std::fabs(tafel->result().Bc / core.Bc - 1.0) < 1e-12);

        // The LPR window that was already open enables its slopes button after the Tafel analysis.
        QVERIFY(find<QPushButton>(*lpr, "TAFEL_SLOPES")->isEnabled());
        lpr->close();
        // Flushing DeferredDelete events destroys a window that close() scheduled with
        // deleteLater, so front() after the next menu call returns the newly opened window, not
        // the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.Polarisation_resistance();
        lpr = main.findChildren<LprWindow*>().front();
        find<QPushButton>(*lpr, "TAFEL_SLOPES")->click();
        // The slopes pass through text fields, so they are compared to 1e-9 rather than 1e-12.
        QVERIFY(std::fabs(shown(*lpr, "BA_VAL") / core.Ba - 1.0) < 1e-9);
        QVERIFY(std::fabs(shown(*lpr, "BC_VAL") / core.Bc - 1.0) < 1e-9);
        find<QPushButton>(*lpr, "ANALYSE")->click();
        QVERIFY(lpr->result() && lpr->result()->hasSlopes);
        const LprResult& r = *lpr->result();
        QVERIFY(std::fabs(r.Ba / core.Ba - 1.0) < 1e-9);
        // Iron by M/(nF), as the Tafel report proposes.
        const double rate = corrosionRate(equivalentFromMolarMass(55.85, 2), r.Jcorr);
        // The expected rate comes from the same core helpers, fed with the Jcorr the window
        // computed.
        QVERIFY(std::fabs(shown(*lpr, "R_VAL") / rate - 1.0) < 1e-4);
        QVERIFY(shown(*lpr, "PEN_VAL") > 0.0);

        QTemporaryDir dir;
        // Both output files live in a temporary folder removed when dir leaves scope.
        const QString reportPath = dir.filePath("lpr.txt"), picturePath = dir.filePath("lpr.jpg");
        prompts.files.push_back(reportPath);
        find<QAction>(*lpr, "SAVE_REPORT")->trigger();
        const QString text = readText(reportPath);
        // The report names where the slopes came from and prints Rp with six significant digits,
        // the same 'g' format used to build the expected line.
        QVERIFY(text.contains("(from the last Tafel analysis)"));
        QVERIFY(text.contains(QStringLiteral("Rp = 1/b = %1 Ohm*cm2").arg(r.Rp, 0, 'g', 6)));
        QVERIFY(text.contains("Corrosion rate = k * Jcorr = "));
        QVERIFY(text.contains("Penetration rate = "));
        prompts.files.push_back(picturePath);
        find<QAction>(*lpr, "SAVE_PICTURE")->trigger();
        QVERIFY(!QImage(picturePath).isNull());
        find<QAction>(*lpr, "PRINT")->trigger();
        QCOMPARE(prompts.printed.back(), QString("LPR"));

        // Typing a slope makes them typed in the report.
        find<QLineEdit>(*lpr, "BA_VAL")->setText("0.1");
        // setText does not emit textEdited, which Qt sends only for user edits, so the signal is
        // emitted by hand to make the window treat the slope as typed.
        emit find<QLineEdit>(*lpr, "BA_VAL")->textEdited("0.1");
        find<QPushButton>(*lpr, "ANALYSE")->click();
        prompts.files.push_back(reportPath);
        find<QAction>(*lpr, "SAVE_REPORT")->trigger();
        // The second report, saved to the same path, replaces the first and must now say the
        // slopes were typed.
        QVERIFY(readText(reportPath).contains("Ba = 0.1 V/decade"));
        QVERIFY(readText(reportPath).contains("(typed)"));
    }
};

QTEST_MAIN(LprTest)
#include "lpr_test.moc"
