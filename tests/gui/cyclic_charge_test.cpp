// The cyclic-charge window: opening from the menu on both battery families,
// the plot types and repetition sequences on the graph, zooming, the graph
// settings, and the text report, picture and printout.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../common/close.h"
#include "core/analysis/cyclic_charge.h"
#include "core/data/family.h"
#include "core/formats/loader.h"
#include "graph_test_data.h"
#include "gui/analysis/cyclic_charge_window.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/view/graph_settings_dialog.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

const QString kVantor = QStringLiteral(QUELLON_TEST_DATA "/vantor0961/cycles.txt");
const QString kDunmar = QStringLiteral(QUELLON_TEST_DATA "/dunmar/sequences.txt");

}  // namespace

class CyclicChargeTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        prompts_ = std::make_unique<ScriptedPrompts>();
        main_ = std::make_unique<MainWindow>(prompts_.get());
    }
    void cleanup() {
        main_.reset();
        prompts_.reset();
    }

    // A Vantor 0961 record through the menus: a modal window on the file,
    // the charge per cycle in green, each plot type titling and scaling Y.
    void opensFromMenuWithPlotTypes() {
        prompts_->files.push_back(kVantor);
        main_->Open_file(FILE_VANTOR0961);
        QVERIFY(main_->menuItem("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE")->isEnabled());
        main_->menuItem("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE")->trigger();
        CyclicChargeWindow* w = window();
        QVERIFY(w);
        QVERIFY(w->isVisible() && w->isModal());
        QCOMPARE(w->windowTitle(), QString("Cyclic charge"));
        QCOMPARE(find<QLineEdit>(*w, "FILE")->text(), kVantor);
        QVERIFY(!find<QComboBox>(*w, "REPETITION")->isVisibleTo(w));
        for (const char* name : {"GRAPH", "ZOOM_PLUS", "ZOOM_MINUS", "DEFAULT_VIEW",
                                 "GRAPH_SETTINGS", "PRINT", "SAVE", "QUIT"})
            QVERIFY2(w->findChild<QWidget*>(name), name);

        auto* type = find<QComboBox>(*w, "PLOT_TYPE");
        QCOMPARE(type->count(), 5);
        const QStringList texts{"Charge [Ah]", "Relative charge [ ]", "Discharge [Ah]",
                                "Relative discharge [ ]", "Discharge/charge [ ]"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(type->itemText(i), texts[i]);
            QCOMPARE(type->itemData(i).toInt(), i + 1);
        }

        PlotView& g = w->graph();
        QCOMPARE(g.curves().size(), 1);
        const int plot = w->seriesPlot();
        QCOMPARE(g.curveStyle(plot).color, QColor(0, 255, 0));
        QCOMPARE(g.curveStyle(plot).marker, Marker::Disc);
        QVERIFY(g.curveStyle(plot).line);
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("cycle"));
        // Cycles 1 to 3 with half a cycle of room on each side.
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).lo, 0.5, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).hi, 3.5, 1e-6, 1.0);

        // Per type: the values, the Y title, and the Y range fixed from the
        // autoscaled one: from 0 with a tenth more room when the values have
        // one sign (or are 0).
        struct Case {
            int index;
            std::vector<double> y;
            double lo, hi;
        };
        const Case cases[] = {
            {0, {1.0, 1.2, 0.9}, 0.0, 1.32},
            {1, {1.0 / 3, 0.4, 0.3}, 0.0, 0.44},
            {2, {-0.8, -0.9, 0.0}, -0.99, 0.0},
            {4, {0.8, 0.75, 0.0}, 0.0, 0.88},
        };
        for (const Case& c : cases) {
            type->setCurrentIndex(c.index);
            QCOMPARE(g.axisTitle(GraphAxis::Y1), texts[c.index]);
            QCOMPARE(g.curves().size(), 1);
            const int id = w->seriesPlot();
            QCOMPARE(g.pointCount(id), static_cast<int>(c.y.size()));
            for (int i = 0; i < g.pointCount(id); ++i) {
                QCOMPARE(g.point(id, i).x(), double(i + 1));
                QUELLON_VERIFY_CLOSE(g.point(id, i).y(), c.y[static_cast<std::size_t>(i)], 1e-6,
                                     1.0);
            }
            QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).lo, c.lo, 1e-6, 1.0);
            QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).hi, c.hi, 1e-6, 1.0);
        }

        // The menu again: one window.
        main_->Cyclic_charge();
        QCOMPARE(main_->findChildren<CyclicChargeWindow*>().size(), 1);
    }

    // A DUNMAR record: "ALL" and the sequences, each drawn on its own rows.
    void dunmarSequences() {
        prompts_->files.push_back(kDunmar);
        main_->Open_file(FILE_DUNMAR);
        main_->Cyclic_charge();
        CyclicChargeWindow* w = window();
        QVERIFY(w);
        auto* repetition = find<QComboBox>(*w, "REPETITION");
        QVERIFY(repetition->isVisibleTo(w));
        const QStringList labels{"ALL", "R: 1  S: 1", "R: 1  S: 3", "R: 3  S: 4"};
        const QList<int> rows{0, 0, 6, 12};
        QCOMPARE(repetition->count(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(repetition->itemText(i), labels[i]);
            QCOMPARE(repetition->itemData(i).toInt(), rows[i]);
        }
        QCOMPARE(repetition->currentIndex(), 0);
        PlotView& g = w->graph();
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("Repeat No"));
        // All rows: the repeat numbers go back and forth, each run is a point.
        QCOMPARE(g.curveX(w->seriesPlot()), (std::vector<double>{1, 2, 1, 2, 0, 3}));

        find<QComboBox>(*w, "PLOT_TYPE")->setCurrentIndex(1);
        repetition->setCurrentIndex(2);
        QCOMPARE(g.curveX(w->seriesPlot()), (std::vector<double>{1, 2}));
        QUELLON_VERIFY_CLOSE(g.curveY(w->seriesPlot())[0], 1.0, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.curveY(w->seriesPlot())[1], 0.3 / 0.7, 1e-6, 1.0);

        // Nothing negative in the third sequence: no relative discharge to show.
        find<QComboBox>(*w, "PLOT_TYPE")->setCurrentIndex(3);
        repetition->setCurrentIndex(3);
        QCOMPARE(g.pointCount(w->seriesPlot()), 0);
        QVERIFY(std::isfinite(g.range(GraphAxis::Y1).lo) &&
                std::isfinite(g.range(GraphAxis::Y1).hi));
        QVERIFY(prompts_->messages.empty());
    }

    // Any other family: the message, and an empty window that stays open.
    void otherFamilyRefused() {
        GraphSettings settings;
        ScriptedPrompts p;
        auto data = test::kelmodSet("/data/spectrum.txt");
        QPointer<CyclicChargeWindow> w = CyclicChargeWindow::open(*data, settings, p);
        QVERIFY(w && w->isVisible());
        QCOMPARE(p.messages, (std::vector<Shown>{{"Error", "Bad file type."}}));
        QVERIFY(w->graph().curves().isEmpty());
        find<QComboBox>(*w, "PLOT_TYPE")->setCurrentIndex(2);
        QCOMPARE(p.messages.size(), std::size_t(2));
        delete w;
    }

    void zoomAndDefaultView() {
        GraphSettings settings;
        ScriptedPrompts p;
        std::unique_ptr<CyclicChargeWindow> w(open(kVantor, settings, p));
        QVERIFY(w);
        PlotView& g = w->graph();
        const AxisRange x0 = g.range(GraphAxis::X), y0 = g.range(GraphAxis::Y1);
        QVERIFY(g.cursorVisible(1) && g.cursorVisible(2));

        // In: the cursor rectangle, whichever cursor is where.
        g.setCursorPosition(1, 2.5, 0.2);
        g.setCursorPosition(2, 1.5, 1.0);
        find<QPushButton>(*w, "ZOOM_PLUS")->click();
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).lo, 1.5, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).hi, 2.5, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).lo, 0.2, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).hi, 1.0, 1e-6, 1.0);

        // Out with the cursors on the middle half: the view becomes that half of the new one.
        g.setCursorPosition(1, 1.75, 0.4);
        g.setCursorPosition(2, 2.25, 0.8);
        find<QPushButton>(*w, "ZOOM_MINUS")->click();
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).lo, 1.0, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).hi, 3.0, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).lo, -0.2, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).hi, 1.4, 1e-6, 1.0);

        // Cursors on one vertical line: neither zoom changes the view.
        const AxisRange x1 = g.range(GraphAxis::X), y1 = g.range(GraphAxis::Y1);
        g.setCursorPosition(1, 2.0, 0.1);
        g.setCursorPosition(2, 2.0, 0.9);
        find<QPushButton>(*w, "ZOOM_PLUS")->click();
        find<QPushButton>(*w, "ZOOM_MINUS")->click();
        QCOMPARE(g.range(GraphAxis::X), x1);
        QCOMPARE(g.range(GraphAxis::Y1), y1);

        // Default view: linear axes and the opening ranges.
        g.setLogarithmic(GraphAxis::Y1, true);
        find<QPushButton>(*w, "DEFAULT_VIEW")->click();
        QVERIFY(!g.isLogarithmic(GraphAxis::Y1) && !g.isLogarithmic(GraphAxis::X));
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).lo, x0.lo, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).hi, x0.hi, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).lo, y0.lo, 1e-6, 1.0);
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::Y1).hi, y0.hi, 1e-6, 1.0);
    }

    // The shared dialog works on this graph and keeps its record.
    void graphSettings() {
        GraphSettings settings;
        ScriptedPrompts p;
        std::unique_ptr<CyclicChargeWindow> w(open(kVantor, settings, p));
        find<QPushButton>(*w, "GRAPH_SETTINGS")->click();
        GraphSettingsDialog* dialog = w->settingsDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Graph settings - cyclic charge"));
        const bool grid = w->graph().grid(GraphAxis::Y1);
        QCOMPARE(find<QCheckBox>(*dialog, "Y1_GRID")->isChecked(), grid);
        find<QCheckBox>(*dialog, "Y1_GRID")->click();
        find<QCheckBox>(*dialog, "SET_LABEL_Y1")->click();
        find<QLineEdit>(*dialog, "LABEL_Y1")->setText("Q [Ah]");
        find<QPushButton>(*dialog, "OK")->click();
        QVERIFY(p.messages.empty());
        QCOMPARE(w->graph().grid(GraphAxis::Y1), !grid);
        QCOMPARE(w->graph().axisTitle(GraphAxis::Y1), QString("Q [Ah]"));
        QVERIFY(settings.y1.grid == !grid && settings.y1.titleOn);
    }

    // Save as text (the plotted points only), as a picture, cancelled; print; quit.
    void saveReportsPrintQuit() {
        QTemporaryDir dir;
        const QString source = dir.filePath("sequences.01.txt");
        QVERIFY(QFile::copy(kDunmar, source));
        GraphSettings settings;
        ScriptedPrompts p;
        QPointer<CyclicChargeWindow> w = CyclicChargeWindow::open(
            *readDataFile(source.toStdString(), FILE_DUNMAR).data, settings, p);
        QVERIFY(w);
        find<QComboBox>(*w, "PLOT_TYPE")->setCurrentIndex(4);  // the repeat-0 run has no ratio

        const QString text = dir.filePath("report.txt");
        p.choices.push_back(0);
        p.files.push_back(text);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(p.questions.back(), (Shown{"Select option.", "Save report as"}));
        QCOMPARE(p.fileDialogs.back(), (Shown{"Save report file.", "*.txt (*.txt)"}));
        QCOMPARE(p.fileDialogStarts.back(), dir.filePath("sequences_cyclic_charge.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const std::string expected =
            cyclicChargeReport("Discharge/charge [ ]", w->graph().curveX(w->seriesPlot()),
                               w->graph().curveY(w->seriesPlot()));
        QCOMPARE(bytes.toStdString(), expected);
        QVERIFY(bytes.contains("Number of results : 5\r\n"));
        QVERIFY(
            bytes.contains("Index\t\tCycle\t\tDischarge/charge [ ]\r\n1\t\t1\t\t7.500000e-01\r\n"));

        const QString picture = dir.filePath("report.jpg");
        p.choices.push_back(1);
        p.files.push_back(picture);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(p.fileDialogs.back(), (Shown{"Save report file.", "*.jpg (*.jpg)"}));
        QCOMPARE(p.fileDialogStarts.back(), dir.filePath("sequences_cyclic_charge.jpg"));
        QVERIFY(!QImage(picture).isNull());

        // Cancel, or the box closed: no file dialog.
        const std::size_t dialogs = p.fileDialogs.size();
        p.choices.push_back(2);
        find<QPushButton>(*w, "SAVE")->click();
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(p.fileDialogs.size(), dialogs);
        // A text file that cannot be written: said so.
        p.choices.push_back(0);
        p.files.push_back(dir.filePath("missing/report.txt"));
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(p.lastMessage(), (Shown{"Error.", "Can't write to file."}));

        find<QPushButton>(*w, "PRINT")->click();
        QCOMPARE(p.printed, (std::vector<QString>{"CYC_CHARGE"}));

        find<QPushButton>(*w, "QUIT")->click();
        QTRY_VERIFY(!w);
    }

  private:
    CyclicChargeWindow* window() const {
        for (CyclicChargeWindow* w : main_->findChildren<CyclicChargeWindow*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    // A window on a fixture, not deleted on close.
    static CyclicChargeWindow* open(const QString& path, GraphSettings& settings, Prompts& p) {
        ReadResult read = readDataFile(path.toStdString(), FILE_VANTOR0961);
        if (!read.data) return nullptr;
        CyclicChargeWindow* w = CyclicChargeWindow::open(*read.data, settings, p);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> main_;
};

QTEST_MAIN(CyclicChargeTest)
#include "cyclic_charge_test.moc"
