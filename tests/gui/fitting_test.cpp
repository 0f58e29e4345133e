// The impedance fitting windows driven offscreen: model choice, automatic
// and manual fits, new and deleted models, the report.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../common/close.h"
#include "core/config/config_file.h"
#include "core/formats/loader.h"
#include "gui/app/main_window.h"
#include "gui/fitting/circuit_schematic.h"
#include "gui/fitting/fit_model_window.h"
#include "gui/fitting/fitting_window.h"
#include "gui/fitting/model_pictures.h"
#include "gui/fitting/new_model_dialog.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Folder of the sample data files, set at build time.
const QString kData = QStringLiteral(QUELLON_TEST_DATA);

}  // namespace

class FittingTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        // The program folder lies one level below the temporary folder, so a
        // file that escapes it would land in the temporary folder itself.
        QVERIFY(QDir(home_->path()).mkdir("prog"));
        progDir_ = home_->filePath("prog");
        qputenv("QUELLON_HOME", progDir_.toLocal8Bit());
        QCOMPARE(ensureConfigFile(toPath(progDir_)), EnsureResult::Written);
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
        QCOMPARE(QString::fromStdString(window_->programDir()), progDir_);
    }
    // The window goes first as it holds the prompts pointer; the temporary folder goes last.
    void cleanup() {
        window_.reset();
        prompts_.reset();
        home_.reset();
    }

    // Each default model has a picture drawn when its file is missing; a
    // picture the user put there is left alone.
    void defaultPicturesAreDrawnButNeverReplaced() {
        // The Models folder and the user's file exist before the fitting window opens, so its
        // picture step finds them in place.
        QVERIFY(QDir(progDir_).mkdir("Models"));
        const QString own = progDir_ + "/Models/model P1R1.jpg";
        QVERIFY(writeFile(own, "not really a picture"));
        FitModelWindow* models = openModels();
        QCOMPARE(models->windowTitle(), QString("Selecting model"));
        // Sixteen shipped models.
        QCOMPARE(models->models().models.size(), std::size_t{16});
        for (const FitModel& m : models->models().models) {
            // P1R1's file holds the user's bytes, not a picture, and is checked on its own below.
            if (m.formula == "P1R1") continue;
            QImage picture(fromPath(m.picture));
            QVERIFY2(!picture.isNull(), m.picture.c_str());
            QVERIFY(picture.width() > 100);
        }
        QFile kept(own);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not really a picture"));
        // The sixteenth cannot be deleted.
        selectModel(models, 15);
        QVERIFY(!models->findChild<QPushButton*>("DELETE")->isEnabled());
        QCOMPARE(models->findChild<QLineEdit*>("FORMULA")->text(), QString("Rs(R1,P2R2)"));
    }

    // On a first start the folder Models is made and every shipped model gets
    // its picture, without the fitting window; a picture already there stays,
    // and a second start writes nothing.
    void firstStartMakesModelsFolderAndPictures() {
        QVERIFY(!QDir(progDir_ + "/Models").exists());
        // provideModelPictures returns how many pictures it drew: all 16 at first, one after a
        // single removal, none when all exist.
        QCOMPARE(provideModelPictures(toPath(progDir_)), 16);
        const ModelList list = readModels(toPath(progDir_));
        QCOMPARE(list.models.size(), std::size_t{16});
        for (const FitModel& m : list.models) {
            const QImage picture(fromPath(m.picture));
            QVERIFY2(!picture.isNull(), m.picture.c_str());
            QVERIFY(picture.width() > 100);
            // The schematic is drawn: black strokes on white.
            QVERIFY(picture.pixelColor(0, 0).lightness() > 240);
            bool ink = false;
            for (int y = 0; y < picture.height() && !ink; ++y)
                for (int x = 0; x < picture.width() && !ink; ++x)
                    ink = picture.pixelColor(x, y).lightness() < 60;
            QVERIFY2(ink, m.formula.c_str());
        }
        QCOMPARE(QDir(progDir_ + "/Models").entryList(QDir::Files).size(), 16);

        const QString own = progDir_ + "/Models/model Rs(P1,R1).jpg";
        QVERIFY(writeFile(own, "drawn by hand"));
        // One picture is replaced by the user's bytes and another removed, so the next run draws
        // only the removed one.
        QVERIFY(QFile::remove(progDir_ + "/Models/model P1R1.jpg"));
        QCOMPARE(provideModelPictures(toPath(progDir_)), 1);
        QFile kept(own);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("drawn by hand"));
        QCOMPARE(provideModelPictures(toPath(progDir_)), 0);
    }

    // The formula help is written in paragraphs that the box wraps by words:
    // no line is broken inside a sentence.
    void newModelHelpWrapsByWords() {
        FitModelWindow* models = openModels();
        // The window's slots are called directly rather than through buttons.
        models->Fitting_new_model();
        NewModelDialog* dialog = models->newModelDialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("HELP")->click();
        QCOMPARE(prompts_->lastMessage().title, QString("Help"));
        const QStringList lines = prompts_->lastMessage().text.split('\n');
        QVERIFY(lines.size() > 3);
        // Each non-empty line must end with a period, so no sentence goes on past a line break.
        for (const QString& line : lines)
            QVERIFY2(line.isEmpty() || line.endsWith('.'), qPrintable(line));
        QVERIFY(prompts_->lastMessage().text.contains(
            "Rs(P1,R1) is Rs in series with P1 parallel to R1."));
        dialog->Fitting_new_model_cancel();
    }

    // A synthetic Randles spectrum fitted automatically gives back the
    // parameters it was made from, cycle by cycle.
    void automaticFitRecoversTheParameters_data() {
        // cycleEntry is the index in the cycle combo; expected holds Rs, Y1, N1 and R1 in the
        // order of the parameter rows.
        QTest::addColumn<int>("cycleEntry");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("cycle 1") << 0 << QList<double>{20.0, 2e-5, 0.88, 1000.0};
        QTest::newRow("cycle 2") << 1 << QList<double>{15.0, 5e-5, 0.9, 2500.0};
    }
    void automaticFitRecoversTheParameters() {
        QFETCH(int, cycleEntry);
        QFETCH(QList<double>, expected);
        // Model index 2 is the one the report later names Rs(P1,R1).
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        auto* cycles = fit->findChild<QComboBox*>("SELECT_CYCLE");
        QCOMPARE(cycles->count(), 2);
        cycles->setCurrentIndex(cycleEntry);
        fit->Fitting_select_cycle();
        // Each cycle holds 31 points.
        QCOMPARE(fit->nyquist().pointCount(fit->curves().data), 31);
        // No report before a fit.
        QVERIFY(!fit->findChild<QPushButton*>("REPORT")->isEnabled());

        fit->findChild<QPushButton*>("FITTING")->click();

        QCOMPARE(lastLogLine(), QString("Analysing file ... Done"));
        QVERIFY(fit->isVisible());
        QVERIFY(fit->findChild<QPushButton*>("REPORT")->isEnabled());
        QCOMPARE(fit->findChild<QPushButton*>("FITTING")->text(), QString("Fitting"));
        const QStringList names{"Rs", "Y1", "N1", "R1"};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(label("NAME_", k + 1, fit), names[k]);
            const double value = param(fit, k + 1);
            // N1 gets the tighter tolerance, 0.01; the other three get 0.03.
            QUELLON_VERIFY_CLOSE(value, expected[k], k == 2 ? 0.01 : 0.03);
            QVERIFY(label("UNIT_", k + 1, fit).startsWith(" ~ "));
            // After an automatic fit the parameter boxes are read-only.
            QVERIFY(fit->findChild<QLineEdit*>(QString("PARAM_%1").arg(k + 1))->isReadOnly());
        }
        // A four-parameter model leaves the fifth row hidden.
        QVERIFY(!fit->findChild<QLineEdit*>("PARAM_5")->isVisibleTo(fit));
        // The estimate runs through the data on both graphs.
        QCOMPARE(fit->nyquist().pointCount(fit->curves().estimate), 31);
        QCOMPARE(fit->bode().pointCount(fit->curves().phaseEst), 31);
        // Point 15 is the middle of 31.
        const int mid = 15;
        QUELLON_VERIFY_CLOSE(fit->nyquist().point(fit->curves().estimate, mid).y(),
                             fit->nyquist().point(fit->curves().data, mid).y(), 0.02);
        // The fit ran without any message box.
        QVERIFY(prompts_->messages.empty());
    }

    // A measured dummy cell converges, its capacitor comes out ideal, and the
    // cursor read-outs follow the graph in front.
    void measuredSpectrumConverges() {
        FittingWindow* fit = openFit("vantorcorr/real_dummy_randles.txt", 2);
        QVERIFY(fit);
        fit->findChild<QPushButton*>("FITTING")->click();
        QCOMPARE(lastLogLine(), QString("Analysing file ... Done"));
        const double n1 = param(fit, 3);
        // The exponent must lie above 0.9 and at most 1.05; R1 must exceed Rs.
        QVERIFY2(n1 > 0.9 && n1 <= 1.05, qPrintable(QString::number(n1)));
        QVERIFY(param(fit, 4) > param(fit, 1));

        auto* graphSwitch = fit->findChild<QComboBox*>("GRAPH_SWITCH");
        // Entry 1 brings the Bode graph to the front.
        graphSwitch->setCurrentIndex(1);
        fit->Fitting_graph_switch();
        fit->Fitting_graph_switch();
        // setCursorPoint must succeed for point 4 of the modData curve.
        QVERIFY(fit->bode().setCursorPoint(1, fit->curves().modData, 4));
        // The read-outs are filled when the cursor slot runs.
        fit->Fitting_graphs_cursor();
        const auto* freq = fit->findChild<QLineEdit*>("CURSOR_FREQ");
        QUELLON_VERIFY_CLOSE(freq->text().toDouble(),
                             fit->bode().point(fit->curves().modData, 4).x(), 1e-5);
        QUELLON_VERIFY_CLOSE(fit->findChild<QLineEdit*>("CURSOR_RE_MOD")->text().toDouble(),
                             fit->bode().point(fit->curves().modData, 4).y(), 1e-5);
        // This read-out's text is drawn in pure red.
        QCOMPARE(fit->findChild<QLineEdit*>("CURSOR_IM_ARG")->palette().color(QPalette::Text),
                 QColor(255, 0, 0));
    }

    // Manual mode: the first press shows the starting values and asks for
    // corrections; the second fits from the corrected values.
    void manualFitTakesTwoPresses() {
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        // Unchecking AUTO_MODE turns the button into the two-press manual flow.
        fit->findChild<QCheckBox*>("AUTO_MODE")->setChecked(false);
        auto* button = fit->findChild<QPushButton*>("FITTING");
        button->click();
        // The first press only estimates: the button asks for corrections, the report stays off
        // and the rows are editable.
        QCOMPARE(button->text(), QString("Correct parameters"));
        QVERIFY(!fit->findChild<QPushButton*>("REPORT")->isEnabled());
        QVERIFY(!fit->findChild<QLineEdit*>("PARAM_1")->isReadOnly());
        QVERIFY(logText().contains(" Parameters:"));

        const QList<double> corrected{25.0, 1e-5, 0.8, 700.0};
        for (int k = 0; k < 4; ++k)
            fit->findChild<QLineEdit*>(QString("PARAM_%1").arg(k + 1))
                ->setText(QString::number(corrected[k]));
        // Fitting_update_param copies the rows into the model and logs them in "%e" form, 700 as
        // "7.000000e+02".
        fit->Fitting_update_param();
        QUELLON_VERIFY_CLOSE(fit->model().parameterValues()[3], 700.0, 1e-9);
        QVERIFY(logText().contains(" R1 = 7.000000e+02  Ohm*cm2"));
        // A value that is not a positive number is refused and the rows return.
        fit->findChild<QLineEdit*>("PARAM_4")->setText("0");
        fit->Fitting_update_param();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "The value of R1 must be a positive number."}));
        // After the refusal the row shows the model's value again.
        QCOMPARE(param(fit, 4), 700.0);

        button->click();
        QCOMPARE(button->text(), QString("Fitting"));
        QCOMPARE(lastLogLine(), QString("Analysing file ... Done"));
        QVERIFY(fit->findChild<QPushButton*>("REPORT")->isEnabled());
        // The second press fits from the corrected start back to the values the spectrum was made
        // from.
        QUELLON_VERIFY_CLOSE(param(fit, 1), 20.0, 0.03);
        QUELLON_VERIFY_CLOSE(param(fit, 4), 1000.0, 0.03);
        QVERIFY(fit->findChild<QLineEdit*>("PARAM_1")->isReadOnly());
    }

    // The save checks in their order, each leaving the window open.
    void newModelSaveChecks() {
        // Each case opens a new dialog and closes it; "R0" is drawn first when a picture is
        // wanted, then replaced by the formula under test, so one check fails at a time in the
        // order name, used name, picture, formula, formula syntax.
        FitModelWindow* models = openModels();
        struct Case {
            QString name, formula;
            bool picture;
            QString message;
        };
        const std::vector<Case> cases{
            {"", "R1", true, "Insert the name of model"},
            {"MODEL RS(P1,R1)", "R1", true, "The name of model is allready exist. Change it."},
            {"fresh", "R1", false, "Insert the picture of model"},
            {"fresh", "", true, "Insert the formula of model"},
            {"fresh", "R1(", true, "Bad format of formula"},
        };
        for (const Case& c : cases) {
            models->Fitting_new_model();
            NewModelDialog* dialog = models->newModelDialog();
            QVERIFY(dialog && dialog->isVisible());
            dialog->findChild<QLineEdit*>("NAME")->setText(c.name);
            if (c.picture) {
                dialog->findChild<QLineEdit*>("FORMULA")->setText("R0");
                dialog->Fitting_new_model_draw_picture();
            }
            dialog->findChild<QLineEdit*>("FORMULA")->setText(c.formula);
            // Cleared so lastMessage can only come from this save.
            prompts_->messages.clear();
            dialog->Fitting_new_model_save();
            QCOMPARE(prompts_->lastMessage(), (Shown{"Warning", c.message}));
            QVERIFY(dialog->isVisible());
            dialog->Fitting_new_model_cancel();
        }
        // No failed save added a model.
        QCOMPARE(readModels(toPath(progDir_)).models.size(), std::size_t{16});
    }

    // A new model is stored with its picture inside Models, can be fitted
    // only with positive starting values, and is deleted with its picture.
    void newModelIsSavedAndDeleted() {
        FitModelWindow* models = openModels();
        models->Fitting_new_model();
        NewModelDialog* dialog = models->newModelDialog();
        dialog->findChild<QLineEdit*>("NAME")->setText("my cell");
        dialog->findChild<QLineEdit*>("FORMULA")->setText("R0(C1,R1)");
        // Checking the formula lays out the rows: R0(C1,R1) has three parameters, C1 second, and
        // no fourth row.
        dialog->Fitting_new_model_check_formula();
        QCOMPARE(dialog->findChild<QLabel*>("NAME_2")->text(), QString("C1"));
        QVERIFY(dialog->findChild<QLineEdit*>("PARAM_3")->isVisibleTo(dialog));
        QVERIFY(!dialog->findChild<QLineEdit*>("PARAM_4")->isVisibleTo(dialog));
        // The drawn picture goes to default.jpg until the model is saved under its name.
        dialog->Fitting_new_model_draw_picture();
        QVERIFY(QFile::exists(progDir_ + "/Models/default.jpg"));
        // A zero start value passes at save time and is refused only when a fit starts.
        dialog->findChild<QLineEdit*>("PARAM_1")->setText("0");  // a zero resistance
        dialog->findChild<QLineEdit*>("PARAM_2")->setText("1e-5");
        dialog->findChild<QLineEdit*>("PARAM_3")->setText("500");
        dialog->Fitting_new_model_save();
        QVERIFY(prompts_->messages.empty());
        QVERIFY(!models->newModelDialog() || !models->newModelDialog()->isVisible());

        const QString picture = progDir_ + "/Models/my cell.jpg";
        QVERIFY(!QImage(picture).isNull());
        // After the save the picture exists under the model's name and default.jpg is gone.
        QVERIFY(!QFile::exists(progDir_ + "/Models/default.jpg"));
        QCOMPARE(models->models().models.size(), std::size_t{17});
        // The new model is the seventeenth, index 16, and is selected.
        QCOMPARE(models->selectedModel(), 16);
        QCOMPARE(models->findChild<QLineEdit*>("NAME")->text(), QString("my cell"));
        QVERIFY(models->findChild<QPushButton*>("DELETE")->isEnabled());

        // Fitting from a zero starting value is refused before it starts.
        openDataFile("vantorcorr/eis_randles_two_cycles.txt");
        // Analyse opens a fitting window for the selected model on the current data set.
        models->Fitting_analyse();
        FittingWindow* fit = models->fittingWindow();
        QVERIFY(fit);
        fit->findChild<QPushButton*>("FITTING")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "The starting value of R0 must be positive."}));
        // The refused value stays in the row and the button stays usable.
        QCOMPARE(param(fit, 1), 0.0);
        QVERIFY(fit->findChild<QPushButton*>("FITTING")->isEnabled());
        fit->Fitting_analyse_quit();

        // One accepting answer is queued for the delete question.
        prompts_->confirms.push_back(true);
        models->Fitting_delete_model();
        QCOMPARE(prompts_->questions.back(),
                 (Shown{"Warning", "Do you really want to delete this model?"}));
        // The model's picture goes with it, and the stored list is back to 16.
        QVERIFY(!QFile::exists(picture));
        QCOMPARE(models->models().models.size(), std::size_t{16});
        QCOMPARE(readModels(toPath(progDir_)).models.size(), std::size_t{16});
    }

    // A name that would lead out of the Models folder is refused and nothing
    // is written outside the program folder.
    void nameLeavingModelsIsRefused() {
        FitModelWindow* models = openModels();
        const QByteArray configBefore = readFile(progDir_ + "/config.ini");
        models->Fitting_new_model();
        NewModelDialog* dialog = models->newModelDialog();
        // From Models, "../../" reaches the temporary folder, which must stay without files.
        dialog->findChild<QLineEdit*>("NAME")->setText("../../evil");
        dialog->findChild<QLineEdit*>("FORMULA")->setText("R1");
        dialog->Fitting_new_model_check_formula();
        dialog->Fitting_new_model_draw_picture();
        dialog->Fitting_new_model_save();
        // Refused at save, with config.ini unchanged and the dialog still open.
        QCOMPARE(prompts_->lastMessage().title, QString("Warning"));
        QVERIFY(prompts_->lastMessage().text.contains("cannot contain"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(readFile(progDir_ + "/config.ini"), configBefore);
        QCOMPARE(QDir(home_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
        // The drawn picture remains since nothing was saved.
        QVERIFY(QFile::exists(progDir_ + "/Models/default.jpg"));

        // A picture file that is not a picture is refused too.
        const QString bad = home_->filePath("bad.jpg");
        QVERIFY(writeFile(bad, "garbage"));
        // The scripted file dialog returns this file.
        prompts_->files.push_back(bad);
        dialog->Fitting_new_model_get_picture();
        // The file dialog is recorded with its title and filter.
        QCOMPARE(prompts_->fileDialogs.back(), (Shown{"Open a picture of model", "*.jpg (*.jpg)"}));
        QVERIFY(prompts_->lastMessage().text.startsWith("The picture cannot be read"));
    }

    // A data set that is no spectrum opens nothing.
    void polarisationFileHasNoSpectrum() {
        // The .txp curve is read as family 4.
        openDataFile("vantor99/curve.txp", 4);
        FitModelWindow* models = openModels();
        // Analyse finds no spectrum and opens no fitting window.
        models->Fitting_analyse();
        QVERIFY(!models->fittingWindow());
        // The lines after the first three carry the outcome of the refused analysis.
        QCOMPARE(
            logText().split('\n').mid(3),
            (QStringList{"This file doasn't have valid spectrum.", "Analysing file stopped."}));
    }

    // The report shows the fit and is saved as a JPEG picture and printed.
    void reportIsSavedAndPrinted() {
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        fit->findChild<QPushButton*>("FITTING")->click();
        fit->findChild<QPushButton*>("REPORT")->click();
        FitReport* report = fit->report();
        QVERIFY(report && report->isVisible());
        // The report takes the fitting window's title.
        QCOMPARE(report->windowTitle(), fit->windowTitle());
        QCOMPARE(report->findChild<QLabel*>("FILE")->text(), QString("eis_randles_two_cycles.txt"));
        QCOMPARE(report->findChild<QLabel*>("FORMULA")->text(), QString("Rs(P1,R1)"));
        QCOMPARE(report->findChild<QLabel*>("FIT_MODE")->text(), QString("automatic"));
        // The first cycle is analysed unless another is chosen.
        QCOMPARE(report->findChild<QLabel*>("CYCLE")->text(), QString("1"));
        QCOMPARE(report->findChild<QLineEdit*>("PARAM_4")->text(),
                 fit->findChild<QLineEdit*>("PARAM_4")->text());
        QCOMPARE(report->findChild<QLabel*>("UNIT_4")->text(),
                 fit->findChild<QLabel*>("UNIT_4")->text());
        QVERIFY(!report->findChild<QLabel*>("PICTURE")->pixmap().isNull());
        auto* graph = report->findChild<PlotView*>("GRAPH_NIQUIST");
        QVERIFY(graph);
        QCOMPARE(graph->curves().size(), 2);
        // The Nyquist graph sits at a fixed position in the report.
        QCOMPARE(graph->pos(), QPoint(10, 220));

        const QString target = home_->filePath("fit.jpg");
        prompts_->files.push_back(target);
        report->findChild<QPushButton*>("SAVE")->click();
        QCOMPARE(prompts_->fileDialogs.back(),
                 (Shown{"Select file to write report", "*.jpg (*.jpg)"}));
        // The dialog starts beside the data file, at its base name followed by "_fit.jpg".
        QCOMPARE(prompts_->fileDialogStarts.back(),
                 kData + "/vantorcorr/eis_randles_two_cycles_fit.jpg");
        const QImage saved(target);
        // Same size as the report window, so the saved picture is the whole report.
        QCOMPARE(saved.size(), report->size());
        report->findChild<QPushButton*>("PRINT")->click();
        // The scripted prompts record one print request with this label.
        QCOMPARE(prompts_->printed, std::vector<QString>{"FIT_RAPORT (full)"});
    }

    // The Nyquist graph shows X and Y on one scale (a semicircle stays round)
    // until its graph settings switch that off; the choice is kept for the
    // next fitting window, and the Bode graph's settings leave it alone.
    void nyquistGraphHasEqualScalesUntilSwitchedOff() {
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        // The window must be shown so the plot area has a real size for the ratio.
        QVERIFY(QTest::qWaitForWindowExposed(fit));
        auto* nyquist = fit->findChild<PlotView*>("GRAPH_NIQUIST");
        // Data units per pixel on X divided by those on Y; 1 means one scale on both axes.
        auto scaleRatio = [](const PlotView& g) {
            const QRect area = g.plotArea();
            const AxisRange x = g.range(GraphAxis::X), y = g.range(GraphAxis::Y1);
            return ((x.hi - x.lo) / area.width()) / ((y.hi - y.lo) / area.height());
        };
        nyquist->replot();
        QVERIFY(nyquist->equalScales());
        QVERIFY2(std::fabs(scaleRatio(*nyquist) - 1.0) < 0.01,
                 qPrintable(QString::number(scaleRatio(*nyquist))));

        auto openSettings = [&]() {
            fit->findChild<QPushButton*>("GRAPH_SETTINGS")->click();
            return fit->findChild<QDialog*>("GRAPH_SET");
        };
        QDialog* dialog = openSettings();
        QVERIFY(dialog);
        auto* equal = dialog->findChild<QCheckBox*>("EQUAL_SCALES");
        QVERIFY(equal && equal->isChecked());
        equal->click();
        dialog->findChild<QPushButton*>("OK")->click();
        // QTRY_VERIFY runs the event loop until the settings dialog has been removed.
        QTRY_VERIFY(!fit->findChild<QDialog*>("GRAPH_SET"));
        QVERIFY(!nyquist->equalScales());
        auto* models = window_->findChild<FitModelWindow*>("FIT_MODEL");
        // The choice is kept on the model window, which the next fitting window takes it from.
        QVERIFY(!models->graphSettings().equalScales);
        fit->findChild<QPushButton*>("DEFAULT_VIEW")->click();
        const AxisRange data = nyquist->dataRange(GraphAxis::X);
        const AxisRange shown = nyquist->range(GraphAxis::X);
        // With its own scale the default view spans the X data range plus 10 percent.
        QUELLON_VERIFY_CLOSE(shown.hi - shown.lo, 1.1 * (data.hi - data.lo),
                             1e-9);  // its own scale

        // The Bode graph offers no such switch and keeps the stored choice.
        auto* graphSwitch = fit->findChild<QComboBox*>("GRAPH_SWITCH");
        graphSwitch->setCurrentIndex(1);
        dialog = openSettings();
        // The Bode settings dialog has no equal-scales box, and its OK leaves the stored choice
        // alone.
        QVERIFY(dialog && !dialog->findChild<QCheckBox*>("EQUAL_SCALES"));
        dialog->findChild<QPushButton*>("OK")->click();
        QVERIFY(!models->graphSettings().equalScales);

        // The next fitting window starts with the stored choice.
        models->findChild<QPushButton*>("ANALYSE")->click();
        FittingWindow* next = models->fittingWindow();
        QVERIFY(next && next != fit);
        QVERIFY(!next->findChild<PlotView*>("GRAPH_NIQUIST")->equalScales());
    }

    // Held and bounded parameters, another weighting; the log and the report
    // say what the result means.
    void heldAndBoundedParametersAndTheResultNotes() {
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        // The exponent is bounded to 1 by default; the others are free.
        QCOMPARE(fit->findChild<QLineEdit*>("UPPER_3")->text(), QString("1"));
        QVERIFY(fit->findChild<QLineEdit*>("UPPER_4")->text().isEmpty());
        QVERIFY(!fit->findChild<QCheckBox*>("FIXED_5")->isVisibleTo(fit));
        // Searching over several starts is on by default, and the log then names the best start.
        QVERIFY(fit->findChild<QCheckBox*>("SEARCH_STARTS")->isChecked());

        // Rs is held at 21.5, R1 is capped at 950 and weighting entry 1 is unit.
        fit->findChild<QCheckBox*>("FIXED_1")->setChecked(true);
        fit->findChild<QLineEdit*>("PARAM_1")->setText("21.5");
        fit->findChild<QLineEdit*>("UPPER_4")->setText("950");
        fit->findChild<QComboBox*>("WEIGHTING")->setCurrentIndex(1);  // unit
        fit->findChild<QPushButton*>("FITTING")->click();

        QCOMPARE(lastLogLine(), QString("Analysing file ... Done"));
        QVERIFY(prompts_->messages.empty());
        // A held parameter keeps its typed value exactly.
        QCOMPARE(fit->model().parameterValues()[0], 21.5);
        QVERIFY(fit->model().parameterValues()[3] <= 950.0);
        // Unit labels gain a note: "  fixed" for the held Rs and "  at bound" for R1, which ends
        // on its cap.
        QVERIFY(label("UNIT_1", 0, fit).endsWith("  fixed"));
        QVERIFY(label("UNIT_4", 0, fit).endsWith("  at bound"));
        QVERIFY(!label("UNIT_2", 0, fit).contains("at bound"));
        const QString log = logText();
        QVERIFY(log.contains(" Chi-square: "));
        // The held Rs has a zero row in the correlation matrix.
        QVERIFY(log.contains(" Correlation matrix:\n Rs      0.000"));
        QVERIFY(log.contains(" Best start: "));
        // R1 ended at 950, its cap.
        QVERIFY(log.contains(" R1 = 9.500000e+02  ["));

        fit->findChild<QPushButton*>("REPORT")->click();
        FitReport* report = fit->report();
        QVERIFY(report);
        QVERIFY(report->findChild<QLabel*>("QUALITY")->text().contains("weighting: unit"));
        // NOTES holds four lines.
        QCOMPARE(report->findChild<QLabel*>("NOTES")->text().count('\n'), 3);
        report->close();

        // A bound that cannot be used stops the fit before it starts.
        fit->findChild<QLineEdit*>("LOWER_4")->setText("2000");
        fit->findChild<QPushButton*>("FITTING")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "The lower bound of R1 is above its upper bound."}));
        QVERIFY(fit->findChild<QPushButton*>("FITTING")->isEnabled());
    }

    // Simulate draws the model for the typed values without fitting.
    void simulateDrawsTheRows() {
        FittingWindow* fit = openFit("vantorcorr/eis_randles_two_cycles.txt", 2);
        QVERIFY(fit);
        const QList<double> values{30.0, 1e-5, 0.8, 500.0};
        for (int k = 0; k < 4; ++k)
            fit->findChild<QLineEdit*>(QString("PARAM_%1").arg(k + 1))
                ->setText(QString::number(values[k]));
        // Simulate draws from the rows without starting an analysis, so no "Analysing file" line
        // is logged.
        fit->findChild<QPushButton*>("SIMULATE")->click();
        QVERIFY(logText().contains(" Simulation: the model for the values in the rows."));
        QVERIFY(!logText().contains("Analysing file"));
        QCOMPARE(fit->nyquist().pointCount(fit->curves().estimate), 31);
        QCOMPARE(fit->bode().pointCount(fit->curves().modEst), 31);
        CircuitModel m;
        // setFormula returns a value that is false when the formula is accepted.
        QVERIFY(!m.setFormula("Rs(P1,R1)"));
        m.setParameters(std::vector<double>(values.begin(), values.end()));
        // The frequency of Bode point 10 gives the impedance; the matching Nyquist point holds its
        // real part and its negated imaginary part.
        const double f = fit->bode().point(fit->curves().modEst, 10).x();
        const Cplx z = m.impedance(f);
        QUELLON_VERIFY_CLOSE(fit->nyquist().point(fit->curves().estimate, 10).x(), z.re, 1e-9);
        QUELLON_VERIFY_CLOSE(fit->nyquist().point(fit->curves().estimate, 10).y(), -z.im, 1e-9);
        // Simulating does not enable the report.
        QVERIFY(!fit->findChild<QPushButton*>("REPORT")->isEnabled());
        // A value that is not a positive number draws nothing.
        fit->findChild<QLineEdit*>("PARAM_2")->setText("-1");
        fit->findChild<QPushButton*>("SIMULATE")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "The value of Y1 must be a positive number."}));
    }

  private:
    // True only when the file opens and every byte is written.
    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void openDataFile(const QString& relative, int family = 1) {
        ReadResult r = readDataFile(toPath(kData + "/" + relative), family);
        QVERIFY(r.data);
        QVERIFY(window_->openDataSet(std::move(r.data)) >= 0);
    }
    FitModelWindow* openModels() {
        // When the item is disabled, Impedance_fitting is called directly, so tests with no
        // spectrum open still reach the model window.
        QAction* item = window_->menuItem("MENU_ANALYSIS_IMPEDANCE_FITTING");
        // The menu item is enabled for impedance data sets only.
        if (item->isEnabled())
            item->trigger();
        else
            window_->Impedance_fitting();
        // The model window is found by its object name.
        return window_->findChild<FitModelWindow*>("FIT_MODEL");
    }
    void selectModel(FitModelWindow* models, int index) {
        models->findChild<QComboBox*>("PICTURE")->setCurrentIndex(index);
        // Sets the picture combo, then calls the slot that loads the chosen model.
        models->Fitting_change_model();
    }
    // The data file is read as family 1; model is the picture combo index; returns null when no
    // model window opens.
    FittingWindow* openFit(const QString& relative, int model) {
        openDataFile(relative);
        FitModelWindow* models = openModels();
        if (!models) return nullptr;
        selectModel(models, model);
        models->findChild<QPushButton*>("ANALYSE")->click();
        return models->fittingWindow();
    }
    QString logText() const {
        auto* models = window_->findChild<FitModelWindow*>("FIT_MODEL");
        return models ? models->findChild<QPlainTextEdit*>("ANALYSE_MESSAGE")->toPlainText()
                      : QString();
    }
    // The log's last line, where the analysis status is written.
    QString lastLogLine() const { return logText().split('\n').last(); }
    static QString label(const char* prefix, int k, QWidget* in) {
        // k = 0: the prefix is the whole name.
        const QString name = k ? QString("%1%2").arg(prefix).arg(k) : QString(prefix);
        return in->findChild<QLabel*>(name)->text();
    }
    static double param(QWidget* in, int k) {
        return in->findChild<QLineEdit*>(QString("PARAM_%1").arg(k))->text().toDouble();
    }

    std::unique_ptr<QTemporaryDir> home_;
    QString progDir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(FittingTest)
#include "fitting_test.moc"
