/*
 * Runs the main panel: it builds the menu bar and side panel, opens data files into slots of
 * workspace_, shows each open data set in its own table view inside a stack, and enables commands
 * by whether a file is open and by its family. Opening goes through openRecognised, where the
 * family is found from the content, or Open_file, where it is given. Both end in loadPath, then
 * showOpenedSlot builds the view and list entry, and Switch_data brings it forward. views_ and
 * models_ are indexed by workspace slot and must stay in step with switchData_, whose items carry
 * their slot under Qt::UserRole. Quit and window close settle unsaved edits once, remembered in
 * quitAgreed_.
 */
#include "gui/app/main_window.h"

#include <algorithm>
#include <new>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/config/program_dir.h"
#include "core/data/family.h"
#include "core/formats/exports.h"
#include "core/formats/family_format.h"
#include "core/formats/loader.h"
#include "core/formats/recognise.h"
#include "core/formats/save.h"
#include "core/reports/report_files.h"
#include "gui/app/about_dialog.h"
#include "gui/app/head_dialog.h"
#include "gui/app/help_dialog.h"
#include "gui/app/progress_dialog.h"
#include "gui/app/user_settings.h"
#include "gui/reports/report_viewer.h"
#include "gui/services/menu_keys.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/data_table_model.h"

namespace quellon::gui {

namespace {

// Running out of memory in a command: told, and the open files kept.
const Message kNoMemory{"Error!", "Not enough memory for this operation. Nothing was changed."};

// Sets the wait cursor for the life of the object. The destructor restores it when the scope ends,
// including when it ends by an exception.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QComboBox* makeSelector(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    // The box sizes itself to a minimum of 14 characters rather than to its longest item, so long
    // quantity names do not widen the 300-pixel side panel.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    return box;
}

QPushButton* makeButton(const char* name, const QString& label) {
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    return button;
}

}  // namespace

// With no Prompts given, the window creates and owns a QtPrompts, and prompts_ refers to it.
// Members initialise in declaration order, so ownPrompts_ must be declared before prompts_.
MainWindow::MainWindow(Prompts* prompts, QWidget* parent)
    : QMainWindow(parent),
      ownPrompts_(prompts ? nullptr : std::make_unique<QtPrompts>(this)),
      prompts_(prompts ? *prompts : *ownPrompts_) {
    setObjectName("PANEL");
    setWindowTitle("Quellon");
    // The program directory is resolved from the executable's directory and the per-user writable
    // application data location.
    programDir_ = resolveProgramDir(
        toPath(QCoreApplication::applicationDirPath()),
        toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    // Order matters. buildMenu fills menuItems_ and recentMenu_. buildPanel creates timer_,
    // timeText_, addPlot_ and the point buttons that setDataCommandsEnabled, Refresh and
    // timer_->start use next.
    buildMenu();
    buildPanel();
    setDataCommandsEnabled(false);
    updateEditState();
    // Fills the clock at once instead of waiting for the first 1000 ms tick.
    Refresh();
    timer_->start();
    resize(1200, 860);
    setAcceptDrops(true);
}

MainWindow::~MainWindow() {
    // Windows still shown keep their places; then nothing watches any more.
    if (places_) {
        // findChildren walks every descendant widget, and only those that are top-level windows
        // and currently visible are recorded.
        if (isVisible()) places_->keep(*this);
        for (QWidget* child : findChildren<QWidget*>())
            if (child->isWindow() && child->isVisible()) places_->keep(*child);
        delete places_;
    }
    // The graph window and the views read the workspace: remove them while it
    // still exists.
    delete graph_;
    for (QTableView*& view : views_) {
        delete view;
        view = nullptr;
    }
}

// ---------------------------------------------------------------- building

QMenu* MainWindow::addMenu(QWidget* parent, const QString& name, const QString& label) {
    // parent must be the menu bar or a QMenu. Anything that is not a QMenuBar is cast to QMenu
    // without a check.
    QMenu* menu = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        menu = bar->addMenu(label);
    else
        menu = static_cast<QMenu*>(parent)->addMenu(label);
    menu->setObjectName(name);
    // The submenu's own action is stored under the same name. setCommandEnabled can then disable a
    // whole submenu, as it does with MENU_FILE_EXPORT.
    menu->menuAction()->setObjectName(name);
    menuItems_.insert(name, menu->menuAction());
    return menu;
}

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& label,
                             void (MainWindow::*slot)()) {
    QAction* action = menu->addAction(label);
    action->setObjectName(name);
    // A null slot leaves the action unconnected. addFamilyItems and recentChanged use this and
    // connect their own lambdas.
    if (slot) connect(action, &QAction::triggered, this, slot);
    // QHash::insert replaces an earlier entry with the same name, so names must be unique for
    // menuItem to reach the right action.
    menuItems_.insert(name, action);
    return action;
}

void MainWindow::addSeparator(QMenu* menu, const QString& name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    menuItems_.insert(name, separator);
}

