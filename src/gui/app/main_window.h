// The main window (panel PANEL): the menu bar, the list of open files, one
// data table per open file, the axis and series selectors, and the clock.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/config/recent_files.h"
#include "core/data/workspace.h"
#include "core/quantities/graph_state.h"

class QAction;
class QCloseEvent;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace quellon {
struct ImportOptions;
}

namespace quellon::gui {

class AboutDialog;
class DataTableModel;
class GraphWindow;
class HeadDialog;
class ReportViewer;
class HelpDialog;
class ImportDelimitedDialog;
class Prompts;
class QtPrompts;
class UserSettings;
class WindowPlaces;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Without `prompts` the window asks through real dialogs.
    explicit MainWindow(Prompts* prompts = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The folder of config.ini and the Models pictures.
    const std::string& programDir() const { return programDir_; }
    void setProgramDir(std::string dir) { programDir_ = std::move(dir); }

    // Factor of the waits in the fit listings of the analysis windows opened
    // from now on (1: paced so that the user can follow, 0: none).
    void setListingPacing(double factor) { listingPacing_ = factor; }

    Workspace& workspace() { return workspace_; }
    const Workspace& workspace() const { return workspace_; }

    // Takes a data set that is already read, as a successful load does:
    // first free slot, list entry selected, table in front. Returns the slot,
    // -1 when all slots are in use.
    int openDataSet(std::unique_ptr<DataSet> data);

    // Opens files of any family, each recognised from its content (files
    // given on the command line or dropped on the window): an ambiguous file
    // asks which family it is, an unreadable or unrecognised one is told.
    // Returns how many were opened.
    int openPaths(const QStringList& paths);

    // Keeps the recent files and the windows' sizes and places in the user's
    // settings file from now on (read at once). Without it they last for the run.
    void useUserSettings(const QString& path);
    const RecentFiles& recentFiles() const { return recent_; }

    // A menu item or submenu by its name ("MENU_FILE_EXPORT_KELMOD"), or null.
    QAction* menuItem(const QString& name) const;
    // The view of a slot's table and its model (to be told of edits), null
    // for a free slot.
    QTableView* tableView(int slot) const;
    DataTableModel* tableModel(int slot) const;

    // The graph window while it is open, and the graph's state.
    GraphWindow* graphWindow() const;
    const GraphState& graphState() const { return graphState_; }

    // Keeps the quantity and series selectors consistent with the current
    // data set and the curves drawn.
    void Refresh_selectors();
    // Draws the curves of the current data set again from its points.
    void Redraw_data_set_plots();

    // Imports another maker's file (`key` a format's key) into a new slot, as
    // opening a file does; the slot, or -1 when it was refused (and said why).
    int importPath(const QString& path, std::string_view key, const ImportOptions& options);
    // The delimited-text dialog while it is open.
    ImportDelimitedDialog* importDialog() const;
    // Where the last column mapping of each file pattern is remembered.
    QString importSettingsPath() const;

  signals:
    // Quit or Exit was chosen: the event loop should end.
    void quitRequested();

  public slots:
    // File
    // Opens a file of the family (File > Open > the family's command).
    void Open_file(int family);
    // Opens a file whose family is recognised from its content.
    void Open_any_file();
    // Opens the file of File > Open recent's entry (from 0, newest first).
    void Open_recent_file(int entry);
    void Clear_recent_files();
    void Import_file_Gamry();
    void Import_file_BioLogic();
    void Import_file_ZPlot();
    void Import_file_Autolab();
    void Import_file_CHI();
    void Import_file_Parstat();
    void Import_file_VersaStudio();
    void Import_file_PowerSuite();
    void Import_file_Maccor();
    void Import_file_Neware();
    void Import_file_delimited();
    void Import_file_detect();
    void Save_file();
    void SaveAs_file();
    void Close_file();
    // Writes the current data set as a file of the family (File > Export).
    void Export_to(int family);
    void Export_data_to_file();
    void Quit_prog();
    // Edit
    void Undo_edit();
    void Redo_edit();
    void Add_point();
    void Modify_point();
    void Delete_point();
    // Analysis
    void Impedance_fitting();
    void Kramers_Kronig_test();
    void Fit_all_series();
    void Tafel_plot();
    void Polarisation_resistance();
    void Corrosion_parameters();
    void Coulometry();
    void Cyclic_charge();
    void Mean_value();
    void Math_summary_report();
    // Report
    void Open_text_report_file();
    void Open_image_report_file();
    // Help
    void Open_help();
    void Open_About();

    // Controls of the panel
    void Quit();
    void Switch_data();
    // `control`: SET_Y1, Y1_AXIS, SET_Y2, Y2_AXIS or CYCLE.
    void Switch_Y_axis(QObject* control);
    void Add_plot();
    void Delete_plot();
    void ViewHeadOfFile();
    void Add_data_point();
    void Modify_data_point();
    void Delete_data_point();
    void Refresh();

  protected:
    // Closing the window asks first about unsaved edits, as quitting does.
    void closeEvent(QCloseEvent* event) override;
    // Files dragged from a file manager are opened as by openPaths.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    double listingPacing_ = 1.0;
    void buildMenu();
    void buildPanel();
    QMenu* addMenu(QWidget* parent, const QString& name, const QString& label);
    QAction* addItem(QMenu* menu, const QString& name, const QString& label,
                     void (MainWindow::*slot)() = nullptr);
    void addSeparator(QMenu* menu, const QString& name);

    // Reads the file as the family into the first free slot and shows it;
    // false when it was refused (and the user told why).
    bool loadPath(const QString& path, int family);
    // Opens one file whose family is recognised from its content.
    bool openRecognised(const QString& path);
    // File > Open recent follows the list; the list goes to the settings.
    void recentChanged();
    // One command per family, in the families' menu order, each calling
    // `slot` with its family; `prefix` starts the commands' names.
    void addFamilyItems(QMenu* menu, const QString& prefix, void (MainWindow::*slot)(int));
    // File > Import: the submenu, one command per format.
    void buildImportMenu(QMenu* menu);
    void importFrom(std::string_view key);
    // Save and Save As of an imported data set: a new file of its family.
    // True when it was written.
    bool saveImported();
    // The slopes of a Tafel analysis of the data set of this table identity.
    void keepTafelSlopes(int table, double Ba, double Bc);
    // The entry of the list of open files.
    QString listLabel(const DataSet& data) const;
    // Writes the current data set, with its file's header, to `target`;
    // true when it was written. Writing its own file clears its history.
    bool saveTo(const std::string& target);
    // A new report viewer (the previous one closed), shown modal.
    ReportViewer* openReportViewer(const QString& path);
    // Table view, list entry and enabled commands of a newly opened slot.
    void showOpenedSlot(int slot);

    // The X, Y1 and Y2 selectors for a data set; a selected code that the
    // new lists still hold stays selected.
    void fillXSelector(const DataSet& data, int select);
    void fillYSelectors(const DataSet& data);
    // The series selector; curves of the data set follow their series.
    void fillSeriesSelector(int slot);

    // Graph window.
    void openGraphWindow();
    void graphClosed();
    // A curve removed from the graph, the curve list and its plot slot.
    void removePlot(int plotSlot, int curve);
    // A data cursor stands on a point: show it in its table.
    void showPlotPoint(int plotSlot, int index);

    // Point editing.
    QTableView* currentView() const;
    void openPointDialog(const QString& title);
    // Models and selectors follow an edit of the current data set.
    void pointsEdited();
    // The views of a slot's table told what an edit, undo or redo changed.
    void showTableChange(int slot, const TableChange& change);
    // Undo (`back`) or redo the last edit of the current data set.
    void stepHistory(bool back);
    // Undo and Redo enabled as the current data set's history allows, and
    // the window title marked while any data set has unsaved edits.
    void updateEditState();

    // Before a data set with unsaved edits is closed: asks whether to save
    // them (and saves) or discard them; false when the user cancels or the
    // save fails, and the data set must stay open.
    bool settleUnsavedEdits(int slot);
    // The same for every open data set, before quitting.
    bool settleAllUnsavedEdits();
    // Quitting was agreed to: closing the window asks nothing more.
    bool quitAgreed_ = false;
    // Commands that need an open file (the family-independent ones).
    void setDataCommandsEnabled(bool enabled);
    // Commands that depend on the family of the current data set.
    void setFamilyCommands(int family);
    void setCommandEnabled(const char* name, bool enabled);

    std::unique_ptr<UserSettings> settings_;
    QPointer<WindowPlaces> places_;
    RecentFiles recent_;
    QMenu* recentMenu_ = nullptr;
    Workspace workspace_;
    std::string programDir_;
    GraphState graphState_;
    // The cyclic-charge graph's settings, kept for the run.
    GraphSettings cyclicChargeSettings_;
    std::unique_ptr<QtPrompts> ownPrompts_;
    Prompts& prompts_;

    QHash<QString, QAction*> menuItems_;
    std::array<QTableView*, Workspace::kFileSlots> views_{};
    std::array<DataTableModel*, Workspace::kFileSlots> models_{};

    QListWidget* switchData_ = nullptr;
    QStackedWidget* tables_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QComboBox* xAxis_ = nullptr;
    QRadioButton* setY1_ = nullptr;
    QComboBox* y1Axis_ = nullptr;
    QRadioButton* setY2_ = nullptr;
    QComboBox* y2Axis_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QPushButton* addPlot_ = nullptr;
    QListWidget* plotList_ = nullptr;
    QPushButton* deletePlot_ = nullptr;
    QPushButton* viewFileHead_ = nullptr;
    QPushButton* addPoint_ = nullptr;
    QPushButton* modifyPoint_ = nullptr;
    QPushButton* deletePoint_ = nullptr;
    QTimer* timer_ = nullptr;
    QLabel* timeText_ = nullptr;

    QPointer<AboutDialog> about_;
    QPointer<HelpDialog> help_;
    QPointer<HeadDialog> head_;
    QPointer<ReportViewer> reportViewer_;
    QPointer<GraphWindow> graph_;
    QPointer<QDialog> pointDialog_;
    QPointer<ImportDelimitedDialog> importDialog_;
    // Tables of imported data sets whose user was told how they are saved.
    QSet<int> importSaveTold_;
};

}  // namespace quellon::gui
