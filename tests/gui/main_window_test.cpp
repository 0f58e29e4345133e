// The main window driven through its controls' names and scripted prompts.
#include <QAction>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/analysis/tafel_analysis.h"
#include "core/data/family.h"
#include "gui/analysis/lpr_window.h"
#include "gui/analysis/tafel_report.h"
#include "gui/app/about_dialog.h"
#include "gui/app/command_line.h"
#include "gui/app/help_dialog.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_dialog.h"
#include "gui/reports/report_viewer.h"
#include "gui/services/prompts.h"
#include "gui/services/scripted_prompts.h"
#include "gui/widgets/plot_view.h"
#include "gui_test_data.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Finds a descendant control by object name; null when no child has that name.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// A label as shown, but with its mnemonic marker removed ("&&" stays).
QString withoutMnemonic(const QString& label) {
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // A lone '&' is skipped so its mnemonic letter shows plainly, while a '&&' pair is copied
        // whole, the second '&' taken by the ++i below; "E&xit" gives "Exit" and "&Battery &&
        // cells" gives "Battery && cells".
        if (label.at(i) == '&' && i + 1 < label.size() && label.at(i + 1) != '&') continue;
        out += label.at(i);
        if (label.at(i) == '&') out += label.at(++i);
    }
    return out;
}

// "name:label" of every menu and item, depth first, in menu order.
void describeMenus(const QList<QAction*>& actions, QStringList& out) {
    // Each item gives "objectName:label", and a submenu is expanded right after its own entry, so
    // the list reads in on-screen order; a separator has an object name and empty text, giving
    // entries such as "MENU_FILE_SEPARATOR:".
    for (QAction* a : actions) {
        out << a->objectName() + ":" + withoutMnemonic(a->text());
        if (a->menu()) describeMenus(a->menu()->actions(), out);
    }
}

// Items of one menu level that lack a mnemonic or share one with a sibling,
// as "menu > label"; the submenus are checked too.
void checkMnemonics(const QString& where, const QList<QAction*>& actions, QStringList& faults) {
    // used maps each mnemonic character of this level to the label that claimed it; being local,
    // it lets the same letter appear again inside a submenu.
    QHash<QChar, QString> used;
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        const QString label = a->text();
        QList<QChar> marks;
        // The scan stops one short of the end because a mark needs a following character; ++i
        // skips the marked character, or the second '&' of a pair, so "&&" never counts. Letters
        // are lowercased, so "&A" and "&a" clash.
        for (qsizetype i = 0; i + 1 < label.size(); ++i) {
            if (label.at(i) != '&') continue;
            if (label.at(i + 1) != '&') marks << label.at(i + 1).toLower();
            ++i;
        }
        // Zero marks, two marks, or a mark that is neither letter nor digit are all reported;
        // "E&xit" passes with the single mark 'x'.
        if (marks.size() != 1 || !marks.front().isLetterOrNumber())
            faults << where + " > " + label + " (no single mnemonic)";
        else if (used.contains(marks.front()))
            faults << where + " > " + label + " (same as " + used.value(marks.front()) + ")";
        else
            used.insert(marks.front(), label);
        // The submenu's path uses the raw label with its '&'s, which is what a reported line
        // shows.
        if (a->menu()) checkMnemonics(where + " > " + label, a->menu()->actions(), faults);
    }
}

// Commands that need an open file, dimmed while none is.
const char* const kDataMenuItems[] = {"MENU_FILE_SAVE",
                                      "MENU_FILE_SAVE_AS",
                                      "MENU_FILE_CLOSE",
                                      "MENU_FILE_EXPORT",
                                      "MENU_EDIT_ADD_POINT",
                                      "MENU_EDIT_MODIFY_POINT",
                                      "MENU_EDIT_DELETE_POINT",
                                      "MENU_ANALYSIS_IMPEDANCE_FITTING",
                                      "MENU_ANALYSIS_IMPEDANCE_KK",
                                      "MENU_ANALYSIS_IMPEDANCE_FIT_ALL",
                                      "MENU_ANALYSIS_POLAROGRAPH_TAFEL",
                                      "MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS",
                                      "MENU_ANALYSIS_POLAROGRAPH_COULOMETRY",
                                      "MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE",
                                      "MENU_ANALYSIS_MATHEMATIC_MEAN"};
// Buttons that are dimmed together with the data menu items while nothing is open.
const char* const kDataButtons[] = {"ADD_PLOT", "ADD_POINT", "MODIFY_POINT", "DELETE_POINT",
                                    "VIEW_FILE_HEAD"};

// Commands that follow the family of the current data set.
const char* const kFamilyItems[] = {"MENU_FILE_EXPORT_KELMOD",
                                    "MENU_FILE_EXPORT_VANTORCORR",
                                    "MENU_FILE_EXPORT_VANTOR0961",
                                    "MENU_FILE_EXPORT_DUNMAR",
                                    "MENU_FILE_EXPORT_VANTOR99",
                                    "MENU_FILE_EXPORT_VANTOR99_IMP",
                                    "MENU_FILE_EXPORT_VANTOR99_POL",
                                    "MENU_ANALYSIS_IMPEDANCE_FITTING",
                                    "MENU_ANALYSIS_IMPEDANCE_KK",
                                    "MENU_ANALYSIS_IMPEDANCE_FIT_ALL",
                                    "MENU_ANALYSIS_POLAROGRAPH_TAFEL",
                                    "MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS",
                                    "MENU_ANALYSIS_POLAROGRAPH_COULOMETRY",
                                    "MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE",
                                    "MENU_ANALYSIS_MATHEMATIC_MEAN"};

// Names of the data commands (menu items and buttons) that are enabled.
QStringList enabledDataCommands(const MainWindow& w) {
    // Menu items first, then buttons, the same order allDataCommands uses, so the two lists
    // compare entry by entry.
    QStringList out;
    for (const char* name : kDataMenuItems)
        if (w.menuItem(name)->isEnabled()) out << name;
    for (const char* name : kDataButtons)
        if (find<QPushButton>(w, name)->isEnabled()) out << name;
    return out;
}

// Every data command in that order; tests remove the ones a family lacks before comparing.
QStringList allDataCommands() {
    QStringList out;
    for (const char* name : kDataMenuItems) out << name;
    for (const char* name : kDataButtons) out << name;
    return out;
}

// Text of each list row, top to bottom.
QStringList listLabels(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Slot number stored under Qt::UserRole in each row; after a close and a reopen it no longer
// matches the row, as {0, 2, 1} shows in closingReusesTheSlotAndListsInOpeningOrder.
QList<int> listSlots(const QListWidget& list) {
    QList<int> out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->data(Qt::UserRole).toInt();
    return out;
}

// "text=data" for each item, the data read as an int; in the cycle combo that number is the first
// row of the cycle.
QStringList comboEntries(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i) + "=" + QString::number(box.itemData(i).toInt());
    return out;
}

// A KELMOD data set as its reader would build it: two points 5 s apart.
std::unique_ptr<DataSet> kelmodDataSet(const std::string& path) {
    // Rows and columns are numbered from 1 here: column 1 is No, 2 Time, 3 the frequency, 6 and 7
    // the Ohm*cm2 impedance and 8 STATUS, while 4 and 5 stay unset; row 1 gets 1000 Hz and row 2
    // gets 500 Hz.
    auto data = std::make_unique<DataSet>();
    data->family = FILE_KELMOD;
    data->path = path;
    DataTable& t = data->table;
    t.addColumn("No", CellType::Integer);
    t.addColumn("Time", CellType::Text);
    for (const char* label :
         {"Frequency[Hz]", "ReZ[Ohm]", "ImZ[Ohm]", "ReZ[Ohm*cm2]", "ImZ[Ohm*cm2]"})
        t.addColumn(label, CellType::Value);
    t.addColumn("STATUS", CellType::Integer);
    t.appendRows(2);
    // The five-second gap is what exportWritesTheCurrentDataSet later finds as 5.000000e+00 in the
    // exported row of point 2.
    const char* times[] = {"01/02/2020 10:00:00", "01/02/2020 10:00:05"};
    for (int r = 1; r <= 2; ++r) {
        t.setInt(r, 1, r);
        t.setText(r, 2, times[r - 1]);
        t.setValue(r, 3, 1000.0f / static_cast<float>(r));
        t.setValue(r, 6, 10.0f);
        t.setValue(r, 7, 5.0f);
        t.setInt(r, 8, 3);
    }
    return data;
}

}  // namespace