void MainWindow::addFamilyItems(QMenu* menu, const QString& prefix, void (MainWindow::*slot)(int)) {
    // Maps a full submenu name to its menu, so all families sharing a group name go into one
    // submenu, created the first time that name appears.
    QHash<QString, QMenu*> groups;
    for (const int family : familiesInMenuOrder()) {
        const FamilyMenuEntry& entry = familyFormat(family).menu;
        QMenu* target = menu;
        QString name = prefix;
        // For example, prefix MENU_FILE_OPEN_ with group G and entry E gives submenu
        // MENU_FILE_OPEN_G and item MENU_FILE_OPEN_G_E. Without a group the item is
        // MENU_FILE_OPEN_E.
        if (!entry.groupName.empty()) {
            name += fromCp1252(entry.groupName);
            QMenu*& group = groups[name];
            if (!group) group = addMenu(menu, name, fromCp1252(entry.groupLabel));
            target = group;
            name += QLatin1Char('_');
        }
        QAction* action = addItem(target, name + fromCp1252(entry.name), fromCp1252(entry.label));
        // The lambda captures the family number, so one member function taking an int serves every
        // family item.
        connect(action, &QAction::triggered, this, [this, slot, family] { (this->*slot)(family); });
    }
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MENU");

    QMenu* file = addMenu(bar, "MENU_FILE", "File");
    QMenu* open = addMenu(file, "MENU_FILE_OPEN", "Open");
    addItem(open, "MENU_FILE_OPEN_ANY", "Any family...", &MainWindow::Open_any_file)
        ->setShortcut(kOpenKey);
    addSeparator(open, "MENU_FILE_OPEN_SEPARATOR");
    addFamilyItems(open, QStringLiteral("MENU_FILE_OPEN_"), &MainWindow::Open_file);
    recentMenu_ = addMenu(file, "MENU_FILE_OPEN_RECENT", "Open recent");
    addItem(file, "MENU_FILE_SAVE", "Save", &MainWindow::Save_file);
    addItem(file, "MENU_FILE_SAVE_AS", "Save As...", &MainWindow::SaveAs_file);
    addItem(file, "MENU_FILE_CLOSE", "Close", &MainWindow::Close_file);
    addSeparator(file, "MENU_FILE_SEPARATOR");
    buildImportMenu(addMenu(file, "MENU_FILE_IMPORT", "Import"));
    QMenu* exp = addMenu(file, "MENU_FILE_EXPORT", "Export");
    addFamilyItems(exp, QStringLiteral("MENU_FILE_EXPORT_"), &MainWindow::Export_to);
    addSeparator(file, "MENU_FILE_SEPARATOR_3");
    addItem(file, "MENU_FILE_DATA_TO_FILE", "Data to file", &MainWindow::Export_data_to_file);
    addSeparator(file, "MENU_FILE_SEPARATOR_2");
    addItem(file, "MENU_FILE_EXIT", "Exit", &MainWindow::Quit_prog);

    QMenu* edit = addMenu(bar, "MENU_EDIT", "Edit");
    addItem(edit, "MENU_EDIT_UNDO", "&Undo", &MainWindow::Undo_edit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    addItem(edit, "MENU_EDIT_REDO", "&Redo", &MainWindow::Redo_edit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    addSeparator(edit, "MENU_EDIT_SEPARATOR");
    addItem(edit, "MENU_EDIT_ADD_POINT", "Add data point", &MainWindow::Add_point);
    addItem(edit, "MENU_EDIT_MODIFY_POINT", "Modify data point", &MainWindow::Modify_point);
    addItem(edit, "MENU_EDIT_DELETE_POINT", "Delete data point", &MainWindow::Delete_point);

    QMenu* analysis = addMenu(bar, "MENU_ANALYSIS", "Analysis");
    QMenu* impedance = addMenu(analysis, "MENU_ANALYSIS_IMPEDANCE", "Impedance spectrum");
    addItem(impedance, "MENU_ANALYSIS_IMPEDANCE_FITTING", "Fitting",
            &MainWindow::Impedance_fitting);
    addItem(impedance, "MENU_ANALYSIS_IMPEDANCE_KK", "Kramers-Kronig test",
            &MainWindow::Kramers_Kronig_test);
    addItem(impedance, "MENU_ANALYSIS_IMPEDANCE_FIT_ALL", "Fit all series",
            &MainWindow::Fit_all_series);
    QMenu* polar = addMenu(analysis, "MENU_ANALYSIS_POLAROGRAPH", "Polarographic curve");
    addItem(polar, "MENU_ANALYSIS_POLAROGRAPH_TAFEL", "Tafel plot", &MainWindow::Tafel_plot);
    addItem(polar, "MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS", "Parameters of corrosion",
            &MainWindow::Corrosion_parameters);
    addItem(polar, "MENU_ANALYSIS_POLAROGRAPH_COULOMETRY", "Coulometry", &MainWindow::Coulometry);
    addItem(polar, "MENU_ANALYSIS_POLAROGRAPH_LPR", "Polarisation resistance",
            &MainWindow::Polarisation_resistance);
    // "&&" shows one ampersand; a single one would make "c" a mnemonic ("Battery _cells").
    QMenu* battery = addMenu(analysis, "MENU_ANALYSIS_BATTERY_CELL", "Battery && cells");
    addItem(battery, "MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE", "Cyclic charge",
            &MainWindow::Cyclic_charge);
    QMenu* math = addMenu(analysis, "MENU_ANALYSIS_MATHEMATIC", "Mathematical");
    addItem(math, "MENU_ANALYSIS_MATHEMATIC_MEAN", "Mean value", &MainWindow::Mean_value);
    addItem(math, "MENU_ANALYSIS_MATHEMATIC_SUMMARY_REPORT", "Summary report",
            &MainWindow::Math_summary_report);

    QMenu* report = addMenu(bar, "MENU_REPORT", "Report");
    addItem(report, "MENU_REPORT_OPEN_TXT", "Open text report", &MainWindow::Open_text_report_file);
    addItem(report, "MENU_REPORT_OPEN_IMAGE", "Open image report",
            &MainWindow::Open_image_report_file);

    QMenu* help = addMenu(bar, "MENU_HELP", "Help");
    addItem(help, "MENU_HELP_HELP", "Help", &MainWindow::Open_help);
    addSeparator(help, "MENU_HELP_SEPARATOR_4");
    addItem(help, "MENU_HELP_ABOUT", "About", &MainWindow::Open_About);

    // Every name here must already have been added above, because menuItem returns null for an
    // unknown name.
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"MENU_FILE_SAVE", kSaveKey},   {"MENU_FILE_SAVE_AS", kSaveAsKey},
        {"MENU_FILE_CLOSE", kCloseKey}, {"MENU_FILE_EXIT", kQuitKey},
        {"MENU_HELP_HELP", kHelpKey},
    };
    for (const auto& [name, key] : shortcuts) menuItem(QString::fromLatin1(name))->setShortcut(key);
    addMnemonics(*bar);
    // Fills the recent-files submenu and sets its enabled state, which is off while the list is
    // empty.
    recentChanged();
}

