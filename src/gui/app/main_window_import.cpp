// The main window's File > Import: other makers' files as data sets, and
// how an imported data set is saved (a new file of its family, never the source).
#include <QApplication>
#include <QDir>
#include <QMenu>

#include "core/common/text.h"
#include "core/formats/exports.h"
#include "core/formats/import/import_format.h"
#include "core/formats/save.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_dialog.h"
#include "gui/import/import_delimited_dialog.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

// Shows the wait cursor for as long as the object lives. The destructor restores the cursor when
// the scope ends, whether it ends normally or through an exception.
struct ImportWaitCursor {
    ImportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ImportWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The menu: one item per format, "MENU_FILE_IMPORT_<KEY>", in this order.
struct ImportItem {
    // Used both to look up the format and to name the menu item: "maccor" gives the object name
    // "MENU_FILE_IMPORT_MACCOR".
    std::string_view key;
    // The handler each item triggers; every handler below only calls importFrom with the same key
    // as its item.
    void (MainWindow::*slot)();
    // Set on "maccor" and "csv", so the menu has two separators.
    bool separatorBefore;
};

// The order of this table is the order of the menu.
constexpr ImportItem kImportItems[] = {
    {"gamry", &MainWindow::Import_file_Gamry, false},
    {"biologic", &MainWindow::Import_file_BioLogic, false},
    {"zplot", &MainWindow::Import_file_ZPlot, false},
    {"autolab", &MainWindow::Import_file_Autolab, false},
    {"chi", &MainWindow::Import_file_CHI, false},
    {"parstat", &MainWindow::Import_file_Parstat, false},
    {"versastudio", &MainWindow::Import_file_VersaStudio, false},
    {"powersuite", &MainWindow::Import_file_PowerSuite, false},
    {"maccor", &MainWindow::Import_file_Maccor, true},
    {"neware", &MainWindow::Import_file_Neware, false},
    {"csv", &MainWindow::Import_file_delimited, true},
    {"auto", &MainWindow::Import_file_detect, false},
};

}  // namespace

// Adds a separator first wherever one is asked for. The first separator is named
// "MENU_FILE_IMPORT_SEPARATOR" and any later one "MENU_FILE_IMPORT_SEPARATOR_2". With this table,
// the first comes before Maccor and the second before the delimited-text item.
void MainWindow::buildImportMenu(QMenu* menu) {
    int separators = 0;
    for (const ImportItem& item : kImportItems) {
        if (item.separatorBefore)
            addSeparator(menu, ++separators == 1 ? QStringLiteral("MENU_FILE_IMPORT_SEPARATOR")
                                                 : QStringLiteral("MENU_FILE_IMPORT_SEPARATOR_2"));
        // A key with no registered format gets the fixed label "Detect the format"; a key with a
        // format gets that format's name, converted from Cp1252.
        const ImportFormat* format = importFormat(item.key);
        const QString label =
            format ? fromCp1252(format->name()) : QStringLiteral("Detect the format");
        addItem(menu,
                QStringLiteral("MENU_FILE_IMPORT_") +
                    QString::fromLatin1(item.key.data(), item.key.size()).toUpper(),
                label, item.slot);
    }
}

void MainWindow::Import_file_Gamry() { importFrom("gamry"); }
void MainWindow::Import_file_BioLogic() { importFrom("biologic"); }
void MainWindow::Import_file_ZPlot() { importFrom("zplot"); }
void MainWindow::Import_file_Autolab() { importFrom("autolab"); }
void MainWindow::Import_file_CHI() { importFrom("chi"); }
void MainWindow::Import_file_Parstat() { importFrom("parstat"); }
void MainWindow::Import_file_VersaStudio() { importFrom("versastudio"); }
void MainWindow::Import_file_PowerSuite() { importFrom("powersuite"); }
void MainWindow::Import_file_Maccor() { importFrom("maccor"); }
void MainWindow::Import_file_Neware() { importFrom("neware"); }
void MainWindow::Import_file_delimited() { importFrom("csv"); }
void MainWindow::Import_file_detect() { importFrom("auto"); }