// dir_ is a member, so one temporary folder serves every test of the run; only prompts and window
// are rebuilt for each test by init and cleanup.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // A folder that could not be created fails each test at once.
        QVERIFY(dir_.isValid());
        prompts_ = std::make_unique<ScriptedPrompts>();
        // The window gets the raw prompts pointer, which is why cleanup destroys the window first.
        window_ = std::make_unique<MainWindow>(prompts_.get());
    }
    void cleanup() {
        window_.reset();
        prompts_.reset();
    }

    void menuBarFollowsTheMenuTable() {
        QStringList menus;
        describeMenus(window_->menuBar()->actions(), menus);
        // The whole menu tree, depth first: each top-level menu followed by its items, every
        // submenu listed right after its own entry, separators as a name with nothing after the
        // colon.
        const QStringList expected{
            "MENU_FILE:File",
            "MENU_FILE_OPEN:Open",
            "MENU_FILE_OPEN_ANY:Any family...",
            "MENU_FILE_OPEN_SEPARATOR:",
            "MENU_FILE_OPEN_KELMOD:KELMOD",
            "MENU_FILE_OPEN_VANTORCORR:VantorCorr",
            "MENU_FILE_OPEN_VANTOR0961:Vantor 0961",
            "MENU_FILE_OPEN_DUNMAR:DUNMAR",
            "MENU_FILE_OPEN_VANTOR99:Vantor 99",
            "MENU_FILE_OPEN_VANTOR99_IMP:IMP",
            "MENU_FILE_OPEN_VANTOR99_POL:POL",
            "MENU_FILE_OPEN_RECENT:Open recent",
            "MENU_FILE_SAVE:Save",
            "MENU_FILE_SAVE_AS:Save As...",
            "MENU_FILE_CLOSE:Close",
            "MENU_FILE_SEPARATOR:",
            "MENU_FILE_IMPORT:Import",
            "MENU_FILE_IMPORT_GAMRY:Gamry DTA",
            "MENU_FILE_IMPORT_BIOLOGIC:BioLogic EC-Lab text",
            "MENU_FILE_IMPORT_ZPLOT:ZPlot / ZView",
            "MENU_FILE_IMPORT_AUTOLAB:Autolab NOVA text",
            "MENU_FILE_IMPORT_CHI:CH Instruments text",
            "MENU_FILE_IMPORT_PARSTAT:Parstat text",
            "MENU_FILE_IMPORT_VERSASTUDIO:VersaStudio",
            "MENU_FILE_IMPORT_POWERSUITE:PowerSuite text",
            "MENU_FILE_IMPORT_SEPARATOR:",
            "MENU_FILE_IMPORT_MACCOR:Maccor text",
            "MENU_FILE_IMPORT_NEWARE:Neware CSV",
            "MENU_FILE_IMPORT_SEPARATOR_2:",
            "MENU_FILE_IMPORT_CSV:Delimited text",
            "MENU_FILE_IMPORT_AUTO:Detect the format",
            "MENU_FILE_EXPORT:Export",
            "MENU_FILE_EXPORT_KELMOD:KELMOD",
            "MENU_FILE_EXPORT_VANTORCORR:VantorCorr",
            "MENU_FILE_EXPORT_VANTOR0961:Vantor 0961",
            "MENU_FILE_EXPORT_DUNMAR:DUNMAR",
            "MENU_FILE_EXPORT_VANTOR99:Vantor 99",
            "MENU_FILE_EXPORT_VANTOR99_IMP:IMP",
            "MENU_FILE_EXPORT_VANTOR99_POL:POL",
            "MENU_FILE_SEPARATOR_3:",
            "MENU_FILE_DATA_TO_FILE:Data to file",
            "MENU_FILE_SEPARATOR_2:",
            "MENU_FILE_EXIT:Exit",
            "MENU_EDIT:Edit",
            "MENU_EDIT_UNDO:Undo",
            "MENU_EDIT_REDO:Redo",
            "MENU_EDIT_SEPARATOR:",
            "MENU_EDIT_ADD_POINT:Add data point",
            "MENU_EDIT_MODIFY_POINT:Modify data point",
            "MENU_EDIT_DELETE_POINT:Delete data point",
            "MENU_ANALYSIS:Analysis",
            "MENU_ANALYSIS_IMPEDANCE:Impedance spectrum",
            "MENU_ANALYSIS_IMPEDANCE_FITTING:Fitting",
            "MENU_ANALYSIS_IMPEDANCE_KK:Kramers-Kronig test",
            "MENU_ANALYSIS_IMPEDANCE_FIT_ALL:Fit all series",
            "MENU_ANALYSIS_POLAROGRAPH:Polarographic curve",
            "MENU_ANALYSIS_POLAROGRAPH_TAFEL:Tafel plot",
            "MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS:Parameters of corrosion",
            "MENU_ANALYSIS_POLAROGRAPH_COULOMETRY:Coulometry",
            "MENU_ANALYSIS_POLAROGRAPH_LPR:Polarisation resistance",
            "MENU_ANALYSIS_BATTERY_CELL:Battery && cells",  // shown as "Battery & cells"
            "MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE:Cyclic charge",
            "MENU_ANALYSIS_MATHEMATIC:Mathematical",
            "MENU_ANALYSIS_MATHEMATIC_MEAN:Mean value",
            "MENU_ANALYSIS_MATHEMATIC_SUMMARY_REPORT:Summary report",
            "MENU_REPORT:Report",
            "MENU_REPORT_OPEN_TXT:Open text report",
            "MENU_REPORT_OPEN_IMAGE:Open image report",
            "MENU_HELP:Help",
            "MENU_HELP_HELP:Help",
            "MENU_HELP_SEPARATOR_4:",
            "MENU_HELP_ABOUT:About",
        };
        QCOMPARE(menus, expected);
        // Its entry above has empty text; this confirms the action really is a separator.
        QVERIFY(window_->menuItem("MENU_FILE_SEPARATOR_3")->isSeparator());
    }

    void everyMenuOfEveryWindowHasUniqueMnemonics() {
        // The main window (with recent files listed), and the windows with a
        // menu bar of their own.
        for (const char* name : {"a.txt", "b.txt"})
            QCOMPARE(window_->openPaths({test::writeVantorCorr(dir_.path(), name, {1})}), 1);
        // The three windows are parented to the main window so findChildren sees their menu bars:
        // four bars counting the main one.
        auto* viewer = new ReportViewer("report", *prompts_, window_.get());
        auto* lpr = new LprWindow(TafelData{}, *prompts_, window_.get());
        // The Tafel report is deleted before graph, a local it was given, leaves scope.
        PlotView graph;
        auto* tafel = new TafelReport(TafelResult{}, TafelRange{}, "run.txt", graph, *prompts_,
                                      window_.get());
        const QList<QMenuBar*> bars = window_->findChildren<QMenuBar*>();
        QCOMPARE(bars.size(), 4);
        QStringList faults;
        // Each bar's object name starts the path shown in a reported line.
        for (QMenuBar* bar : bars) checkMnemonics(bar->objectName(), bar->actions(), faults);
        QCOMPARE(faults, QStringList{});
        // The raw text keeps the marks: x is the mnemonic of Exit, and the doubled '&' shows one
        // literal ampersand.
        QCOMPARE(window_->menuItem("MENU_FILE_EXIT")->text(), QString("E&xit"));
        QCOMPARE(window_->menuItem("MENU_ANALYSIS_BATTERY_CELL")->text(),
                 QString("&Battery && cells"));
        delete tafel;
        delete lpr;
        delete viewer;
    }

    // One row per shortcut: the item's object name and the key sequence that must trigger it.
    void standardShortcutsReachTheirCommands_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("save") << "MENU_FILE_SAVE" << QKeySequence("Ctrl+S");
        QTest::newRow("save as") << "MENU_FILE_SAVE_AS" << QKeySequence("Ctrl+Shift+S");
        QTest::newRow("close") << "MENU_FILE_CLOSE" << QKeySequence("Ctrl+W");
        QTest::newRow("quit") << "MENU_FILE_EXIT" << QKeySequence("Ctrl+Q");
        QTest::newRow("help") << "MENU_HELP_HELP" << QKeySequence("F1");
    }

    void standardShortcutsReachTheirCommands() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, key);
        // A data set is opened so the file commands are enabled; a dimmed action would ignore its
        // shortcut.
        window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, "/d/a.txt", 12));
        window_->show();
        // The window must be shown and active, since an action's shortcut with the default window
        // context only fires for the active window.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QSignalSpy triggered(window_->menuItem(item), &QAction::triggered);
        // An empty answer cancels whichever file dialog the command opens, such as Save As.
        prompts_->files.push_back(QString());  // a dialog that opens is cancelled
        QTest::keySequence(window_.get(), key);
        // The spy sees exactly one triggered signal from this item for one key press.
        QCOMPARE(triggered.count(), 1);
    }

    void startsEmptyWithDataCommandsDimmed() {
        // The main window's object name and title as it starts.
        QCOMPARE(window_->objectName(), QString("PANEL"));
        QCOMPARE(window_->windowTitle(), QString("Quellon"));
        QCOMPARE(enabledDataCommands(*window_), QStringList{});
        QVERIFY(!find<QPushButton>(*window_, "DELETE_PLOT")->isEnabled());  // no curve yet
        for (const char* name : {"MENU_FILE_OPEN", "MENU_FILE_DATA_TO_FILE", "MENU_FILE_EXIT",
                                 "MENU_ANALYSIS_MATHEMATIC_SUMMARY_REPORT", "MENU_HELP_ABOUT"})
            QVERIFY2(window_->menuItem(name)->isEnabled(), name);
        // Data to file says what it needs instead of doing nothing.
        window_->Export_data_to_file();
        QCOMPARE(prompts_->lastMessage().title, QString("Warning"));
        // One page in the table stack, and it is not a table view: the empty state shown before
        // any file.
        auto* tables = find<QStackedWidget>(*window_, "TABLE");
        QCOMPARE(tables->count(), 1);
        QVERIFY(!qobject_cast<QTableView*>(tables->currentWidget()));

        auto* timer = find<QTimer>(*window_, "TIMER");
        // The clock timer runs from the start and ticks every 1000 ms.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // Refresh is called directly instead of waiting for the timer; the label must then read as
        // a date and a time separated by two spaces.
        window_->Refresh();
        const QString clock = find<QLabel>(*window_, "TIMETEXT")->text();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}  \\d{2}:\\d{2}:\\d{2}$")
                     .match(clock)
                     .hasMatch(),
                 qPrintable(clock));
    }

    void opensVantorCorrFile() {
        // One point per listed cycle number: six rows, in cycles 1, 2 and 5.
        const QString path = test::writeVantorCorr(dir_.path(), "run.txt", {1, 1, 1, 2, 2, 5});
        prompts_->files.push_back(path);
        window_->Open_file(FILE_VANTORCORR);

        // Exactly one file dialog was shown, with this title and filter, and no message box.
        QCOMPARE(prompts_->fileDialogs,
                 (std::vector<Shown>{
                     {"Open VantorCorr file.", "(VantorCorr text file) *.txt (*.txt)"}}));
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        QVERIFY(!window_->findChild<ProgressDialog*>());  // gone after the load

        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        QCOMPARE(listLabels(*list), QStringList{path});
        // The first file takes slot 0, stored in its row.
        QCOMPARE(listSlots(*list), QList<int>{0});
        QCOMPARE(list->currentRow(), 0);

        QTableView* view = window_->tableView(0);
        QVERIFY(view);
        QCOMPARE(find<QStackedWidget>(*window_, "TABLE")->currentWidget(), view);
        // Six rows, one per written point, and the family's twelve columns.
        QCOMPARE(view->model()->rowCount(), 6);
        QCOMPARE(view->model()->columnCount(), 12);
        QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QString("I[A]"));
        QCOMPARE(view->model()->index(1, 2).data().toString(), QString("1e-06"));
        QCOMPARE(view->currentIndex().row(), 5);  // the last loaded row is active

        // ALL comes first; each cycle's data is the 0-based row where it begins: cycle 1 at row 0,
        // cycle 2 after three points at row 3, cycle 5 at row 5.
        QCOMPARE(comboEntries(*find<QComboBox>(*window_, "CYCLE")),
                 (QStringList{"ALL=0", "C: 1=0", "C: 2=3", "C: 5=5"}));
        const QStringList y1 = comboEntries(*find<QComboBox>(*window_, "Y1_AXIS"));
        QCOMPARE(y1.size(), 28);  // stored and derived quantities of the family
        QCOMPARE(y1.at(0), QString("I[A]=102"));
        QCOMPARE(y1.at(4), QString("Uwe[V]=103"));
        QCOMPARE(comboEntries(*find<QComboBox>(*window_, "X_AXIS")).at(0), QString("time[s]=101"));

        // For this family every data command is enabled except cyclic charge.
        QStringList expected = allDataCommands();
        expected.removeAll("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE");
        QCOMPARE(enabledDataCommands(*window_), expected);
        // filesLoaded counts the one successful load.
        QCOMPARE(window_->workspace().filesLoaded, 1);
    }

    void familyCommandsOpenAndExportTheirFamily_data() {
        // One row per family: the open command and fixture, the family the data set must get, the
        // open dialog's title, then the export command and its dialog's title.
        QTest::addColumn<QString>("openItem");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("openTitle");
        QTest::addColumn<QString>("exportItem");
        QTest::addColumn<QString>("exportTitle");
        QTest::newRow("VantorCorr")
            << "MENU_FILE_OPEN_VANTORCORR"
            << "vantorcorr/two_cycles.txt" << FILE_VANTORCORR << "Open VantorCorr file."
            << "MENU_FILE_EXPORT_VANTORCORR"
            << "Save VANTORCORR text file.";
        QTest::newRow("KELMOD") << "MENU_FILE_OPEN_KELMOD"
                                << "kelmod/spectrum.txt" << FILE_KELMOD << "Open KELMOD file."
                                << "MENU_FILE_EXPORT_KELMOD"
                                << "Save KELMOD text file.";
        QTest::newRow("IMP") << "MENU_FILE_OPEN_VANTOR99_IMP"
                             << "vantor99/spectrum.txi" << FILE_IMP99 << "Open Vantor99 IMP file."
                             << "MENU_FILE_EXPORT_VANTOR99_IMP"
                             << "Save Vantor99 IMP text file.";
        QTest::newRow("POL") << "MENU_FILE_OPEN_VANTOR99_POL"
                             << "vantor99/curve.txp" << FILE_POL99 << "Open Vantor99 POL file."
                             << "MENU_FILE_EXPORT_VANTOR99_POL"
                             << "Save Vantor99 POL text file.";
        QTest::newRow("Vantor0961")
            << "MENU_FILE_OPEN_VANTOR0961"
            << "vantor0961/cycles.txt" << FILE_VANTOR0961 << "Open Vantor0961 file."
            << "MENU_FILE_EXPORT_VANTOR0961"
            << "Save VANTOR0961 text file.";
        QTest::newRow("DUNMAR") << "MENU_FILE_OPEN_DUNMAR"
                                << "dunmar/two_repeats.txt" << FILE_DUNMAR << "Open DUNMAR file."
                                << "MENU_FILE_EXPORT_DUNMAR"
                                << "Save DUNMAR text file.";
    }

    void familyCommandsOpenAndExportTheirFamily() {
        QFETCH(QString, openItem);
        QFETCH(QString, fixture);
        QFETCH(int, family);
        QFETCH(QString, openTitle);
        QFETCH(QString, exportItem);
        QFETCH(QString, exportTitle);

        // The fixture path answers the open dialog.
        prompts_->files.push_back(QStringLiteral(QUELLON_TEST_DATA "/") + fixture);
        window_->menuItem(openItem)->trigger();
        // No message and the family's own open dialog, so the file was read as that family.
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        QCOMPARE(prompts_->fileDialogs.back().title, openTitle);
        QVERIFY(window_->workspace().currentDataSet());
        QCOMPARE(window_->workspace().currentDataSet()->family, family);

        // Every export accepts a VantorCorr data set but VantorCorr's own,
        // which takes KELMOD; the cancelled dialog shows whose command ran.
        window_->openDataSet(family == FILE_VANTORCORR
                                 ? kelmodDataSet("/d/k.txt")
                                 : test::makeDataSet(FILE_VANTORCORR, "/d/v.txt", 12));
        // An empty answer cancels the export dialog, so nothing is written; only that dialog's
        // title is checked.
        prompts_->files.push_back(QString());
        window_->menuItem(exportItem)->trigger();
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        QCOMPARE(prompts_->fileDialogs.back().title, exportTitle);
    }

    void opensFilesOfAnyFamilyByTheirContent() {
        // Four paths: a written run, a spectrum fixture, a file whose content fits no family, and
        // a path that does not exist.
        const QString run = test::writeVantorCorr(dir_.path(), "run1.txt", {1, 2});
        const QString spectrum = QStringLiteral(QUELLON_TEST_DATA "/vantor99/spectrum.txi");
        const QString other = test::writeBytes(dir_.path(), "scan.dta", "EXPLAIN\r\nTAG\tCV\r\n");
        const QString missing = dir_.filePath("gone.txt");

        // Two of the four open, in the order given, the fixture listed as its absolute path; the
        // unknown file and the missing one each add one error, in that same order.
        QCOMPARE(window_->openPaths({run, other, spectrum, missing}), 2);
        QCOMPARE(listLabels(*find<QListWidget>(*window_, "SWITCH_DATA")),
                 (QStringList{run, QFileInfo(spectrum).absoluteFilePath()}));
        QCOMPARE(window_->workspace().dataSet(0)->family, FILE_VANTORCORR);
        QCOMPARE(window_->workspace().dataSet(1)->family, FILE_IMP99);
        QCOMPARE(
            prompts_->messages,
            (std::vector<Shown>{
                {"Error!",
                 "The family of \"scan.dta\" was not recognised: it is none of VantorCorr, "
                 "KELMOD, Vantor 99 IMP, Vantor 99 POL, Vantor 0961 and DUNMAR. Files of other "
                 "makers are read with File > Import."},
                {"Error!", "File does not exist."}}));
        // Neither opened file needed a question about its family.
        QCOMPARE(prompts_->questions, std::vector<Shown>{});

        // Ctrl+O: the same through a file dialog; an open file is refused as usual.
        prompts_->messages.clear();
        // The messages were cleared so only the result of this open is compared; run is already
        // open and must be refused.
        prompts_->files.push_back(run);
        // The any-family item shows its own dialog, whose filter takes all three extensions.
        window_->menuItem("MENU_FILE_OPEN_ANY")->trigger();
        QCOMPARE(prompts_->fileDialogs.back(), (Shown{"Open data file.",
                                                      "(Data file of any family) *.txt *.txi *.txp "
                                                      "(*.txt *.txi *.txp)"}));
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{{"Error!", "This file is already open."}}));
        QCOMPARE(window_->menuItem("MENU_FILE_OPEN_ANY")->shortcut(), QKeySequence("Ctrl+O"));
    }

    void recentFilesAreKeptNewestFirstBetweenRuns() {
        // The settings file sits in a subfolder that does not exist yet; the recent list starts
        // empty with its menu dimmed.
        const QString settings = dir_.filePath("user/quellon.ini");
        window_->useUserSettings(settings);
        QVERIFY(!window_->menuItem("MENU_FILE_OPEN_RECENT")->isEnabled());
        // The '&' in the name checks that recent entries double it, so it shows literally instead
        // of marking a mnemonic.
        const QString run = test::writeVantorCorr(dir_.path(), "run&1.txt", {1});
        const QString spectrum = QStringLiteral(QUELLON_TEST_DATA "/vantor99/spectrum.txi");
        QCOMPARE(window_->openPaths({run}), 1);
        prompts_->files.push_back(spectrum);
        window_->Open_file(FILE_IMP99);
        QStringList menus;
        describeMenus(window_->menuItem("MENU_FILE_OPEN_RECENT")->menu()->actions(), menus);
        // Newest first: the spectrum opened second is entry 1; each label starts with its number,
        // the run's '&' appears doubled, and the list ends with a separator and the clear command.
        QCOMPARE(menus, (QStringList{"MENU_FILE_OPEN_RECENT_1:1 " + spectrum,
                                     "MENU_FILE_OPEN_RECENT_2:2 " + QString(run).replace("&", "&&"),
                                     "MENU_FILE_OPEN_RECENT_SEPARATOR:",
                                     "MENU_FILE_OPEN_RECENT_CLEAR:Clear list"}));

        // The next run finds the list, and reopens each file as its family.
        window_.reset();
        // Destroying the window wrote the settings file, which is now on disk.
        QVERIFY(QFile::exists(settings));
        window_ = std::make_unique<MainWindow>(prompts_.get());
        window_->useUserSettings(settings);
        QVERIFY(window_->menuItem("MENU_FILE_OPEN_RECENT")->isEnabled());
        // The first entry reopens the spectrum with its own family, without asking.
        window_->menuItem("MENU_FILE_OPEN_RECENT_1")->trigger();
        QCOMPARE(window_->workspace().currentDataSet()->family, FILE_IMP99);

        // A file that is gone is told and leaves the list.
        QVERIFY(QFile::remove(run));
        // The entry for the deleted file gives one error, drops the file from the list and removes
        // the second menu entry.
        window_->menuItem("MENU_FILE_OPEN_RECENT_2")->trigger();
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{{"Error!", "\"" + run +
                                                    "\" no longer exists. It was removed from "
                                                    "the recent files."}}));
        QCOMPARE(window_->recentFiles().entries().size(), std::size_t{1});
        QVERIFY(!window_->menuItem("MENU_FILE_OPEN_RECENT_2"));

        // Clearing dims the menu, and a new window reading the same settings finds no entries, so
        // the cleared list was stored too.
        window_->menuItem("MENU_FILE_OPEN_RECENT_CLEAR")->trigger();
        QVERIFY(!window_->menuItem("MENU_FILE_OPEN_RECENT")->isEnabled());
        window_ = std::make_unique<MainWindow>(prompts_.get());
        window_->useUserSettings(settings);
        QCOMPARE(window_->recentFiles().entries().size(), std::size_t{0});
    }

    void windowSizesAndPlacesAreKeptBetweenRuns() {
        const QString settings = dir_.filePath("user/quellon.ini");
        // Windows are matched by object name between runs through this settings file.
        window_->useUserSettings(settings);
        window_->show();
        window_->resize(900, 700);
        // A dialog named TAFEL keeps the size it has when closed; the new one of the same name is
        // restored to 420x380 on show, though it was resized to 200x200 first.
        auto* tafel = new QDialog(window_.get());
        tafel->setObjectName("TAFEL");
        tafel->show();
        tafel->resize(420, 380);
        tafel->close();
        window_->resize(900, 700);  // quitting destroys the window while it is shown

        window_ = std::make_unique<MainWindow>(prompts_.get());
        window_->useUserSettings(settings);
        window_->show();
        // The main window comes back at the 900x700 it had before the first window was destroyed.
        QCOMPARE(window_->size(), QSize(900, 700));
        auto* again = new QDialog(window_.get());
        again->setObjectName("TAFEL");
        again->resize(200, 200);
        again->show();
        QCOMPARE(again->size(), QSize(420, 380));
        // A window without a name is left as it is made.
        auto* unnamed = new QDialog(window_.get());
        unnamed->resize(200, 200);
        unnamed->show();
        QCOMPARE(unnamed->size(), QSize(200, 200));
    }

    void saveDialogsAskBeforeReplacingAFile() {
        // The real dialogs: choosing an existing file asks first, and "No"
        // leaves the dialog open; a new file is taken without a question.
        const QString existing = test::writeBytes(dir_.path(), "exists.txt", "keep me");
        // The second file does not exist yet, so its save must pass without a question.
        const QString fresh = dir_.filePath("new.txt");
        // QtPrompts opens real Qt dialogs, so the answers are given from inside their event loops
        // by zero-delay timers.
        QtPrompts real;
        QString asked;
        bool stillOpen = false;
        // Set up before saveFile: the timer fires once the file dialog's loop runs, picks the
        // file, queues a second timer for a possible question box and accepts; if the dialog is
        // still visible afterwards the pick was refused, and reject ends it.
        auto answer = [&](const QString& pick) {
            // pick is copied because answer has returned by the time the timer fires; asked and
            // stillOpen are locals of the test that outlive both loops.
            QTimer::singleShot(0, [&, pick] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->selectFile(pick);
                // Queued before the accept because a question box would open inside accept and run
                // its own loop, where this timer records its text and answers No.
                QTimer::singleShot(0, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) return;
                    asked = box->text();
                    box->button(QMessageBox::No)->click();
                });
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
                stillOpen = dialog->isVisible();
                if (stillOpen) dialog->reject();
            });
        };
        answer(existing);
        // Answering No leaves saveFile with an empty result while the question was asked.
        QCOMPARE(real.saveFile({"Save report as text", "*.txt", "*.txt"}), QString());
        QVERIFY2(asked.contains("already exists"), qPrintable(asked));
        QVERIFY(stillOpen);

        asked.clear();
        answer(fresh);
        // The new file comes back as chosen, and the second timer found no box to answer.
        QCOMPARE(real.saveFile({"Save report as text", "*.txt", "*.txt"}), fresh);
        QCOMPARE(asked, QString());
    }

    void commandLineNamesFilesToOpen() {
        QCommandLineParser parser;
        // describeCommandLine sets up the parser, and dataFiles turns its positional arguments
        // into paths.
        describeCommandLine(parser);
        QVERIFY(parser.parse({"quellon", "run1.txt", "/data/spectrum.txi", "--", "-odd.txt"}));
        // Relative names are made absolute against the current folder and an absolute path stays
        // as given; after "--" an argument starting with '-' is a file name, not an option.
        QCOMPARE(dataFiles(parser),
                 (QStringList{QDir::current().absoluteFilePath("run1.txt"), "/data/spectrum.txi",
                              QDir::current().absoluteFilePath("-odd.txt")}));
        // No file arguments give an empty list, and an unknown option makes parsing fail.
        QVERIFY(parser.parse({"quellon"}));
        QCOMPARE(dataFiles(parser), QStringList{});
        QVERIFY(!parser.parse({"quellon", "--no-such-option"}));
    }

    void ambiguousFilesAskWhichFamily_data() {
        QTest::addColumn<int>("choice");  // -1: the box is closed
        QTest::addColumn<int>("family");  // 0: nothing opened
        // The choice is the index of the answer to the family question: 0 picks FILE_IMP99, 1
        // FILE_POL99, 2 Cancel.
        QTest::newRow("IMP") << 0 << FILE_IMP99;
        QTest::newRow("POL") << 1 << FILE_POL99;
        QTest::newRow("Cancel") << 2 << 0;
        QTest::newRow("closed") << -1 << 0;
    }

    void ambiguousFilesAskWhichFamily() {
        QFETCH(int, choice);
        QFETCH(int, family);
        // Its head reads as either of two families, so opening has to ask.
        const QString path = test::writeBytes(
            dir_.path(), "both.txt",
            "IMP-SKV / POL-SKV\r\n2024 3 12 *\r\n1 *\r\n0 0 0\r\n0 *\r\nnotes\r\n1 0\r\n"
            "1 2 3\r\n");
        prompts_->choices.push_back(choice);
        // One file opens only when a family was picked; otherwise nothing opens and no message
        // appears.
        QCOMPARE(window_->openPaths({path}), family ? 1 : 0);
        QCOMPARE(prompts_->questions,
                 (std::vector<Shown>{{"Open file",
                                      "\"both.txt\" reads as a file of more than one family. "
                                      "Which family is it?"}}));
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        const DataSet* data = window_->workspace().currentDataSet();
        // The current data set has the picked family; with nothing opened the comparison uses 0.
        QCOMPARE(data ? data->family : 0, family);
    }

    void opensFilesDroppedOnTheWindow() {
        const QString run = test::writeVantorCorr(dir_.path(), "dropped.txt", {1});
        // The mime data are made with new and deleted at the end, as the events do not own them.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(run)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        // A drag carrying local file URLs is accepted at entry.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        // QTRY_COMPARE keeps processing events until the list shows the file or a timeout passes,
        // so an open done later in the event loop still counts.
        QTRY_COMPARE(listLabels(*find<QListWidget>(*window_, "SWITCH_DATA")), QStringList{run});

        // Text or web links are not taken.
        auto* text = new QMimeData;
        // Plain text naming the same path is not taken.
        text->setText(run);
        QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, text, Qt::LeftButton,
                                  Qt::NoModifier);
        // A new event starts out accepted, so it is ignored first; only the window's own
        // acceptance could turn it back on.
        textEnter.ignore();
        QApplication::sendEvent(window_.get(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
        auto* web = new QMimeData;
        // A URL that is not a local file is refused like plain text.
        web->setUrls({QUrl("https://example.org/run.txt")});
        QDragEnterEvent webEnter(QPoint(10, 10), Qt::CopyAction, web, Qt::LeftButton,
                                 Qt::NoModifier);
        webEnter.ignore();
        QApplication::sendEvent(window_.get(), &webEnter);
        QVERIFY(!webEnter.isAccepted());
        delete mime;
        delete text;
        delete web;
    }

    void refusesFilesItCannotOpen_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("bytes");  // "" = the file that is already open
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");  // "" = no message

        // A one-point file with the signature line and column header of FILE_VANTORCORR, used
        // where it must fail as FILE_KELMOD and where the dialog is cancelled.
        const QByteArray vantorCorr =
            "VantorCorr\r\nindex;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];"
            "Freq[Hz];ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;\r\n1;0;0;0;0;0;0;0;0;0;0;1\r\n";
        // Reopening the open file, a missing signature line, a file ending inside its head, a
        // right file opened as the wrong family, and a cancelled dialog that must say nothing.
        QTest::newRow("already open") << QByteArray("MENU_FILE_OPEN_VANTORCORR") << QByteArray()
                                      << false << "This file is already open.";
        QTest::newRow("no signature")
            << QByteArray("MENU_FILE_OPEN_VANTORCORR")
            << QByteArray("Potentiostat file\r\nindex;time[s];\r\n") << false << "Bad file format.";
        QTest::newRow("file ends in the header")
            << QByteArray("MENU_FILE_OPEN_VANTORCORR")
            << QByteArray("VantorCorr\r\nExperiment notes\r\n") << false << "Bad file format.";
        QTest::newRow("VantorCorr file as KELMOD")
            << QByteArray("MENU_FILE_OPEN_KELMOD") << vantorCorr << false << "Bad file format.";
        QTest::newRow("dialog cancelled")
            << QByteArray("MENU_FILE_OPEN_VANTORCORR") << vantorCorr << true << QString();
    }

    void refusesFilesItCannotOpen() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cancel);
        QFETCH(QString, message);

        // A file opened first, which every case must leave in place.
        const QString open = test::writeVantorCorr(dir_.path(), "open.txt", {1});
        prompts_->files.push_back(open);
        window_->Open_file(FILE_VANTORCORR);
        QCOMPARE(prompts_->messages.size(), std::size_t{0});

        // Empty bytes reuse the open file's path; otherwise the bytes are written to other.txt.
        const QString path =
            bytes.isEmpty() ? open : test::writeBytes(dir_.path(), "other.txt", bytes);
        prompts_->files.push_back(cancel ? QString() : path);
        window_->menuItem(command)->trigger();

        if (message.isEmpty())
            QCOMPARE(prompts_->messages, std::vector<Shown>{});
        else
            QCOMPARE(prompts_->messages, (std::vector<Shown>{{"Error!", message}}));
        // Whatever the refusal, the list still holds only the first file, its table is in front
        // and no progress dialog is left.
        QCOMPARE(listLabels(*find<QListWidget>(*window_, "SWITCH_DATA")), QStringList{open});
        QCOMPARE(find<QStackedWidget>(*window_, "TABLE")->currentWidget(), window_->tableView(0));
        QVERIFY(!window_->findChild<ProgressDialog*>());
    }

    void enablesTheCommandsOfTheCurrentFamily_data() {
        QTest::addColumn<int>("family");
        // One character per kFamilyItems entry: 1 = enabled.
        QTest::addColumn<QString>("enabled");
        // Read against kFamilyItems, this row has its own export (second character) at 0 and
        // cyclic charge (fourteenth) at 0, while the impedance and polarographic analyses before
        // it are all 1.
        QTest::newRow("VantorCorr") << FILE_VANTORCORR << "101111111111101";
        QTest::newRow("KELMOD") << FILE_KELMOD << "010011011100000";
        QTest::newRow("Vantor99 IMP") << FILE_IMP99 << "110000011100000";
        QTest::newRow("Vantor99 POL") << FILE_POL99 << "011100000011101";
        QTest::newRow("Vantor0961") << FILE_VANTOR0961 << "010110100000011";
        QTest::newRow("DUNMAR") << FILE_DUNMAR << "011010100011111";
    }

    void enablesTheCommandsOfTheCurrentFamily() {
        QFETCH(int, family);
        QFETCH(QString, enabled);
        // The first data set takes slot 0.
        QCOMPARE(window_->openDataSet(test::makeDataSet(family, "/data/a.txt")), 0);
        QString state;
        for (const char* name : kFamilyItems)
            state += window_->menuItem(name)->isEnabled() ? '1' : '0';
        QCOMPARE(state, enabled);
        // These file and edit items are on for every family.
        for (const char* name :
             {"MENU_FILE_SAVE", "MENU_FILE_SAVE_AS", "MENU_FILE_CLOSE", "MENU_FILE_EXPORT",
              "MENU_EDIT_ADD_POINT", "MENU_EDIT_MODIFY_POINT", "MENU_EDIT_DELETE_POINT"})
            QVERIFY2(window_->menuItem(name)->isEnabled(), name);
        for (const char* name : kDataButtons)
            QVERIFY2(find<QPushButton>(*window_, name)->isEnabled(), name);

        // Closing the only data set dims them again, brings back the empty page and empties the
        // cycle combo.
        window_->Close_file();
        QCOMPARE(enabledDataCommands(*window_), QStringList{});
        QVERIFY(
            !qobject_cast<QTableView*>(find<QStackedWidget>(*window_, "TABLE")->currentWidget()));
        QCOMPARE(find<QComboBox>(*window_, "CYCLE")->count(), 0);
    }

    void switchingDataBringsItsTableSeriesAndCommands() {
        // Cycles 7, 7 and 8: three rows, the second cycle starting at row 2.
        const QString run = test::writeVantorCorr(dir_.path(), "run.txt", {7, 7, 8});
        prompts_->files.push_back(run);
        window_->Open_file(FILE_VANTORCORR);
        // The second data set takes slot 1 and becomes current; its cycle entries use the "R: S:"
        // form.
        QCOMPARE(window_->openDataSet(test::makeDataSet(FILE_DUNMAR, "/data/dunmar.txt", 25, 4)),
                 1);
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        auto* tables = find<QStackedWidget>(*window_, "TABLE");
        auto* cycle = find<QComboBox>(*window_, "CYCLE");
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(tables->currentWidget(), window_->tableView(1));
        // For this family cyclic charge is enabled.
        QCOMPARE(comboEntries(*cycle), (QStringList{"ALL=0", "R: 1  S: 1=0", "R: 2  S: 2=2"}));
        QVERIFY(window_->menuItem("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE")->isEnabled());

        list->setCurrentRow(0);  // the user picks the first file
        // Picking a row makes that slot current, and the table, the cycle list, the x axis and
        // cyclic charge all follow it.
        QCOMPARE(window_->workspace().current(), 0);
        QCOMPARE(tables->currentWidget(), window_->tableView(0));
        QCOMPARE(comboEntries(*cycle), (QStringList{"ALL=0", "C: 7=0", "C: 8=2"}));
        QCOMPARE(find<QComboBox>(*window_, "X_AXIS")->itemText(0), QString("time[s]"));
        QVERIFY(!window_->menuItem("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE")->isEnabled());
    }

    void closingReusesTheSlotAndListsInOpeningOrder() {
        // Three files in slots 0, 1 and 2.
        for (const char* name : {"/d/a.txt", "/d/b.txt", "/d/c.txt"})
            window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, name, 12));
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        auto* tables = find<QStackedWidget>(*window_, "TABLE");

        // Row 1 holds slot 1; closing it leaves a.txt and c.txt.
        list->setCurrentRow(1);
        window_->Close_file();
        QCOMPARE(listLabels(*list), (QStringList{"/d/a.txt", "/d/c.txt"}));
        QCOMPARE(list->currentRow(), 1);  // the entry that took the closed one's place
        // c.txt is now row 1, but its table is still that of slot 2; slot 1 has no table left.
        QCOMPARE(tables->currentWidget(), window_->tableView(2));
        QVERIFY(!window_->tableView(1));

        // The freed slot 1 is reused, but the file is listed last, so the rows' slots read 0, 2,
        // 1.
        QCOMPARE(window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, "/d/d.txt", 12)), 1);
        QCOMPARE(listLabels(*list), (QStringList{"/d/a.txt", "/d/c.txt", "/d/d.txt"}));
        QCOMPARE(listSlots(*list), (QList<int>{0, 2, 1}));
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(tables->currentWidget(), window_->tableView(1));

        // Fill all ten slots: an eleventh file is refused before it is read.
        for (int i = 3; i < Workspace::kFileSlots; ++i)
            window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, "/d/" + std::to_string(i), 12));
        // With every slot taken, Open_file refuses the file with one error and the list stays at
        // kFileSlots entries.
        prompts_->files.push_back(test::writeVantorCorr(dir_.path(), "eleventh.txt", {1}));
        window_->Open_file(FILE_VANTORCORR);
        QCOMPARE(prompts_->messages, (std::vector<Shown>{{"Error!", "Too many open files."}}));
        QCOMPARE(list->count(), Workspace::kFileSlots);

        // Closing the last remaining file leaves every data command dimmed.
        while (list->count() > 0) window_->Close_file();
        QCOMPARE(enabledDataCommands(*window_), QStringList{});
        // Only the empty page remains in the table stack.
        QCOMPARE(tables->count(), 1);
    }

    void switchYAxisMovesTheToggleAndFixesX() {
        window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, "/d/a.txt", 12));
        auto* setY1 = find<QRadioButton>(*window_, "SET_Y1");
        auto* setY2 = find<QRadioButton>(*window_, "SET_Y2");
        auto* xAxis = find<QComboBox>(*window_, "X_AXIS");

        // Activating a Y2 entry switches the toggle to Y2; activating the cycle combo leaves the
        // toggle where it is.
        emit find<QComboBox>(*window_, "Y2_AXIS")->activated(1);
        QVERIFY(!setY1->isChecked() && setY2->isChecked());
        emit find<QComboBox>(*window_, "CYCLE")->activated(0);
        QVERIFY(!setY1->isChecked() && setY2->isChecked());
        setY1->click();
        QVERIFY(setY1->isChecked() && !setY2->isChecked());
        setY1->click();  // a toggle that is on stays on
        QVERIFY(setY1->isChecked() && !setY2->isChecked());
        setY2->click();
        QVERIFY(!setY1->isChecked() && setY2->isChecked());
        // Activating a Y1 entry moves the toggle back to Y1.
        emit find<QComboBox>(*window_, "Y1_AXIS")->activated(0);
        QVERIFY(setY1->isChecked() && !setY2->isChecked());
        QVERIFY(xAxis->isEnabled());

        // With a curve taken into plot slot 0, Switch_Y_axis dims the x axis; freeing the slot and
        // switching again enables it.
        PlotSlot curve;
        curve.plot = 1;
        window_->workspace().takePlotSlot(0, curve);
        // Switch_Y_axis is called with the cycle combo here and with a radio button below.
        window_->Switch_Y_axis(find<QComboBox>(*window_, "CYCLE"));
        QVERIFY(!xAxis->isEnabled());
        window_->workspace().freePlotSlot(0);
        window_->Switch_Y_axis(setY2);
        QVERIFY(xAxis->isEnabled());
    }

    void exportRefusesItsOwnFamily() {
        window_->openDataSet(test::makeDataSet(FILE_VANTORCORR, "/d/a.txt", 12));
        prompts_->files.push_back(dir_.filePath("out.txt"));
        // Exporting a data set to its own family is refused with a message before any file dialog,
        // and nothing is written.
        window_->Export_to(FILE_VANTORCORR);
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{{"Export data to VantorCorr file",
                                      "Bad data file format. Data not exported."}}));
        QCOMPARE(prompts_->fileDialogs, std::vector<Shown>{});
        QVERIFY(!QFile::exists(dir_.filePath("out.txt")));
    }

    void exportWritesTheCurrentDataSet() {
        // A FILE_KELMOD data set whose path points into the test folder.
        window_->openDataSet(kelmodDataSet(toStd(dir_.filePath("kelmod.txt"))));
        const QString out = dir_.filePath("exported.txt");

        prompts_->files.push_back(QString());  // cancelled: nothing happens
        window_->Export_to(FILE_VANTORCORR);
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        QVERIFY(!QFile::exists(out));

        // This time the dialog returns out, so the export writes.
        prompts_->files.push_back(out);
        window_->Export_to(FILE_VANTORCORR);
        QCOMPARE(prompts_->fileDialogs.back(),
                 (Shown{"Save VANTORCORR text file.", "(VANTORCORR text file) *.txt (*.txt)"}));
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{{"Export data to VantorCorr file", "Data exported."}}));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The check reads the second-to-last element, the row of point 2, whose time is the 5 s
        // gap between the two points.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.first().startsWith("Exported   VantorCorr05 ASCII"));
        QVERIFY2(lines.at(lines.size() - 2).startsWith("2;5.000000e+00;"),
                 lines.at(lines.size() - 2));
    }

    void saveAsWritesTheChosenFileOnly() {
        const QString path = test::writeVantorCorr(dir_.path(), "run.txt", {1, 1, 2});
        const QByteArray original = readAll(path);
        prompts_->files.push_back(path);
        window_->Open_file(FILE_VANTORCORR);
        // The row is removed straight from the table, so the data set in memory differs from the
        // file by one point.
        window_->workspace().currentDataSet()->table.deleteRows(1, 1);

        // "run.txt.bak" merely contains the own path: it is another file.
        prompts_->files.push_back(path + ".bak");
        // The chosen name only starts with the open file's path, so it counts as another file.
        window_->SaveAs_file();
        // The Save As dialog starts at the data set's own path.
        QCOMPARE(prompts_->fileDialogs.back(),
                 (Shown{"Save file as...", "(VantorCorr text file) *.txt (*.txt)"}));
        QCOMPARE(prompts_->fileDialogStarts.back(), path);
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        // The opened file is untouched while the .bak file has one line fewer.
        QCOMPARE(readAll(path), original);
        QCOMPARE(readAll(path + ".bak").count('\n'), original.count('\n') - 1);
        // The list still names the original path; Save As does not rename the data set.
        QCOMPARE(listLabels(*find<QListWidget>(*window_, "SWITCH_DATA")), QStringList{path});
    }

    void saveAsksBeforeOverwriting() {
        const QString path = test::writeVantorCorr(dir_.path(), "run.txt", {1, 1, 2});
        const QByteArray original = readAll(path);
        prompts_->files.push_back(path);
        window_->Open_file(FILE_VANTORCORR);
        window_->workspace().currentDataSet()->table.deleteRows(3, 1);

        // The first answer is No: the file keeps its bytes.
        prompts_->confirms.push_back(false);
        window_->menuItem("MENU_FILE_SAVE")->trigger();
        QCOMPARE(prompts_->questions,
                 (std::vector<Shown>{{"Warning!", "Overwrite existing file?"}}));
        QCOMPARE(readAll(path), original);

        // Then Yes: the file loses the deleted point's line, and no path.tmp is left beside it.
        prompts_->confirms.push_back(true);
        window_->Save_file();
        QCOMPARE(readAll(path).count('\n'), original.count('\n') - 1);
        QVERIFY(!QFile::exists(path + ".tmp"));

        // A file that is gone is not recreated, and nothing is asked.
        QFile::remove(path);
        // With the file gone, Save writes nothing and asks nothing: the question count stays at
        // the two above.
        window_->Save_file();
        QCOMPARE(prompts_->questions.size(), std::size_t{2});
        QVERIFY(!QFile::exists(path));
    }

    void viewHeadOfFileShowsTheHeadData() {
        prompts_->files.push_back(test::writeVantorCorr(dir_.path(), "run.txt", {1}));
        window_->Open_file(FILE_VANTORCORR);
        // The head dialog is modal and named HEAD; its fields show the values writeVantorCorr puts
        // in the head.
        find<QPushButton>(*window_, "VIEW_FILE_HEAD")->click();
        auto* head = window_->findChild<QDialog*>("HEAD");
        QVERIFY(head && head->isVisible() && head->isModal());
        QCOMPARE(head->windowTitle(), QString("Head data"));
        QCOMPARE(find<QLineEdit>(*head, "NAME")->text(), QString("sample"));
        QCOMPARE(find<QLineEdit>(*head, "EXPOSED")->text(), QString("1"));
        QCOMPARE(find<QLineEdit>(*head, "PH")->text(), QString("0"));
        find<QPushButton>(*head, "CLOSE")->click();
        QVERIFY(!head->isVisible());
    }

    void viewHeadShowsStoredFloatsByTheirShortestText() {
        // The head of this spectrum gives area 0.785, temperature 23.5 and pH 6.8.
        prompts_->files.push_back(QStringLiteral(QUELLON_TEST_DATA "/vantor99/spectrum.txi"));
        window_->menuItem("MENU_FILE_OPEN_VANTOR99_IMP")->trigger();
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        window_->ViewHeadOfFile();
        auto* head = window_->findChild<QDialog*>("HEAD");
        QVERIFY(head);
        // The stored floats are shown as 0.785, 6.8 and 23.5, not as the longer decimal expansion
        // a float holds for them.
        QCOMPARE(find<QLineEdit>(*head, "EXPOSED")->text(), QString("0.785"));
        QCOMPARE(find<QLineEdit>(*head, "PH")->text(), QString("6.8"));
        QCOMPARE(find<QLineEdit>(*head, "TEMP")->text(), QString("23.5"));
    }

    void quitAndExitEndTheLoop() {
        // Both the QUIT button and the Exit item emit quitRequested; with nothing open neither
        // asks first.
        QSignalSpy spy(window_.get(), &MainWindow::quitRequested);
        find<QPushButton>(*window_, "QUIT")->click();
        window_->menuItem("MENU_FILE_EXIT")->trigger();
        QCOMPARE(spy.count(), 2);
    }

    void helpAndAboutOpenModal() {
        window_->menuItem("MENU_HELP_ABOUT")->trigger();
        auto* about = find<AboutDialog>(*window_, "ABOUT");
        QVERIFY(about && about->isVisible() && about->isModal());
        QCOMPARE(about->windowTitle(), QString("Quellon ver. 2.24 - Base"));
        // Close_About hides the dialog.
        about->Close_About();
        QVERIFY(!about->isVisible());

        window_->menuItem("MENU_HELP_HELP")->trigger();
        auto* help = find<HelpDialog>(*window_, "HELP");
        QVERIFY(help && help->isVisible() && help->isModal());
        find<QPushButton>(*help, "EXIT")->click();
        QVERIFY(!help->isVisible());
    }

    void undoAndRedoFollowTheCurrentDataSet() {
        QAction* undo = window_->menuItem("MENU_EDIT_UNDO");
        QAction* redo = window_->menuItem("MENU_EDIT_REDO");
        // Undo and redo use Ctrl+Z and Ctrl+Shift+Z and start dimmed.
        QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(redo->shortcut(), QKeySequence("Ctrl+Shift+Z"));
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        openFile("a.txt", {1, 1, 2});
        openFile("b.txt", {1, 1, 1, 1});
        // Opening files is no edit, so both stay dimmed.
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        deleteRow(2);  // of b.txt
        QTableView* view = currentView();
        // b.txt goes from four points to three and undo becomes available.
        QCOMPARE(view->model()->rowCount(), 3);
        QVERIFY(undo->isEnabled() && !redo->isEnabled());

        // a.txt has no edits of its own; b.txt keeps its history meanwhile.
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        // Row 0 puts a.txt in front; undo follows its empty history.
        list->setCurrentRow(0);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        // Undo on a.txt, which has no history, changes nothing; a.txt itself holds three points,
        // so the count of 3 is its own.
        window_->Undo_edit();
        QCOMPARE(currentTable().rowCount(), 3);
        list->setCurrentRow(1);
        // Back on b.txt, its undo is still available.
        QVERIFY(undo->isEnabled());

        undo->trigger();
        QCOMPARE(currentTable().rowCount(), 4);
        QCOMPARE(view->model()->rowCount(), 4);
        // Row index 1 shows No 2 again, the point that was deleted, and the view's current row
        // moves to it.
        QCOMPARE(view->model()->index(1, 0).data().toString(), QString("2"));
        QCOMPARE(view->currentIndex().row(), 1);  // the point that came back is active
        QVERIFY(!undo->isEnabled() && redo->isEnabled());

        redo->trigger();
        QCOMPARE(view->model()->rowCount(), 3);
        // Redo removes it once more, so row index 1 now shows point 3.
        QCOMPARE(view->model()->index(1, 0).data().toString(), QString("3"));
        QVERIFY(undo->isEnabled() && !redo->isEnabled());

        // The last data set closed: nothing to undo.
        prompts_->choices = {1, 1};
        while (list->count() > 0) window_->Close_file();
        // The queued 1s answer "discard" to any save question the closes raise; with every data
        // set closed, undo and redo are dimmed.
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    }

    void titleMarksUnsavedEdits() {
        const QString path = openFile("run.txt", {1, 1, 2, 2});
        // Opening alone leaves the title unmarked.
        QCOMPARE(window_->windowTitle(), QString("Quellon"));
        deleteRow(1);
        // A deleted point adds the "* " mark; undo removes it and redo brings it back.
        QCOMPARE(window_->windowTitle(), QString("* Quellon"));
        window_->Undo_edit();
        QCOMPARE(window_->windowTitle(), QString("Quellon"));
        window_->Redo_edit();
        QCOMPARE(window_->windowTitle(), QString("* Quellon"));

        // Another data set in front: the window still has unsaved edits.
        openFile("other.txt", {1, 1});
        // The mark covers every open data set, not only the one in front: the new file is unedited
        // yet the title stays marked.
        QCOMPARE(window_->windowTitle(), QString("* Quellon"));
        // Row 0 is run.txt, the edited data set.
        find<QListWidget>(*window_, "SWITCH_DATA")->setCurrentRow(0);

        // Save As into another file leaves the data set's own file as it was.
        prompts_->files.push_back(dir_.filePath("copy.txt"));
        window_->SaveAs_file();
        QVERIFY(QFile::exists(dir_.filePath("copy.txt")));
        // Saving a copy elsewhere does not count as saving the data set, so the mark stays.
        QCOMPARE(window_->windowTitle(), QString("* Quellon"));

        prompts_->confirms.push_back(true);
        window_->Save_file();
        QCOMPARE(readAll(path).count('\n'), 8);  // 5 head lines, 3 points
        // After Save the mark goes and undo is dimmed, so the history ends at the save.
        QCOMPARE(window_->windowTitle(), QString("Quellon"));
        QVERIFY(!window_->menuItem("MENU_EDIT_UNDO")->isEnabled());

        // Undoing back to the saved state clears the mark again.
        deleteRow(1);
        QCOMPARE(window_->windowTitle(), QString("* Quellon"));
        window_->Undo_edit();
        QCOMPARE(window_->windowTitle(), QString("Quellon"));
    }

    void closingAsksAboutUnsavedEdits_data() {
        QTest::addColumn<int>("answer");  // -1: the box closed
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("savedPoints");  // points in the file afterwards
        QTest::addColumn<QString>("message");
        // Answer 0 saves, 1 discards and 2 cancels; savedPoints counts points in the file
        // afterwards, 0 standing for a file that no longer exists.
        QTest::newRow("save") << 0 << false << true << 2 << "";
        QTest::newRow("discard") << 1 << false << true << 3 << "";
        QTest::newRow("cancel") << 2 << false << false << 3 << "";
        QTest::newRow("box closed") << -1 << false << false << 3 << "";
        // The file is removed before the save, so saving fails with a message and the data set
        // stays open.
        QTest::newRow("save fails: kept open")
            << 0 << true << false << 0 << "Can't read from file.";
    }

    void closingAsksAboutUnsavedEdits() {
        QFETCH(int, answer);
        QFETCH(bool, fileGone);
        QFETCH(bool, closed);
        QFETCH(int, savedPoints);
        QFETCH(QString, message);
        const QString path = openFile("run.txt", {1, 1, 2});
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        // Without edits nothing is asked.
        openFile("clean.txt", {1});
        // Closing the unedited clean.txt asks nothing and leaves run.txt as the only entry.
        window_->Close_file();
        QCOMPARE(prompts_->questions, std::vector<Shown>{});
        QCOMPARE(list->count(), 1);

        // Deleting point 3 leaves two points in memory against three in the file.
        deleteRow(3);
        if (fileGone) QFile::remove(path);
        prompts_->choices.push_back(answer);
        window_->menuItem("MENU_FILE_CLOSE")->trigger();
        QCOMPARE(prompts_->questions,
                 (std::vector<Shown>{{"Warning!",
                                      "The points of \"run.txt\" were edited and not saved.\n"
                                      "Save them?"}}));
        QCOMPARE(prompts_->lastMessage().text, message);
        QCOMPARE(list->count(), closed ? 0 : 1);
        // A file of n points has 5 + n lines: save gives 7, discard and cancel leave 8, and a
        // removed file reads as empty, giving 0.
        QCOMPARE(readAll(path).count('\n'), savedPoints == 0 ? 0 : 5 + savedPoints);
        if (!closed) {
            // Kept as it was: the edit, its undo and the mark.
            QCOMPARE(currentTable().rowCount(), 2);
            QVERIFY(window_->menuItem("MENU_EDIT_UNDO")->isEnabled());
            QCOMPARE(window_->windowTitle(), QString("* Quellon"));
        } else {
            QCOMPARE(window_->windowTitle(), QString("Quellon"));
        }
    }

    void quittingAsksForEveryDataSetWithUnsavedEdits() {
        openFile("a.txt", {1, 1});
        openFile("b.txt", {1, 1});
        openFile("c.txt", {1, 1});
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        list->setCurrentRow(0);
        deleteRow(1);
        list->setCurrentRow(2);
        deleteRow(1);
        list->setCurrentRow(1);  // b.txt, without edits, in front

        const Shown aboutA{"Warning!",
                           "The points of \"a.txt\" were edited and not saved.\nSave them?"};
        const Shown aboutC{"Warning!",
                           "The points of \"c.txt\" were edited and not saved.\nSave them?"};
        QSignalSpy quit(window_.get(), &MainWindow::quitRequested);
        // Only a.txt and c.txt are asked about, in list order, each answer taking one question;
        // b.txt, without edits, is skipped.
        prompts_->choices = {1, 2};  // discard a.txt, cancel at c.txt
        find<QPushButton>(*window_, "QUIT")->click();
        // Cancelling at c.txt stops the quit, keeps all three open and leaves c.txt in front.
        QCOMPARE(quit.count(), 0);
        QCOMPARE(prompts_->questions, (std::vector<Shown>{aboutA, aboutC}));
        QCOMPARE(list->currentRow(), 2);  // the data set asked about is in front
        QCOMPARE(list->count(), 3);

        // The questions start over from a.txt; saving c.txt writes its one remaining point, while
        // a.txt, discarded, keeps its two in the file.
        prompts_->choices = {1, 0};  // discard a.txt, save c.txt
        window_->menuItem("MENU_FILE_EXIT")->trigger();
        QCOMPARE(quit.count(), 1);
        QCOMPARE(prompts_->questions, (std::vector<Shown>{aboutA, aboutC, aboutA, aboutC}));
        QCOMPARE(readAll(dir_.filePath("c.txt")).count('\n'), 5 + 1);
        QCOMPARE(readAll(dir_.filePath("a.txt")).count('\n'), 5 + 2);

        // The window then closes without asking again.
        window_->show();
        // Once the quit went through, closing the window asks nothing more.
        QVERIFY(window_->close());
        QCOMPARE(prompts_->questions.size(), std::size_t{4});
    }

    void closingTheWindowAsksFirst() {
        const QString path = openFile("run.txt", {1, 1, 1});
        deleteRow(2);
        window_->show();
        QSignalSpy quit(window_.get(), &MainWindow::quitRequested);

        // 2 cancels: close returns false, the window stays shown and the edit is kept.
        prompts_->choices.push_back(2);
        QVERIFY(!window_->close());
        QVERIFY(window_->isVisible());
        QCOMPARE(currentTable().rowCount(), 2);

        // 0 saves: a second question is asked, the window closes, and the file holds the two
        // remaining points.
        prompts_->choices.push_back(0);
        QVERIFY(window_->close());
        QCOMPARE(prompts_->questions.size(), std::size_t{2});
        QCOMPARE(readAll(path).count('\n'), 5 + 2);
    }

  private:
    static std::string toStd(const QString& s) { return s.toStdString(); }
    // Empty when the file cannot be opened, so a missing file counts 0 line ends.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opens a VantorCorr file written into the test folder; returns its path.
    QString openFile(const char* name, const std::vector<int>& cycles) {
        // One point is written per listed cycle number; the queued path answers the open dialog,
        // and the opened file becomes the current data set.
        const QString path = test::writeVantorCorr(dir_.path(), name, cycles);
        prompts_->files.push_back(path);
        window_->Open_file(FILE_VANTORCORR);
        return path;
    }
    // Table view of the workspace's current slot, not of the current list row; the two differ
    // after a close.
    QTableView* currentView() const { return window_->tableView(window_->workspace().current()); }
    const DataTable& currentTable() const { return window_->workspace().currentDataSet()->table; }
    // Deletes point `row` (from 1) of the current data set as the user does.
    void deleteRow(int row) {
        QTableView* view = currentView();
        // Clearing the selection and setting the current index to row - 1 (model rows count from
        // 0) leaves the view as a click on that point would, before Delete_data_point runs.
        view->clearSelection();
        view->setCurrentIndex(view->model()->index(row - 1, 0));
        window_->Delete_data_point();
    }

    // Shared by all tests of the object, so files written by different tests end up in the same
    // folder.
    QTemporaryDir dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