// Can be called more than once. The previous WindowPlaces is deleted before a new one is made for
// the new settings file, and recent_ is then replaced by the list stored there.
void MainWindow::useUserSettings(const QString& path) {
    delete places_;
    settings_ = std::make_unique<UserSettings>(path);
    places_ = new WindowPlaces(*settings_, this);
    // As an application-wide event filter, places_ sees the events of every window, not only this
    // one.
    qApp->installEventFilter(places_);
    recent_ = settings_->recentFiles();
    recentChanged();
}

void MainWindow::recentChanged() {
    // Every change to recent_ is written back to the settings, when settings exist, before the
    // submenu is rebuilt.
    if (settings_) settings_->setRecentFiles(recent_);
    // The old actions, including the separator and Clear item, are deleted and their names removed
    // from menuItems_, so the hash never keeps a deleted action.
    for (QAction* a : recentMenu_->actions()) {
        menuItems_.remove(a->objectName());
        delete a;
    }
    const std::vector<RecentFile>& entries = recent_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int entry = static_cast<int>(i);
        // "&1 /data/run1.txt" ... "1&0 ...": the digit is the mnemonic.
        const QString number =
            entry < 9 ? QStringLiteral("&%1").arg(entry + 1) : QStringLiteral("1&0");
        // Ampersands in the path are doubled so they show as text and do not become mnemonics.
        QAction* action =
            addItem(recentMenu_, QStringLiteral("MENU_FILE_OPEN_RECENT_%1").arg(entry + 1),
                    number + QLatin1Char(' ') +
                        fromPath(entries[i].path).replace(QLatin1Char('&'), QLatin1String("&&")));
        // entry is the list position when the menu was built, and Open_recent_file checks it again
        // against the current list.
        connect(action, &QAction::triggered, this, [this, entry] { Open_recent_file(entry); });
    }
    if (!entries.empty()) {
        addSeparator(recentMenu_, "MENU_FILE_OPEN_RECENT_SEPARATOR");
        addItem(recentMenu_, "MENU_FILE_OPEN_RECENT_CLEAR", "&Clear list",
                &MainWindow::Clear_recent_files);
    }
    recentMenu_->menuAction()->setEnabled(!entries.empty());
}

void MainWindow::Open_recent_file(int entry) {
    // An index outside the current list does nothing.
    if (entry < 0 || entry >= static_cast<int>(recent_.entries().size())) return;
    // file is a copy, not a reference, because recent_.remove below changes the list while
    // file.path is still in use.
    const RecentFile file = recent_.entries()[static_cast<std::size_t>(entry)];
    // A file that no longer exists is reported and dropped from the list instead of being opened.
    if (!QFileInfo::exists(fromPath(file.path))) {
        prompts_.message(recentFileMissing(file.path));
        recent_.remove(file.path);
        recentChanged();
        return;
    }
    loadPath(fromPath(file.path), file.family);
}

