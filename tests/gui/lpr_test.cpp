// The polarisation-resistance window: opened from the menu on a measured
// curve, the line through the window, Stern-Geary with typed slopes, refusals.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "core/analysis/polarisation_resistance.h"
#include "gui/analysis/lpr_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

double shown(const QObject& parent, const char* name) {
    return find<QLineEdit>(parent, name)->text().toDouble();
}

}  // namespace

class LprTest : public QObject {
    Q_OBJECT

  private slots:
    void measuredCurveFromTheMenu() {
        ScriptedPrompts prompts;
        MainWindow main(&prompts);
        prompts.files.push_back(
            QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/real_polcurvefit_txt.txt"));
        main.Open_file_VantorCorr();
        QVERIFY(main.workspace().currentDataSet());
        main.Polarisation_resistance();
        const auto windows = main.findChildren<LprWindow*>();
        QCOMPARE(windows.size(), 1);
        LprWindow* w = windows.front();
        QVERIFY(w->isVisible());
        QCOMPARE(find<QDoubleSpinBox>(*w, "WINDOW_VAL")->value(), 10.0);

        // The same numbers as the core on the same data.
        find<QPushButton>(*w, "ANALYSE")->click();
        TafelData data = *openTafel(*main.workspace().currentDataSet()).data;
        const LprOutcome core = polarisationResistance(data, 1, 0.010, 0.12, 0.12);
        QVERIFY(core.result);
        QVERIFY(std::fabs(shown(*w, "RP_VAL") / core.result->Rp - 1.0) < 1e-4);
        QVERIFY(std::fabs(shown(*w, "ECORR_VAL") - core.result->Ecorr) < 1e-5);  // 5 digits shown
        QVERIFY(shown(*w, "RP_SE_VAL") > 0.0);
        QCOMPARE(find<QLineEdit>(*w, "JCORR_VAL")->text(), QString());  // no slopes, no Jcorr
        QCOMPARE(w->graph().curves().size(), 2);

        find<QLineEdit>(*w, "BA_VAL")->setText("0.12");
        find<QLineEdit>(*w, "BC_VAL")->setText("0.12");
        find<QPushButton>(*w, "ANALYSE")->click();
        QVERIFY(std::fabs(shown(*w, "JCORR_VAL") / core.result->Jcorr - 1.0) < 1e-4);
        QVERIFY(std::fabs(shown(*w, "B_VAL") / core.result->B - 1.0) < 1e-4);

        // Too narrow a window: the message, no results, no graph.
        find<QDoubleSpinBox>(*w, "WINDOW_VAL")->setValue(0.1);
        find<QPushButton>(*w, "ANALYSE")->click();
        QVERIFY(!prompts.messages.empty());
        QVERIFY(prompts.lastMessage().text.contains("Widen the window"));
        QCOMPARE(find<QLineEdit>(*w, "RP_VAL")->text(), QString());
        QCOMPARE(w->graph().curves().size(), 0);

        // A second menu call brings the same window forward.
        main.Polarisation_resistance();
        QCOMPARE(main.findChildren<LprWindow*>().size(), 1);
    }
};

QTEST_MAIN(LprTest)
#include "lpr_test.moc"
