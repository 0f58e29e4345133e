// The mean value window (MEAN) and the summary report (SUM_REPORT with
// SUM_SET_GR and the bar dialog): opening from the menu with the shipped
// macros, recomputing on every control, the equation's messages, macros
// saved to and deleted from config.ini, the authorization block, reports,
// pictures and printing; loading, removing and editing bars.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../common/close.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/data/family.h"
#include "core/stats/mean_value_report.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"
#include "gui/stats/mean_value_window.h"
#include "gui/stats/summary_report_window.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Tests the mean value window and the summary report window through a MainWindow whose dialogs are
// answered by ScriptedPrompts, reading controls by object name and checking the computed results.
// init gives each test a fresh temporary QUELLON_HOME with a newly written config.ini, new prompts
// and a new main window. cleanup destroys them in reverse order, so no window outlives the prompts
// it uses or the directory it writes to. Each test queues answers in prompts_ (files, choices,
// confirms, prompts) before clicking a control, then checks the recorded messages, questions and
// file dialogs. writeReport produces report files with the core writer for the summary tests.
const QString kExposure = QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/ocp_exposure.txt");

template <typename T>
T* find(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) qWarning("no control %s", name);
    return found;
}

double shown(const QObject& parent, const char* name) {
    return find<QLineEdit>(parent, name)->text().toDouble();
}

// Reads the whole file, splits it with LineCursor and decodes each line from CP1252; an unreadable
// file gives an empty list, which shows up as a size mismatch in the comparisons.
QStringList fileLines(const QString& path) {
    const auto bytes = readWholeFile(toPath(path));
    QStringList lines;
    if (!bytes) return lines;
    LineCursor cursor(*bytes);
    std::string_view line;
    while (cursor.next(line)) lines << fromCp1252(line);
    return lines;
}

// Commits a text typed into a line edit.
void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    // setText does not emit editingFinished, so the signal is emitted by hand to trigger the same
    // handling as pressing Enter or leaving the field.
    emit field->editingFinished();
}

}  // namespace

class StatsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("QUELLON_HOME", home_->path().toLocal8Bit());
        // Requiring Written, rather than just success, proves that the config was created fresh in
        // the new home and not found there already.
        QCOMPARE(ensureConfigFile(toPath(home_->path())), EnsureResult::Written);
        prompts_ = std::make_unique<ScriptedPrompts>();
        main_ = std::make_unique<MainWindow>(prompts_.get());
    }
    // The main window is released before the prompts it was given and before the home directory
    // its windows write config.ini into.
    void cleanup() {
        main_.reset();
        prompts_.reset();
        home_.reset();
    }

    // ---------------------------------------------------------------- MEAN

    // From the menu: the sample, the shipped macros, the first one applied
    // and computed, the table and the graph.
    void meanOpensWithTheShippedMacro() {
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), kExposure);
        QCOMPARE(find<QLineEdit>(*w, "SAMPLE_FILE")->text(), QString("ocp_exposure.txt"));
        QCOMPARE(find<QLineEdit>(*w, "SAMPLE_MATERIAL")->text(), QString("S235"));
        QCOMPARE(find<QLineEdit>(*w, "SAMPLE_TEMP")->text(), QString("23.0"));
        auto* macros = find<QComboBox>(*w, "SELECT_MACRO");
        QCOMPARE(macros->count(), 3);
        QCOMPARE(macros->currentText(), QString("ASTM G69-97_60min"));
        QVERIFY(find<QPushButton>(*w, "MACRO_DELETE")->isEnabled());
        QCOMPARE(find<QComboBox>(*w, "COLUMN_A")->count(), 11);
        QCOMPARE(find<QComboBox>(*w, "COLUMN_B")->currentText(), QString("Uwe[V]"));
        QCOMPARE(find<QComboBox>(*w, "COLUMN_X")->currentText(), QString("B"));
        QCOMPARE(find<QDoubleSpinBox>(*w, "FIRST_POINT")->value(), 1800.0);
        QCOMPARE(find<QSpinBox>(*w, "POINTS_NUMBER")->value(), 7);
        QCOMPARE(find<QLineEdit>(*w, "X_NAME")->text(), QString("E corr [V]"));
        QVERIFY(!find<QLineEdit>(*w, "X_EQUATION")->isEnabled());

        const MeanValueResult& r = w->result();
        QCOMPARE(r.samples(), 7);
        QUELLON_VERIFY_CLOSE(shown(*w, "X_MEAN"), r.mean, 1e-5, 1e-7);
        QUELLON_VERIFY_CLOSE(shown(*w, "X_STD_DEV"), r.stdDev, 1e-5, 1e-7);
        QUELLON_VERIFY_CLOSE(shown(*w, "X_MIN"), r.min, 1e-5, 1e-7);
        auto* table = find<QTableView>(*w, "DATA_TABLE");
        QCOMPARE(table->model()->rowCount(), 7);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("Uwe[V]"));
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QString("X-Xmean"));
        // After computing, the table's current row is the last sample, row 6 of 7.
        QCOMPARE(table->currentIndex().row(), 6);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QString("1800"));

        // Red X against A (the time), the green mean line across the axis.
        PlotView& g = w->graph();
        QCOMPARE(g.pointCount(w->dataPlot()), 7);
        QCOMPARE(g.curveX(w->dataPlot()).front(), 1800.0);
        QCOMPARE(g.curveStyle(w->dataPlot()).color, QColor(255, 0, 0));
        QCOMPARE(g.curveStyle(w->dataPlot()).marker, Marker::Disc);
        QCOMPARE(g.curveLegend(w->meanPlot()), QString("Xmean"));
        QCOMPARE(g.curveStyle(w->meanPlot()).color, QColor(0, 255, 0));
        QCOMPARE(g.curveY(w->meanPlot()).front(), r.mean);
        // Each end of the X range is widened by 10 % of its own value: the seven samples run from
        // 1800 s to 1800 + 6 × 300 = 3600 s, giving 0.9 × 1800 = 1620 and 1.1 × 3600 = 3960.
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).lo, 1620.0, 1e-12, 1.0);  // 10 % wider
        QUELLON_VERIFY_CLOSE(g.range(GraphAxis::X).hi, 3960.0, 1e-12, 1.0);
        QCOMPARE(g.axisTitle(GraphAxis::Y1), QString("E corr [V]"));
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("time[s]"));

        // Another horizontal axis redraws against C.
        find<QComboBox>(*w, "BOTTOM_AXIS")->setCurrentIndex(2);
        QCOMPARE(g.axisTitle(GraphAxis::X), QString("temp[*C]"));
        QCOMPARE(g.curveX(w->dataPlot()).front(), w->result().c.front());

        // Another macro: 3 samples from 3000 s.
        macros->setCurrentIndex(1);
        QCOMPARE(w->result().samples(), 3);
        QCOMPARE(w->result().a.front(), 3000.0);
    }

    void meanRecomputesAndShowsTheEquationsMessages() {
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        // Moving the first point to 0 s makes A zero in the first row, so the B/A choice below
        // divides by zero.
        find<QDoubleSpinBox>(*w, "FIRST_POINT")->setValue(0.0);
        QCOMPARE(w->result().a.front(), 0.0);
        auto* x = find<QComboBox>(*w, "COLUMN_X");

        // B/A with A = 0 (the time of the first row).
        x->setCurrentIndex(x->findText("B/A"));
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error!", "Illegal division by zero operation"}));
        QCOMPARE(w->result().samples(), 0);
        QCOMPARE(find<QTableView>(*w, "DATA_TABLE")->model()->rowCount(), 0);
        QCOMPARE(shown(*w, "X_MEAN"), 0.0);
        QCOMPARE(shown(*w, "X_MAX"), 0.0);
        QVERIFY(w->graph().curves().isEmpty());

        // The equation: enabled only for its choice.
        auto* equation = find<QLineEdit>(*w, "X_EQUATION");
        x->setCurrentIndex(x->findData(X_CHOICE_EQUATION));
        QVERIFY(equation->isEnabled());
        type(equation, "sqrt(C");
        // The unbalanced bracket and the bad format use different titles, "Error." and "Error!",
        // and both are checked exactly.
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Error.", "Wrong number of opening and closing brackets"}));
        type(equation, "-C");
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error!", "Wrong format of X equation"}));
        // An unchanged message count shows that a valid equation raises no dialog; with C*1000,
        // each x is 1000 times its c.
        const std::size_t shownBefore = prompts_->messages.size();
        type(equation, "C*1000");
        QCOMPARE(prompts_->messages.size(), shownBefore);
        QCOMPARE(w->result().samples(), 7);
        QUELLON_VERIFY_CLOSE(w->result().x[0], w->result().c[0] * 1000.0, 1e-12, 1.0);
        // Returning to choice 0 both disables the equation and clears its text.
        x->setCurrentIndex(0);
        QVERIFY(!equation->isEnabled());
        QVERIFY(equation->text().isEmpty());

        // Fewer samples wanted, another step.
        find<QSpinBox>(*w, "POINTS_NUMBER")->setValue(2);
        QCOMPARE(w->result().samples(), 2);
        find<QDoubleSpinBox>(*w, "POINTS_TIME")->setValue(60.0);
        QCOMPARE(w->result().a[1], 60.0);
    }

    // X_NAME: the placeholder gives way on focus and comes back when left
    // empty; the Y-axis title follows the committed name.
    void meanXNamePlaceholder() {
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        auto* name = find<QLineEdit>(*w, "X_NAME");
        // Committing the placeholder text itself counts as no name, so the Y1 title falls back to
        // "X".
        type(name, "Name [unit]");
        QCOMPARE(w->graph().axisTitle(GraphAxis::Y1), QString("X"));
        // The focus events are sent directly, since the window is not shown and cannot take real
        // focus.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(name, &in);
        QVERIFY(name->text().isEmpty());
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(name, &out);
        QCOMPARE(name->text(), QString("Name [unit]"));
        type(name, "Ecorr [mV]");
        QCOMPARE(w->graph().axisTitle(GraphAxis::Y1), QString("Ecorr [mV]"));
        // A real name stays in place on focus in; only the placeholder is cleared.
        QCoreApplication::sendEvent(name, &in);
        QCOMPARE(name->text(), QString("Ecorr [mV]"));
    }

    void meanMacrosSavedAndDeleted() {
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        auto* macros = find<QComboBox>(*w, "SELECT_MACRO");
        find<QSpinBox>(*w, "POINTS_NUMBER")->setValue(4);
        auto* x = find<QComboBox>(*w, "COLUMN_X");
        x->setCurrentIndex(x->findData(X_CHOICE_EQUATION));
        type(find<QLineEdit>(*w, "X_EQUATION"), "B*1000");

        // The answer to the name prompt is queued before the click; the new macro joins the three
        // shipped ones and becomes current.
        prompts_->prompts.push_back(QString("mV drift"));
        find<QPushButton>(*w, "MACRO_NEW")->click();
        QCOMPARE(prompts_->questions.back(), (Shown{"New macro", "Enter the name:"}));
        QCOMPARE(macros->count(), 4);
        QCOMPARE(macros->currentText(), QString("mV drift"));
        const std::string config = readWholeFile(configPath(toPath(home_->path()))).value_or("");
        // The saved block is matched byte for byte, CRLF included, as a substring of config.ini:
        // the quoted name, the first point, step and count (1800, 300 and 4), the X name, the
        // quoted equation B*1000 and the closing line.
        QVERIFY(config.find("  \"mV drift\";1\r\n  1.800E+03;3.000E+02;4\r\n  2;4;6;100;1\r\n"
                            "  \"E corr [V]\"\r\n  \"B*1000\"\r\n  1\r\n") != std::string::npos);

        // Refused names change nothing.
        prompts_->prompts.push_back(QString());
        find<QPushButton>(*w, "MACRO_NEW")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "Enter the name."}));
        prompts_->prompts.push_back(QString("mV drift"));
        find<QPushButton>(*w, "MACRO_NEW")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "\"mV drift\" name already exists"}));
        prompts_->prompts.push_back(std::nullopt);  // cancelled
        find<QPushButton>(*w, "MACRO_NEW")->click();
        QCOMPARE(macros->count(), 4);

        // A reopened window finds it and applies it with its equation.
        w->close();
        w = openMean();
        macros = find<QComboBox>(*w, "SELECT_MACRO");
        macros->setCurrentIndex(macros->findText("mV drift"));
        QCOMPARE(find<QLineEdit>(*w, "X_EQUATION")->text(), QString("B*1000"));
        QVERIFY(find<QLineEdit>(*w, "X_EQUATION")->isEnabled());
        QCOMPARE(w->result().samples(), 4);

        // Deleting asks first; "no" keeps it.
        prompts_->confirms.push_back(false);
        find<QPushButton>(*w, "MACRO_DELETE")->click();
        QCOMPARE(prompts_->questions.back(),
                 (Shown{"Warning.", "Do you really want to delete this macro?"}));
        QCOMPARE(macros->count(), 4);
        for (int left = 3; left >= 0; --left) {
            prompts_->confirms.push_back(true);
            find<QPushButton>(*w, "MACRO_DELETE")->click();
            QCOMPARE(macros->count(), left);
        }
        // With no macros left, the delete button is disabled and config.ini parses to an empty
        // macro list.
        QVERIFY(!find<QPushButton>(*w, "MACRO_DELETE")->isEnabled());
        QVERIFY(parseMeanValueMacros(readWholeFile(configPath(toPath(home_->path()))).value_or(""))
                    .empty());
    }

    void meanRefusesMacrosOutOfRange() {
        const std::string dir = toPath(home_->path());
        std::string text = readWholeFile(configPath(dir)).value_or("");
        // Inserts a macro named odd with X choice 77 just before the end marker of the mean value
        // macro section, then writes config.ini back.
        text.insert(text.find("End mean value macro"),
                    " Begin macro\r\n  \"odd\";1\r\n  0.000E+00;1.000E+00;5\r\n  2;4;6;77;1\r\n"
                    "  \"\"\r\n  \"\"\r\n  1\r\n End macro\r\n");
        QVERIFY(replaceConfig(dir, text));
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        // Opening the window gives exactly one Warning naming the macro and its X choice, and the
        // list keeps only the three shipped macros.
        QCOMPARE(prompts_->messages.size(), std::size_t{1});
        QCOMPARE(prompts_->lastMessage().title, QString("Warning"));
        QVERIFY(prompts_->lastMessage().text.contains("\"odd\": X choice 77"));
        QCOMPARE(find<QComboBox>(*w, "SELECT_MACRO")->count(), 3);
    }

    void meanAuthorizationReportPictureAndPrint() {
        MeanValueWindow* w = openMean();
        QVERIFY(w);
        auto* annotation = find<QPlainTextEdit>(*w, "ANNOTATION");
        // Until AUTHORIZATION is checked, the annotation is read-only and DATA_VALID is disabled;
        // checking it fills SIGN_DATE with a yyyy-MM-dd hh:mm stamp.
        QVERIFY(annotation->isReadOnly());
        QVERIFY(!find<QCheckBox>(*w, "DATA_VALID")->isEnabled());
        find<QCheckBox>(*w, "AUTHORIZATION")->setChecked(true);
        QVERIFY(!annotation->isReadOnly());
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")
                    .match(find<QLineEdit>(*w, "SIGN_DATE")->text())
                    .hasMatch());
        find<QCheckBox>(*w, "DATA_VALID")->setChecked(true);
        annotation->setPlainText("first line\nsecond line\n");
        find<QLineEdit>(*w, "SIGN_NAME")->setText("A. Kowalska");
        find<QLineEdit>(*w, "SAMPLE_MATERIAL")->setText("S235 ground");

        QTemporaryDir out;
        const QString text = out.filePath("exposure_mv_rep.txt");
        // Choice 0 selects the text report; the file dialog starts beside the data file, at its
        // base name followed by _mv_rep.txt.
        prompts_->choices.push_back(0);
        prompts_->files.push_back(text);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->questions.back(), (Shown{"Select option.", "Save report as"}));
        QCOMPARE(prompts_->fileDialogs.back().title, QString("Save report as text"));
        QCOMPARE(prompts_->fileDialogStarts.back(),
                 QString(QUELLON_TEST_DATA "/vantorcorr/ocp_exposure_mv_rep.txt"));
        const QStringList lines = fileLines(text);
        // The file must have exactly as many lines as the core's meanValueReportLines produces for
        // the same report and result.
        const std::vector<std::string> expected = meanValueReportLines(w->report(), w->result());
        QCOMPARE(lines.size(), static_cast<qsizetype>(expected.size()));
        QVERIFY(lines.contains("Material of sample : \"S235 ground\""));
        QVERIFY(lines.contains("mean E corr [V] : " + QString::asprintf("%.5E", w->result().mean)));
        // The last six lines are the authorization block; the two-line annotation, whose trailing
        // newline is dropped, becomes a quoted first line and an indented continuation line.
        const QStringList tail = lines.mid(lines.size() - 6);
        QCOMPARE(tail, (QStringList{"Authorization : 1", "Data valid : 1",
                                    "Annotation : \"first line\"", "           : \"second line\"",
                                    "Date : \"" + find<QLineEdit>(*w, "SIGN_DATE")->text() + "\"",
                                    "Name : \"A. Kowalska\""}));

        const QString picture = out.filePath("exposure_mv_rep.jpg");
        // Choice 1 saves a picture of the window at its own size.
        prompts_->choices.push_back(1);
        prompts_->files.push_back(picture);
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->fileDialogs.back().title, QString("Save report as picture"));
        QVERIFY(prompts_->fileDialogStarts.back().endsWith("ocp_exposure_mv_rep.jpg"));
        QCOMPARE(QImage(picture).size(), w->size());

        const std::size_t dialogs = prompts_->fileDialogs.size();
        // Choice 2 cancels before any file dialog opens, so the dialog count is unchanged.
        prompts_->choices.push_back(2);  // cancel
        find<QPushButton>(*w, "SAVE")->click();
        QCOMPARE(prompts_->fileDialogs.size(), dialogs);

        find<QPushButton>(*w, "PRINT")->click();
        QCOMPARE(prompts_->printed.back(), QString("MEAN (full)"));
        // QPointer becomes null once the window is destroyed; QTRY_VERIFY polls because the
        // deletion can happen from the event loop rather than during the click.
        QPointer<MeanValueWindow> watch(w);
        find<QPushButton>(*w, "EXIT")->click();
        QTRY_VERIFY(!watch);
    }

    // ---------------------------------------------------------------- SUM_REPORT

    void summaryLoadsReportsAndDrawsBars() {
        QTemporaryDir out;
        // Report a has a mean of -0.4 and report b a mean of 2/3, with three samples, so b sets
        // the table height.
        const QString a = writeReport(out, "a_mv_rep.txt", {-0.5, -0.3});
        const QString b = writeReport(out, "b_mv_rep.txt", {0.25, 0.75, 1.0});
        SummaryReportWindow* w = openSummary();
        QVERIFY(w);
        prompts_->files = {a, b};
        find<QPushButton>(*w, "ADD_DATA")->click();
        QCOMPARE(prompts_->fileDialogs.back().title, QString("Open Mean value report file"));
        find<QPushButton>(*w, "ADD_DATA")->click();
        QCOMPARE(w->summary().count(), 2);

        auto* table = find<QTableView>(*w, "TABLE");
        QCOMPARE(table->model()->columnCount(), 2);
        // One table column per report and one row per sample, with three rows here; the shorter
        // column a shows an empty cell in row 2.
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("Plot 2"));
        QCOMPARE(table->model()->index(2, 0).data().toString(), QString());
        // XMEAN_ALL averages the report means: (-0.4 + 0.6667) / 2 = 0.1333. For two values, the
        // population deviation is half their difference: (0.6667 + 0.4) / 2 = 0.5333.
        QUELLON_VERIFY_CLOSE(shown(*w, "XMEAN_ALL"), (-0.4 + 2.0 / 3.0) / 2.0, 1e-5, 1e-7);
        QUELLON_VERIFY_CLOSE(shown(*w, "XSTDDEV_ALL"), (2.0 / 3.0 + 0.4) / 2.0, 1e-5,
                             1e-7);  // N: half the gap
        QCOMPARE(shown(*w, "XMIN_ALL"), -0.4);
        QCOMPARE(shown(*w, "PLOT_NUMBER"), 1.0);
        QCOMPARE(shown(*w, "X_MEAN"), -0.4);
        // Selecting a cell in column 1 switches PLOT_NUMBER and the per-report fields to report b,
        // whose maximum is 1.0.
        table->setCurrentIndex(table->model()->index(0, 1));
        QCOMPARE(shown(*w, "PLOT_NUMBER"), 2.0);
        QCOMPARE(shown(*w, "X_MAX"), 1.0);

        // One red bar per report from 0 to its mean, its value at the far end.
        PlotView& g = w->graph();
        const SummaryEntry& first = w->summary().entries()[0];
        QVERIFY(g.isBar(first.plot));
        // Bar 1 spans x from 0.65 to 1.35, that is 0.7 wide and centred on 1, and runs in y from 0
        // to its mean of -0.4.
        QUELLON_VERIFY_CLOSE(g.curveX(first.plot)[0], 0.65, 1e-5, 1e-7);
        QUELLON_VERIFY_CLOSE(g.curveX(first.plot)[1], 1.35, 1e-5, 1e-7);
        QCOMPARE(g.curveY(first.plot), (std::vector<double>{0.0, -0.4}));
        QCOMPARE(g.barFill(first.plot), QColor(255, 0, 0));
        QCOMPARE(g.curveLegend(first.plot), QString("1. a_mv_rep.txt"));
        QCOMPARE(g.curveText(w->textPlot(0)), QString("-0.400"));
        // The value label sits below a negative bar and above a positive one.
        QVERIFY(g.textBelow(w->textPlot(0)));
        QVERIFY(!g.textBelow(w->textPlot(1)));
        QCOMPARE(g.axisTitle(GraphAxis::Y1), QString("E corr [V]"));
        QCOMPARE(g.range(GraphAxis::X).lo, 0.0);
        QCOMPARE(g.range(GraphAxis::X).hi, 3.0);
        QVERIFY(g.range(GraphAxis::Y1).lo < -0.4 && g.range(GraphAxis::Y1).hi > 2.0 / 3.0);
        QCOMPARE(w->yRange().first, g.range(GraphAxis::Y1).lo);

        // The refusals.
        prompts_->files = {QStringLiteral(QUELLON_TEST_DATA "/vantorcorr/ocp_exposure.txt")};
        find<QPushButton>(*w, "ADD_DATA")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "No data in file " QUELLON_TEST_DATA
                                                           "/vantorcorr/ocp_exposure.txt."}));
        // Copies of report a fill the remaining slots; the next click is refused with a message
        // before any file dialog opens.
        while (w->summary().count() < kSummarySlots) {
            prompts_->files = {a};
            find<QPushButton>(*w, "ADD_DATA")->click();
        }
        const std::size_t dialogs = prompts_->fileDialogs.size();
        find<QPushButton>(*w, "ADD_DATA")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"Error.", "Too many open files"}));
        QCOMPARE(prompts_->fileDialogs.size(), dialogs);  // not even asked
    }

    void summaryRemovesAndRenumbers() {
        QTemporaryDir out;
        SummaryReportWindow* w = openSummary();
        for (int i = 1; i <= 3; ++i) {
            // Report ri holds the single value i, so r1 to r3 have means 1, 2 and 3.
            prompts_->files = {writeReport(out, QString("r%1.txt").arg(i), {double(i)})};
            find<QPushButton>(*w, "ADD_DATA")->click();
        }
        auto* table = find<QTableView>(*w, "TABLE");
        table->setCurrentIndex(table->model()->index(0, 0));
        // Deleting the first report renumbers the rest: r3's legend becomes "2. r3.txt", and the
        // overall mean is (2 + 3) / 2 = 2.5.
        find<QPushButton>(*w, "DELETE_DATA")->click();
        QCOMPARE(w->summary().count(), 2);
        QCOMPARE(table->model()->columnCount(), 2);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QString("Plot 1"));
        QCOMPARE(w->summary().entries()[1].column, 1);
        QCOMPARE(w->summary().entries()[2].column, 2);
        QCOMPARE(w->graph().curveLegend(w->summary().entries()[2].plot), QString("2. r3.txt"));
        QUELLON_VERIFY_CLOSE(shown(*w, "XMEAN_ALL"), 2.5, 1e-5, 1e-7);
        QCOMPARE(shown(*w, "X_MEAN"), 2.0);
        table->setCurrentIndex(table->model()->index(0, 1));
        find<QPushButton>(*w, "DELETE_DATA")->click();
        find<QPushButton>(*w, "DELETE_DATA")->click();
        // With every report removed, the table, the fields and the graph are all empty, and the
        // fields read 0.
        QCOMPARE(w->summary().count(), 0);
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(shown(*w, "XMEAN_ALL"), 0.0);
        QCOMPARE(shown(*w, "PLOT_NUMBER"), 0.0);
        QVERIFY(w->graph().curves().isEmpty());
    }

    // A double click on a bar opens its dialog; legend and colours come back
    // into the report.
    void summaryBarsEditedOnTheGraph() {
        QTemporaryDir out;
        SummaryReportWindow* w = openSummary();
        prompts_->files = {writeReport(out, "a.txt", {0.5}), writeReport(out, "b.txt", {1.0})};
        find<QPushButton>(*w, "ADD_DATA")->click();
        find<QPushButton>(*w, "ADD_DATA")->click();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PlotView& g = w->graph();
        const int bar = w->summary().entries()[1].plot;
        // Data point (2.0, 0.5) lies inside the second bar, which runs from 0 to 1.0 around x = 2;
        // pixelOf converts it to canvas pixels for the double click.
        const QPoint inside = g.pixelOf(GraphAxis::Y1, 2.0, 0.5);
        QTest::mouseDClick(g.canvas(), Qt::LeftButton, {}, inside);
        BarEditDialog* dialog = w->barDialog();
        QVERIFY(dialog);
        QCOMPARE(find<QLineEdit>(*dialog, "LEGEND")->text(), QString("2. b.txt"));
        find<QLineEdit>(*dialog, "LEGEND")->setText("Panel 12");
        find<QPushButton>(*dialog, "FILL_COLOR")->setProperty("color", QColor(0, 0, 255));
        find<QPushButton>(*dialog, "OK")->click();
        const SummaryEntry& e = w->summary().entries()[1];
        QCOMPARE(e.legend, std::string("Panel 12"));
        // Only the fill colour comes from the dialog; the line colour stays red.
        QCOMPARE(e.fillColor, 0x0000FFu);
        QCOMPARE(e.lineColor, 0xFF0000u);
        QCOMPARE(g.curveLegend(bar), QString("2. Panel 12"));
        QCOMPARE(g.barFill(bar), QColor(0, 0, 255));

        // A legend that keeps its number keeps only the text after it.
        w->editBar(bar);
        find<QLineEdit>(*w->barDialog(), "LEGEND")->setText("2. Panel 12 (rerun)");
        find<QPushButton>(*w->barDialog(), "OK")->click();
        QCOMPARE(w->summary().entries()[1].legend, std::string("Panel 12 (rerun)"));

        // The summary text carries the edited legend.
        prompts_->choices.push_back(0);
        const QString text = out.filePath("s_sum_rep.txt");
        prompts_->files.push_back(text);
        find<QPushButton>(*w, "SAVE")->click();
        // The summary file dialog starts from the first report's base name followed by
        // _sum_rep.txt.
        QCOMPARE(prompts_->fileDialogStarts.back(), out.filePath("a_sum_rep.txt"));
        const QStringList lines = fileLines(text);
        QVERIFY(lines.contains("Legend : \"Panel 12 (rerun)\""));
        QCOMPARE(lines[2], QString("Number of results : 2"));
        // Xmean is (0.5 + 1.0) / 2 = 0.75, and Sx is half the gap between the two means, 0.25.
        QCOMPARE(lines.mid(lines.size() - 5, 2),
                 (QStringList{"Xmean : 7.50000E-01", "Sx : 2.50000E-01"}));
        find<QPushButton>(*w, "PRINT")->click();
        QCOMPARE(prompts_->printed.back(), QString("SUM_REPORT (full)"));
    }

    void summaryGraphSettings() {
        QTemporaryDir out;
        SummaryReportWindow* w = openSummary();
        prompts_->files = {writeReport(out, "a.txt", {0.5})};
        find<QPushButton>(*w, "ADD_DATA")->click();
        const QColor before = w->graph().plotAreaColor();

        find<QPushButton>(*w, "GRAPH_SET")->click();
        SummaryGraphSettings* s = w->settingsDialog();
        QVERIFY(s);
        QUELLON_VERIFY_CLOSE(find<QLineEdit>(*s, "Y_MIN")->text().toDouble(), w->yRange().first,
                             1e-9, 1e-3);
        // A colour is tried at once and taken back by cancel.
        w->SumReport_graph_settings_bgcolor(QColor(200, 200, 0));
        QCOMPARE(w->graph().plotAreaColor(), QColor(200, 200, 0));
        find<QPushButton>(*s, "CANCEL")->click();
        QCOMPARE(w->graph().plotAreaColor(), before);

        find<QPushButton>(*w, "GRAPH_SET")->click();
        s = w->settingsDialog();
        find<QLineEdit>(*s, "Y_MIN")->setText("1");
        find<QLineEdit>(*s, "Y_MAX")->setText("-1");
        // A minimum above the maximum is refused with a message, and the dialog stays open for
        // correction.
        find<QPushButton>(*s, "OK")->click();
        QVERIFY(prompts_->lastMessage().text.contains("minimum below the maximum"));
        QVERIFY(s->isVisible());
        find<QLineEdit>(*s, "Y_MIN")->setText("-2");
        find<QLineEdit>(*s, "Y_MAX")->setText("3");
        find<QPushButton>(*s, "BGCOLOR")->setProperty("color", QColor(10, 20, 30));
        find<QPushButton>(*s, "OK")->click();
        QCOMPARE(w->graph().range(GraphAxis::Y1).lo, -2.0);
        QCOMPARE(w->graph().range(GraphAxis::Y1).hi, 3.0);
        QCOMPARE(w->yRange(), std::make_pair(-2.0, 3.0));
        QCOMPARE(w->plotAreaColor(), QColor(10, 20, 30));
        QCOMPARE(w->graph().plotAreaColor(), QColor(10, 20, 30));

        // DEFAULT_VIEW goes back to the automatic Y range, whose top lies below 1.0 for a single
        // mean of 0.5.
        find<QPushButton>(*w, "DEFAULT_VIEW")->click();
        QVERIFY(w->graph().range(GraphAxis::Y1).hi < 1.0);
    }

  private:
    // The exposure file is opened only when no data set is current, so a second call in the same
    // test reuses it; the window is found by its object name MEAN.
    MeanValueWindow* openMean() {
        if (!main_->workspace().currentDataSet()) {
            prompts_->files.push_back(kExposure);
            main_->Open_file(FILE_VANTORCORR);
        }
        main_->Mean_value();
        return main_->findChild<MeanValueWindow*>("MEAN");
    }

    SummaryReportWindow* openSummary() {
        main_->Math_summary_report();
        return main_->findChild<SummaryReportWindow*>("SUM_REPORT");
    }

    // A mean value report with the X values `x` written by the core writer.
    QString writeReport(const QTemporaryDir& dir, const QString& name,
                        const std::vector<double>& x) {
        // All five columns are set to x, and the statistics come from describe, so the report
        // matches what the window itself would write.
        MeanValueReport r;
        r.family = FILE_VANTORCORR;
        r.path = "/lab/x.txt";
        r.xName = "E corr [V]";
        r.expression = "B";
        MeanValueResult m;
        m.a = m.b = m.c = m.x = m.y = x;
        const Statistics s = describe(x, true);
        m.mean = s.mean;
        m.stdDev = s.stdDev;
        m.min = s.min;
        m.max = s.max;
        const QString path = dir.filePath(name);
        // A result from the writer that converts to true replaces the path with an empty string.
        if (writeMeanValueReport(toPath(path), r, m)) return {};
        return path;
    }

    // The fields are held in unique_ptr so that cleanup can destroy them one at a time in a fixed
    // order.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> main_;
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init before and
// cleanup after every one.
QTEST_MAIN(StatsTest)
#include "stats_test.moc"