void MainWindow::Clear_recent_files() {
    recent_.clear();
    recentChanged();
}

void MainWindow::buildPanel() {
    auto* central = new QWidget;
    setCentralWidget(central);

    // Open files, in opening order; the selected one is the current data set.
    switchData_ = new QListWidget;
    switchData_->setObjectName("SWITCH_DATA");
    switchData_->setTextElideMode(Qt::ElideMiddle);
    switchData_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits five rows: five line spacings plus 8 pixels for the frame.
    switchData_->setFixedHeight(switchData_->fontMetrics().lineSpacing() * 5 + 8);
    // Only a change of current row is handled. Code elsewhere that sets the row does so under a
    // QSignalBlocker, so Switch_data does not run twice.
    connect(switchData_, &QListWidget::currentRowChanged, this, [this] { Switch_data(); });
    viewFileHead_ = makeButton("VIEW_FILE_HEAD", tr("View file head"));
    connect(viewFileHead_, &QPushButton::clicked, this, &MainWindow::ViewHeadOfFile);

    auto* filesBox = new QGroupBox(tr("Open files"));
    auto* filesLayout = new QHBoxLayout(filesBox);
    filesLayout->addWidget(switchData_, 1);
    auto* filesButtons = new QVBoxLayout;
    filesButtons->addWidget(viewFileHead_);
    filesButtons->addStretch(1);
    filesLayout->addLayout(filesButtons);

    // One table view per open file; the current one in front.
    tables_ = new QStackedWidget;
    tables_->setObjectName("TABLE");
    auto* empty = new QLabel(tr("No file is open.\nChoose File > Open to read a data file."));
    empty->setAlignment(Qt::AlignCenter);
    empty->setEnabled(false);
    empty->setFrameShape(QFrame::StyledPanel);
    // The placeholder page is shown whenever no file is open, and Close_file brings it back after
    // the last file closes.
    emptyPage_ = empty;
    tables_->addWidget(emptyPage_);

    // Graph: axis quantities, series and curves.
    xAxis_ = makeSelector("X_AXIS");
    setY1_ = new QRadioButton(tr("Y1 axis"));
    setY1_->setObjectName("SET_Y1");
    // Auto-exclusivity is off on both buttons. Switch_Y_axis checks and unchecks the pair itself,
    // which also lets a choice in a Y combo box select that axis.
    setY1_->setAutoExclusive(false);
    setY1_->setChecked(true);
    y1Axis_ = makeSelector("Y1_AXIS");
    setY2_ = new QRadioButton(tr("Y2 axis"));
    setY2_->setObjectName("SET_Y2");
    setY2_->setAutoExclusive(false);
    y2Axis_ = makeSelector("Y2_AXIS");
    cycle_ = makeSelector("CYCLE");
    for (QRadioButton* toggle : {setY1_, setY2_})
        connect(toggle, &QRadioButton::clicked, this, [this, toggle] { Switch_Y_axis(toggle); });
    for (QComboBox* box : {y1Axis_, y2Axis_, cycle_})
        connect(box, &QComboBox::activated, this, [this, box] { Switch_Y_axis(box); });

    addPlot_ = makeButton("ADD_PLOT", tr("Add plot"));
    connect(addPlot_, &QPushButton::clicked, this, &MainWindow::Add_plot);
    plotList_ = new QListWidget;
    plotList_->setObjectName("PLOT_LIST");
    deletePlot_ = makeButton("DELETE_PLOT", tr("Delete plot"));
    connect(deletePlot_, &QPushButton::clicked, this, &MainWindow::Delete_plot);
    deletePlot_->setEnabled(false);  // until a curve is drawn

    auto* graphBox = new QGroupBox(tr("Graph"));
    auto* axes = new QGridLayout;
    axes->addWidget(new QLabel(tr("X axis")), 0, 0);
    axes->addWidget(xAxis_, 0, 1);
    axes->addWidget(setY1_, 1, 0);
    axes->addWidget(y1Axis_, 1, 1);
    axes->addWidget(setY2_, 2, 0);
    axes->addWidget(y2Axis_, 2, 1);
    axes->addWidget(new QLabel(tr("Cycle")), 3, 0);
    axes->addWidget(cycle_, 3, 1);
    axes->setColumnStretch(1, 1);
    auto* graphLayout = new QVBoxLayout(graphBox);
    graphLayout->addLayout(axes);
    graphLayout->addWidget(addPlot_);
    graphLayout->addWidget(new QLabel(tr("Curves")));
    graphLayout->addWidget(plotList_, 1);
    graphLayout->addWidget(deletePlot_);

    // Point editing.
    addPoint_ = makeButton("ADD_POINT", tr("Add point"));
    modifyPoint_ = makeButton("MODIFY_POINT", tr("Modify point"));
    deletePoint_ = makeButton("DELETE_POINT", tr("Delete point"));
    connect(addPoint_, &QPushButton::clicked, this, &MainWindow::Add_data_point);
    connect(modifyPoint_, &QPushButton::clicked, this, &MainWindow::Modify_data_point);
    connect(deletePoint_, &QPushButton::clicked, this, &MainWindow::Delete_data_point);
    auto* pointsBox = new QGroupBox(tr("Data points"));
    auto* pointsLayout = new QVBoxLayout(pointsBox);
    pointsLayout->addWidget(addPoint_);
    pointsLayout->addWidget(modifyPoint_);
    pointsLayout->addWidget(deletePoint_);

    // Clock and quit.
    timer_ = new QTimer(this);
    timer_->setObjectName("TIMER");
    // A one-second interval, with Refresh redrawing the clock on each tick.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &MainWindow::Refresh);
    timeText_ = new QLabel;
    timeText_->setObjectName("TIMETEXT");
    timeText_->setAlignment(Qt::AlignCenter);
    timeText_->setFrameShape(QFrame::StyledPanel);
    auto* quit = makeButton("QUIT", tr("Quit"));
    connect(quit, &QPushButton::clicked, this, &MainWindow::Quit);

    auto* side = new QVBoxLayout;
    side->addWidget(graphBox, 1);
    side->addWidget(pointsBox);
    side->addWidget(timeText_);
    side->addWidget(quit);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    // A fixed 300-pixel side column, so the table stack takes all the width that is left.
    sideWidget->setFixedWidth(300);

    auto* body = new QHBoxLayout;
    body->addWidget(tables_, 1);
    body->addWidget(sideWidget);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(filesBox);
    layout->addLayout(body, 1);
}