// A key with no format opens a generic file dialog, and the format is then detected from the
// file's bytes. The path is checked against the workspace before anything is read. Delimited text
// then goes to the mapping dialog; every other format is imported at once.
void MainWindow::importFrom(std::string_view key) {
    const ImportFormat* format = importFormat(key);
    const FileDialogText dialog =
        format ? format->openDialog()
               : FileDialogText{"Import file.", "(Instrument data file) *.*", "*.*"};
    const QString path = prompts_.openFile(dialog);
    // An empty path means no file was chosen: return without any message.
    if (path.isEmpty()) return;
    if (std::optional<Message> refusal = importRefusal(workspace_, toPath(path))) {
        prompts_.message(*refusal);
        return;
    }
    if (!format) {
        // Detection by content; delimited text still needs its mapping.
        const FileRead bytes = readRegularFile(toPath(path));
        // A missing file gets its own message; every other read failure gets "Can't read from
        // file.".
        if (!bytes.ok()) {
            prompts_.message(QStringLiteral("Error!"),
                             bytes.error == ReadError::NotFound
                                 ? QStringLiteral("File does not exist.")
                                 : QStringLiteral("Can't read from file."));
            return;
        }
        // Detection can itself yield the "csv" format, which then takes the mapping-dialog branch
        // below, like an explicit delimited import.
        format = detectImportFormat(bytes.bytes());
        if (!format) {
            prompts_.message(QStringLiteral("Error!"),
                             QStringLiteral("The format of this file was not recognised."));
            return;
        }
    }
    if (format->key() == "csv") {
        // Only one mapping dialog at a time: an earlier one is deleted before the new one is
        // created.
        delete importDialog_;
        importDialog_ = new ImportDelimitedDialog(*this, prompts_, path);
        importDialog_->setAttribute(Qt::WA_DeleteOnClose);
        importDialog_->open();
        return;
    }
    // Non-delimited formats need no mapping, so they import with default options.
    importPath(path, format->key(), ImportOptions{});
}

int MainWindow::importPath(const QString& path, std::string_view key,
                           const ImportOptions& options) {
    // Returns the new data set's slot, or -1 when nothing was loaded.
    LoadResult result;
    {
        // The inner block limits the progress sink to the import itself, so it has ended before
        // any message or the opened data set is shown.
        ProgressWindowSink progress(this, fromPath(fileNameOf(toPath(path))));
        result = importIntoWorkspace(workspace_, key, toPath(path), options, &progress);
    }
    // A message may come on success as well as on failure, so it is shown before the loaded check.
    if (result.message) prompts_.message(*result.message);
    if (!result.loaded()) return -1;
    showOpenedSlot(result.slot);
    return result.slot;
}

ImportDelimitedDialog* MainWindow::importDialog() const { return importDialog_; }

// The delimited-import mappings are kept in the program's directory.
QString MainWindow::importSettingsPath() const {
    return QDir(fromPath(programDir_)).filePath(QStringLiteral("import_mappings.ini"));
}

QString MainWindow::listLabel(const DataSet& dataSet) const {
    return fromPath(quellon::openListLabel(dataSet));
}

// Saves the current imported data set as a new file; returns false on a missing data set, a
// cancelled dialog or a failed write. The notice is shown once per table: importSaveTold_ records
// the tables that have already seen it.
bool MainWindow::saveImported() {
    const int slot = workspace_.current();
    DataSet* dataSet = workspace_.dataSet(slot);
    if (!dataSet) return false;
    const int table = workspace_.fileSlots[static_cast<std::size_t>(slot)].table;
    if (!importSaveTold_.contains(table)) {
        prompts_.message(importSaveNotice(*dataSet));
        importSaveTold_.insert(table);
    }
    const QString target =
        prompts_.saveFile(saveAsDialog(dataSet->family), fromPath(importSaveSuggestion(*dataSet)));
    // An empty target means the save dialog was cancelled; settleUnsavedEdits passes this false
    // on, and the close is called off.
    if (target.isEmpty()) return false;
    ImportSaveResult result;
    {
        const ImportWaitCursor wait;
        result = writeImportedDataSet(*dataSet, toPath(target), currentDateTime());
    }
    // On failure the history is not marked saved, so the edits still count as unsaved.
    if (!result.ok) {
        prompts_.message(result.message);
        return false;
    }
    // An imported data set has no file of its own: what it was saved as holds its edits.
    dataSet->history.markSaved();
    // This drops the "*" from the window title when no other open data set still has unsaved
    // edits.
    updateEditState();
    return true;
}

}  // namespace quellon::gui