// ---------------------------------------------------------------- state

QAction* MainWindow::menuItem(const QString& name) const { return menuItems_.value(name); }

QTableView* MainWindow::tableView(int slot) const {
    // A slot outside 0 to kFileSlots - 1 gives null instead of indexing past the arrays.
    return slot >= 0 && slot < Workspace::kFileSlots ? views_[slot] : nullptr;
}

DataTableModel* MainWindow::tableModel(int slot) const {
    return slot >= 0 && slot < Workspace::kFileSlots ? models_[slot] : nullptr;
}

void MainWindow::setCommandEnabled(const char* name, bool enabled) {
    // A name not in menuItems_ is silently ignored.
    if (QAction* action = menuItem(QString::fromLatin1(name))) action->setEnabled(enabled);
}

void MainWindow::setDataCommandsEnabled(bool enabled) {
    for (const char* name :
         {"MENU_FILE_SAVE", "MENU_FILE_SAVE_AS", "MENU_FILE_CLOSE", "MENU_FILE_EXPORT",
          "MENU_EDIT_ADD_POINT", "MENU_EDIT_MODIFY_POINT", "MENU_EDIT_DELETE_POINT"})
        setCommandEnabled(name, enabled);
    // Enabling does not switch the analysis commands on, because they depend on the family and
    // setFamilyCommands sets them from Switch_data. Disabling turns them all off.
    if (!enabled) {
        for (const char* name :
             {"MENU_ANALYSIS_IMPEDANCE_FITTING", "MENU_ANALYSIS_IMPEDANCE_KK",
              "MENU_ANALYSIS_IMPEDANCE_FIT_ALL", "MENU_ANALYSIS_POLAROGRAPH_TAFEL",
              "MENU_ANALYSIS_POLAROGRAPH_LPR", "MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS",
              "MENU_ANALYSIS_POLAROGRAPH_COULOMETRY", "MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE",
              "MENU_ANALYSIS_MATHEMATIC_MEAN"})
            setCommandEnabled(name, false);
    }
    // Add plot stays off once plotCount reaches kPlotSlots, even while a file is open.
    addPlot_->setEnabled(enabled && workspace_.plotCount < Workspace::kPlotSlots);
    for (QPushButton* button : {addPoint_, modifyPoint_, deletePoint_, viewFileHead_})
        button->setEnabled(enabled);
}

void MainWindow::setFamilyCommands(int family) {
    const FamilyMenuState m = familyMenuState(family);
    setCommandEnabled("MENU_FILE_EXPORT_KELMOD", m.exportKelmod);
    setCommandEnabled("MENU_FILE_EXPORT_VANTORCORR", m.exportVantorCorr);
    setCommandEnabled("MENU_FILE_EXPORT_VANTOR0961", m.exportVantor0961);
    setCommandEnabled("MENU_FILE_EXPORT_DUNMAR", m.exportDunmar);
    setCommandEnabled("MENU_FILE_EXPORT_VANTOR99", m.exportVantor99);
    setCommandEnabled("MENU_FILE_EXPORT_VANTOR99_IMP", m.exportImp99);
    setCommandEnabled("MENU_FILE_EXPORT_VANTOR99_POL", m.exportPol99);
    setCommandEnabled("MENU_ANALYSIS_IMPEDANCE_FITTING", m.fitting);
    setCommandEnabled("MENU_ANALYSIS_IMPEDANCE_KK", m.fitting);
    setCommandEnabled("MENU_ANALYSIS_IMPEDANCE_FIT_ALL", m.fitting);
    setCommandEnabled("MENU_ANALYSIS_POLAROGRAPH_TAFEL", m.tafel);
    setCommandEnabled("MENU_ANALYSIS_POLAROGRAPH_LPR", m.tafel);  // the same polarisation curves
    setCommandEnabled("MENU_ANALYSIS_POLAROGRAPH_CORROSION_PARAMS", m.corrosionParams);
    setCommandEnabled("MENU_ANALYSIS_POLAROGRAPH_COULOMETRY", m.coulometry);
    setCommandEnabled("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE", m.cyclicCharge);
    setCommandEnabled("MENU_ANALYSIS_MATHEMATIC_MEAN", m.mean);
}

// ---------------------------------------------------------------- files

void MainWindow::Open_file(int family) {
    const QString path = prompts_.openFile(familyFormat(family).openDialog);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    loadPath(path, family);
}

void MainWindow::Open_any_file() {
    const QString path = prompts_.openFile(
        {"Open data file.", "(Data file of any family) *.txt *.txi *.txp", "*.txt *.txi *.txp"});
    if (path.isEmpty()) return;
    openRecognised(path);
}

int MainWindow::openPaths(const QStringList& paths) {
    int opened = 0;
    // Each path is made absolute before recognition. The count covers only files that loaded, and
    // each failure has shown its own message.
    for (const QString& path : paths)
        if (openRecognised(QFileInfo(path).absoluteFilePath())) ++opened;
    return opened;
}

bool MainWindow::openRecognised(const QString& path) {
    Recognition recognition;
    {
        const WaitCursor wait;
        // The wait cursor is held only while the file is recognised, and is gone before any
        // message or question appears.
        recognition = recogniseFile(toPath(path));
    }
    // A message from recognition means the file is not opened. It is shown and false is returned.
    if (recognition.message) {
        prompts_.message(*recognition.message);
        return false;
    }
    // One candidate family is used directly. With several, the user chooses by button. For
    // example, two candidates give buttons 0 and 1 with Cancel at 2, and a choice of 2 or a
    // negative value returns false.
    int family = recognition.families.front();
    if (recognition.families.size() > 1) {
        QStringList buttons;
        for (const int candidate : recognition.families)
            buttons << fromCp1252(familyFormat(candidate).displayName);
        buttons << QStringLiteral("Cancel");
        const int choice = prompts_.choose(
            QStringLiteral("Open file"),
            QStringLiteral("\"%1\" reads as a file of more than one family. Which family is it?")
                .arg(QFileInfo(path).fileName()),
            buttons);
        if (choice < 0 || choice >= static_cast<int>(recognition.families.size())) return false;
        family = recognition.families[static_cast<std::size_t>(choice)];
    }
    return loadPath(path, family);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drag is accepted only when every URL is a local file, so a single remote URL refuses the
    // whole drop.
    if (!urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop has finished, so the file manager is not held up
    // by the questions that opening may ask.
    QTimer::singleShot(0, this, [this, paths] { openPaths(paths); });
}

bool MainWindow::loadPath(const QString& path, int family) {
    LoadResult result;
    {
        // The progress sink lives only inside this block, so it is destroyed before any message is
        // shown.
        ProgressWindowSink progress(this, fromPath(fileNameOf(toPath(path))));
        try {
            result = loadFile(workspace_, toPath(path), family, &progress);
        } catch (const std::bad_alloc&) {
            // Out of memory replaces the result with a fresh LoadResult that carries kNoMemory as
            // its message.
            result = LoadResult{};
            result.message = kNoMemory;
        }
    }
    // A message can come with a successful load too, so it is shown before the loaded check.
    if (result.message) prompts_.message(*result.message);
    if (!result.loaded()) return false;
    showOpenedSlot(result.slot);
    // Only loads that succeed enter the recent list, together with the family used, so reopening
    // from it skips recognition.
    recent_.add(toPath(path), family);
    recentChanged();
    return true;
}

int MainWindow::openDataSet(std::unique_ptr<DataSet> dataSet) {
    // A negative slot means the workspace did not take the data set, and nothing is shown.
    const int slot = workspace_.open(std::move(dataSet));
    if (slot >= 0) showOpenedSlot(slot);
    return slot;
}

void MainWindow::showOpenedSlot(int slot) {
    DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet) return;

    auto* view = new QTableView;
    view->setObjectName(QStringLiteral("TABLE_%1").arg(slot));
    // The view is the model's parent, so deleting the view in Close_file deletes the model too.
    auto* model = new DataTableModel(dataSet->table, view);
    setupDataTableView(*view, *model);
    // One rectangle of cells: a run of rows of one or more columns.
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // views_ and models_ are indexed by workspace slot, not by list row.
    views_[slot] = view;
    models_[slot] = model;
    tables_->addWidget(view);
    // The last loaded row is the active cell.
    if (model->rowCount() > 0) {
        view->setCurrentIndex(model->index(model->rowCount() - 1, 0));
        view->scrollToBottom();
    }

    const QString path = fromPath(dataSet->path);
    auto* item = new QListWidgetItem(listLabel(*dataSet));
    item->setData(Qt::UserRole, slot);
    item->setToolTip(path);
    {
        // Signals are blocked so adding and selecting the row do not call Switch_data. It is
        // called once, explicitly, below.
        const QSignalBlocker block(switchData_);
        switchData_->addItem(item);
        // The row comes from workspace_.selectedEntry(), so the list follows the workspace's
        // choice of current entry.
        switchData_->setCurrentRow(workspace_.selectedEntry());
    }
    setDataCommandsEnabled(true);
    Switch_data();
}

void MainWindow::Switch_data() {
    if (switchData_->count() == 0) return;
    // With no current row (-1), the workspace's selected entry is used, or row 0 if that is
    // negative too, and the list is set to it without a signal.
    int entry = switchData_->currentRow();
    if (entry < 0) {
        entry = std::max(0, workspace_.selectedEntry());
        const QSignalBlocker block(switchData_);
        switchData_->setCurrentRow(entry);
    }
    workspace_.selectEntry(entry);
    // Once files have been closed, rows and slots differ (row 0 may hold slot 3), so the slot is
    // read from the item.
    const int slot = switchData_->item(entry)->data(Qt::UserRole).toInt();
    const DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet || !views_[slot]) return;

    tables_->setCurrentWidget(views_[slot]);
    Refresh_selectors();
    setFamilyCommands(dataSet->family);
    updateEditState();
}

void MainWindow::Close_file() {
    const int slot = workspace_.current();
    // Nothing changes when there is no current file or when settleUnsavedEdits returns false.
    if (slot < 0 || !settleUnsavedEdits(slot)) return;
    {
        const QSignalBlocker block(switchData_);
        // The list row is removed before workspace_.close, while selectedEntry() still names it.
        delete switchData_->takeItem(workspace_.selectedEntry());
    }
    // Removing the view from the stack and deleting it also deletes its model, so both array
    // entries are cleared.
    tables_->removeWidget(views_[slot]);
    delete views_[slot];
    views_[slot] = nullptr;
    models_[slot] = nullptr;
    // After close, the workspace decides the new selected entry, and the list is then set to it.
    workspace_.close(slot);

    if (switchData_->count() > 0) {
        {
            const QSignalBlocker block(switchData_);
            switchData_->setCurrentRow(workspace_.selectedEntry());
        }
        Switch_data();
    } else {
        tables_->setCurrentWidget(emptyPage_);
        Refresh_selectors();
        setDataCommandsEnabled(false);
    }
    updateEditState();
}

void MainWindow::Export_to(int targetFamily) {
    const DataSet* dataSet = workspace_.currentDataSet();
    if (!dataSet) return;
    // exportRefusal is checked before any file dialog, so an unsuitable target family for this
    // data set is refused without asking for a path.
    if (std::optional<Message> refusal = exportRefusal(targetFamily, *dataSet)) {
        prompts_.message(*refusal);
        return;
    }
    const QString path = prompts_.saveFile(exportCommand(targetFamily).saveDialog);
    if (path.isEmpty()) return;
    ExportResult result;
    {
        const WaitCursor wait;
        try {
            result = exportDataSet(targetFamily, *dataSet, toPath(path), currentDateTime());
        } catch (const std::bad_alloc&) {
            result = {false, kNoMemory};
        }
    }
    // The export message is shown for success and failure alike.
    prompts_.message(result.message);
}

bool MainWindow::saveTo(const std::string& target) {
    DataSet* dataSet = workspace_.currentDataSet();
    if (!dataSet) return false;
    SaveResult result;
    {
        const WaitCursor wait;
        try {
            result = saveFile(*dataSet, dataSet->path, target);
        } catch (const std::bad_alloc&) {
            result = {false, kNoMemory};
        }
    }
    if (result.message) prompts_.message(*result.message);
    if (!result.ok) return false;
    // Its own file now holds what the table holds.
    if (isSameFile(target, dataSet->path)) {
        dataSet->history.markSaved();
        updateEditState();
    }
    return true;
}

void MainWindow::Save_file() {
    const DataSet* dataSet = workspace_.currentDataSet();
    // Imported data sets go to saveImported from both Save and Save As.
    if (dataSet && !dataSet->importedFrom.empty()) {
        saveImported();
        return;
    }
    // Save only overwrites the data set's existing file. If that file is gone, nothing happens.
    if (!dataSet || !QFileInfo::exists(fromPath(dataSet->path))) return;
    if (!prompts_.confirm(QStringLiteral("Warning!"), QStringLiteral("Overwrite existing file?")))
        return;
    saveTo(dataSet->path);
}

void MainWindow::SaveAs_file() {
    const DataSet* dataSet = workspace_.currentDataSet();
    if (!dataSet) return;
    if (!dataSet->importedFrom.empty()) {
        saveImported();
        return;
    }
    const QString path = prompts_.saveFile(saveAsDialog(dataSet->family), fromPath(dataSet->path));
    if (path.isEmpty()) return;
    // The data set stays linked to its own file whichever file is written.
    saveTo(toPath(path));
}

void MainWindow::ViewHeadOfFile() {
    const DataSet* dataSet = workspace_.currentDataSet();
    // While head_ still refers to a dialog, another request does nothing.
    if (!dataSet || head_) return;
    head_ = new HeadDialog(dataSet->head, this);
    head_->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once. WA_DeleteOnClose deletes it when
    // it closes.
    head_->open();
}

// ---------------------------------------------------------------- panel

void MainWindow::Quit() { Quit_prog(); }

void MainWindow::Quit_prog() {
    // quitAgreed_ makes unsaved edits be settled only once. After Quit_prog agrees, a later
    // closeEvent passes straight through.
    if (!quitAgreed_ && !settleAllUnsavedEdits()) return;
    quitAgreed_ = true;
    // The shutdown itself is left to whatever is connected to quitRequested.
    emit quitRequested();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // If the edits are not settled, the close event is ignored and the window stays open.
    if (!quitAgreed_ && !settleAllUnsavedEdits()) {
        event->ignore();
        return;
    }
    quitAgreed_ = true;
    QMainWindow::closeEvent(event);
}

void MainWindow::Switch_Y_axis(QObject* control) {
    // The radio button or combo box of an axis selects that axis and unchecks the other. The cycle
    // box leaves the choice as it is.
    if (control == setY1_ || control == y1Axis_) {
        setY1_->setChecked(true);
        setY2_->setChecked(false);
    } else if (control == setY2_ || control == y2Axis_) {
        setY1_->setChecked(false);
        setY2_->setChecked(true);
    }
    // One X quantity serves every curve: it is fixed while curves are drawn.
    xAxis_->setEnabled(workspace_.plotCount == 0 && graphState_.graphX == 0 && xAxis_->count() > 0);
}

void MainWindow::Refresh() {
    const QDateTime now = QDateTime::currentDateTime();
    // An invalid current time leaves the last text in place.
    if (!now.isValid()) return;
    const QDate date = now.date();
    // The year is padded to four digits and the month and day to two, followed by two spaces and
    // the time as hh:mm:ss.
    timeText_->setText(QString::asprintf("%04d-%02d-%02d  %s", date.year(), date.month(),
                                         date.day(), qPrintable(now.time().toString("hh:mm:ss"))));
}

ReportViewer* MainWindow::openReportViewer(const QString& path) {
    // Any open viewer is deleted and replaced, so there is never more than one.
    delete reportViewer_;
    reportViewer_ = new ReportViewer(path, prompts_, this);
    reportViewer_->setAttribute(Qt::WA_DeleteOnClose);
    reportViewer_->open();
    return reportViewer_;
}

void MainWindow::Open_text_report_file() {
    const QString path = prompts_.openFile({"Load report file.", "(Report file) *.txt", "*.txt"});
    if (path.isEmpty()) return;
    ReportViewer* viewer = openReportViewer(path);
    std::optional<std::vector<std::string>> lines;
    {
        // Progress is shown over the new viewer while the report file is read.
        ProgressWindowSink progress(viewer, fromPath(fileNameOf(toPath(path))));
        lines = readTextReport(toPath(path), &progress);
    }
    // Any read failure is reported as a missing file, and the viewer stays open.
    if (!lines) {
        prompts_.message(QStringLiteral("Error!"), QStringLiteral("File does not exist."));
        return;
    }
    QString text;
    for (const std::string& line : *lines) {
        text += fromCp1252(line);
        text += QLatin1Char('\n');
    }
    // The loop ends every line with a newline. chop(1) drops the final one so the text does not
    // end in an empty line.
    if (!text.isEmpty()) text.chop(1);
    viewer->showText(text);
}

void MainWindow::Open_image_report_file() {
    const QString path = prompts_.openFile({"Load report file.", "(Report file) *.jpg", "*.jpg"});
    if (path.isEmpty()) return;
    ReportViewer* viewer = openReportViewer(path);
    QPixmap picture;
    // A missing file and an unreadable picture both give the same "File does not exist." message.
    if (!picture.load(path)) {
        prompts_.message(QStringLiteral("Error!"), QStringLiteral("File does not exist."));
        return;
    }
    viewer->showPicture(picture);
}

void MainWindow::Open_About() {
    // As with the head dialog, a second request while the About box is open does nothing.
    if (about_) return;
    about_ = new AboutDialog(this);
    about_->setAttribute(Qt::WA_DeleteOnClose);
    about_->open();
}

void MainWindow::Open_help() {
    // A second request while the help window is open does nothing. The pointer is only reused
    // after the closed dialog has been deleted.
    if (help_) return;
    help_ = new HelpDialog(this);
    help_->setAttribute(Qt::WA_DeleteOnClose);
    help_->open();
}

}  // namespace quellon::gui
