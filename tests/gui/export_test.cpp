// The column export window driven offscreen: the offered quantities and
// cycles, a new list built, exported and saved, the shipped ZView list, the
// separator and header handling, deleting lists, and the refusals.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/common/number.h"
#include "core/config/config_file.h"
#include "core/export/export_macro.h"
#include "core/formats/loader.h"
#include "gui/app/main_window.h"
#include "gui/export/export_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// QUELLON_TEST_DATA is a build-time macro giving the folder of the sample data files that open()
// reads.
const QString kData = QStringLiteral(QUELLON_TEST_DATA);
// A fixed clock value handed to each export window, so the stamp in the generated header line is
// predictable; the expected strings show month and day unpadded and the time of day padded.
const DateTime kNow{2024, 5, 3, 9, 7, 5, 0};

QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Returns an empty array when the file cannot be opened, so a missing output compares as empty
// content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT

  private slots:
    // QUELLON_HOME must be set before MainWindow is built, as the programDir check confirms;
    // ensureConfigFile reports Written because each test starts in a new folder, so every test
    // sees the shipped config.ini with its export lists.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        progDir_ = home_->filePath("prog");
        QVERIFY(QDir(home_->path()).mkdir("prog"));
        qputenv("QUELLON_HOME", progDir_.toLocal8Bit());
        QCOMPARE(ensureConfigFile(toPath(progDir_)), EnsureResult::Written);
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
        QCOMPARE(QString::fromStdString(window_->programDir()), progDir_);
    }
    // The window goes first because it holds the prompts pointer; the temporary folder goes last
    // and takes every written file with it.
    void cleanup() {
        window_.reset();
        prompts_.reset();
        home_.reset();
    }

    // The window offers the table's columns, the impedance quantities and the
    // cycles; a new list starts with only the list-building controls on.
    void opensOnTheCurrentDataSet() {
        // With no data set open the menu item creates no ExportWindow, so openExport returns null.
        QVERIFY(!openExport());  // nothing to export without a data set
        ExportWindow* w = open("vantorcorr/eis_randles_two_cycles.txt");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Export data to file"));
        QVERIFY(w->isModal());
        QCOMPARE(entries(combo(w, "SELECT_MACRO")),
                 (QStringList{"New list of columns", "Bode data for VantorCorr05",
                              "ZView for VantorCorr05"}));
        const QStringList columns = entries(combo(w, "SELECT_COLUMN"));
        // The twelve table columns come first, then sixteen impedance quantities; item data holds
        // each entry's code, and code 219 of entry 13 reappears in the list saved in
        // newListExportedAndSaved.
        QCOMPARE(columns.size(), 12 + 16);
        QCOMPARE(columns.first(), QString("index"));
        QCOMPARE(columns[11], QString("Cycle"));
        QCOMPARE(columns[12], QString("ImZx [Ohm*cm2]"));
        QCOMPARE(columns.last(), QString("Q [ ]"));
        QCOMPARE(combo(w, "SELECT_COLUMN")->itemData(13).toInt(), 219);
        // "all" followed by one entry per cycle in the data set.
        QCOMPARE(entries(combo(w, "SELECT_CYCLE")), (QStringList{"all", "1", "2"}));
        QCOMPARE(entries(combo(w, "SEPARATOR")), (QStringList{"SPACE", "TAB", ";", ",", "Other"}));
        for (const char* on : {"SELECT_COLUMN", "ADD", "SEPARATOR", "SELECT_FILE", "CANCEL"})
            QVERIFY2(w->findChild<QWidget*>(on)->isEnabled(), on);
        for (const char* off : {"REMOVE", "DELETE", "SAVE", "EXPORT", "SEPARATOR_TEXT"})
            QVERIFY2(!w->findChild<QWidget*>(off)->isEnabled(), off);
        // A fresh list starts with a header of one blank.
        QCOMPARE(header(w), QString(" "));
        auto* timer = w->findChild<QTimer*>("TIMER");
        // The timer regenerates the header's last line; the tests call Export_data_separator
        // directly instead of waiting for it.
        QVERIFY(timer && timer->isActive());
        QVERIFY(w->findChild<QPlainTextEdit*>("HEADER"));
        QVERIFY(w->findChild<QLineEdit*>("FILE"));
        QVERIFY(w->findChild<QListWidget*>("LIST_OF_COLUMNS"));
    }

    // Columns added with their cycles, the header's generated line, the file
    // chosen, exported; the list saved under a new name (a used name is
    // refused and the prompt stays) and written to config.ini on Cancel.
    void newListExportedAndSaved() {
        ExportWindow* w = open("vantorcorr/eis_randles_two_cycles.txt");
        const QString path = fromPath(window_->workspace().currentDataSet()->path);
        // The generated line replaces the header's last line, so "old last line" goes and "My
        // title" stays.
        header(w, "My title\nold last line");
        addColumn(w, "Freq[Hz]", "all");
        addColumn(w, "| Z | [Ohm*cm2]", "2");
        addColumn(w, "index", "all");
        QCOMPARE(entries(list(w)),
                 (QStringList{"Freq[Hz]", "| Z | [Ohm*cm2] (cycle: 2)", "index"}));
        // The column just added becomes the current row.
        QCOMPARE(list(w)->currentRow(), 2);
        // The generated line is each label followed by the separator, one more blank, the stamp,
        // two blanks and the data set's path; "(cycle: 2)" marks a column with its own cycle.
        QCOMPARE(header(w),
                 "My title\nFreq[Hz] | Z | [Ohm*cm2] (cycle: 2) index  2024-5-3 "
                 "09:07:05  " +
                     path);
        QVERIFY(button(w, "REMOVE")->isEnabled());
        QVERIFY(button(w, "SAVE")->isEnabled());
        // Export stays off until an output file is chosen.
        QVERIFY(!button(w, "EXPORT")->isEnabled());

        // Choosing no file leaves the export off; a chosen one turns it on.
        prompts_->files = {QString(), home_->filePath("out.txt")};
        button(w, "SELECT_FILE")->click();
        QVERIFY(!button(w, "EXPORT")->isEnabled());
        button(w, "SELECT_FILE")->click();
        QCOMPARE(prompts_->fileDialogs.back().title,
                 QString("Select file to write exported data."));
        QCOMPARE(line(w, "FILE")->text(), home_->filePath("out.txt"));
        QVERIFY(button(w, "EXPORT")->isEnabled());

        // Entry 1 is cycle 1, used by the two columns added with "all".
        combo(w, "SELECT_CYCLE")->setCurrentIndex(1);  // cycle 1 for the columns without their own
        button(w, "EXPORT")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"", "The data has been successfully exported."}));
        // Every row fails one of the filters: cycle 1 for two columns, 2 for one.
        QCOMPARE(readFile(home_->filePath("out.txt")),
                 header(w).toLatin1().replace("\n", "\r\n") + "\r\n");
        // With cycle 2 for the "all" columns every filter asks for the same cycle, so that cycle's
        // rows are written.
        combo(w, "SELECT_CYCLE")->setCurrentIndex(2);
        button(w, "EXPORT")->click();
        const QList<QByteArray> lines = readFile(home_->filePath("out.txt")).split('\n');
        QCOMPARE(lines[0], QByteArray("My title\r"));
        QVERIFY(lines[1].startsWith("Freq[Hz] | Z | [Ohm*cm2] (cycle: 2) index  2024-5-3"));
        QVERIFY(lines.size() > 5);
        // Data lines start after the two header lines; the last element is the empty piece after
        // the final newline.
        for (int i = 2; i < lines.size() - 1; ++i) {
            const QList<QByteArray> values = lines[i].split(' ');
            QCOMPARE(values.size(), 4);  // three values, each followed by a blank, and "\r"
            QCOMPARE(values[3], QByteArray("\r"));
        }
        QCOMPARE(lines.last(), QByteArray());

        // Saving: a used name (any case) is refused and the prompt stays.
        button(w, "SAVE")->click();
        SaveListDialog* save = w->saveListDialog();
        QVERIFY(save && save->isVisible());
        QCOMPARE(save->windowTitle(), QString("Save list of columns"));
        // Names are compared without regard to case, so this spelling of a shipped name is
        // refused.
        save->findChild<QLineEdit*>("NAME")->setText("zview FOR vantorcorr05");
        save->findChild<QPushButton*>("SAVE")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning", "This name exists already. Change it."}));
        QVERIFY(save->isVisible());
        // A ';' is refused in a name, as is a double quote; config.ini writes names in quotes with
        // fields split by ';'.
        save->findChild<QLineEdit*>("NAME")->setText("Bode; mine");
        save->findChild<QPushButton*>("SAVE")->click();
        QCOMPARE(prompts_->lastMessage().text,
                 QString("The name of a list cannot contain a double quote or ';'."));
        save->findChild<QLineEdit*>("NAME")->setText("Cycle two");
        save->findChild<QPushButton*>("SAVE")->click();
        // After a good save the dialog is either gone or hidden.
        QVERIFY(!w->saveListDialog() || !w->saveListDialog()->isVisible());
        QCOMPARE(combo(w, "SELECT_MACRO")->currentText(), QString("Cycle two"));
        QCOMPARE(line(w, "FILE")->text(), home_->filePath("out.txt"));  // kept for the saved list
        QVERIFY(button(w, "EXPORT")->isEnabled());
        QVERIFY(button(w, "DELETE")->isEnabled());
        // A saved list is fixed: it can be exported or deleted but not extended or saved again.
        QVERIFY(!button(w, "SAVE")->isEnabled());
        QVERIFY(!button(w, "ADD")->isEnabled());
        QCOMPARE(entries(list(w)).size(), 3);
        // Only leaving the window writes config.ini.
        QVERIFY(!config().contains("Cycle two"));
        // The header is stored as Windows-1252 with '\n' breaks, so the expected value is
        // converted the same way.
        const std::string savedHeader = toCp1252(header(w));
        QVERIFY(savedHeader.starts_with("My title\nFreq[Hz] "));
        button(w, "CANCEL")->click();
        QVERIFY(!w->isVisible());
        // familyExportMacros parses the lists of one family from config.ini text; the two shipped
        // lists come first and the new one third.
        const auto saved = familyExportMacros(config().toStdString(), 1);
        QCOMPARE(saved.size(), std::size_t{3});
        // Each column is stored as its code and its own cycle, 0 for "all", and the separator as
        // its text.
        QCOMPARE(saved[2],
                 (ExportMacro{"Cycle two", {{9, 0}, {219, 2}, {1, 0}}, savedHeader, " "}));
    }

    // The shipped ZView list on an IMP99 file: the output proposed beside the
    // data file, the sixth column listed without "-" and written negated,
    // and the list's controls dimmed.
    void zviewListOnImp99() {
        // The .txi file is read as family 3, whose shipped lists include the ZView one.
        ExportWindow* w = open("vantor99/spectrum.txi", 3);
        selectMacro(w, "ZView for IMP99");
        const QString path = fromPath(window_->workspace().currentDataSet()->path);
        // The proposed output is the data file's path with "z" appended.
        QCOMPARE(line(w, "FILE")->text(), path + "z");
        const QStringList listed = entries(list(w));
        QCOMPARE(listed.size(), 9);
        // Entries 2 and 5 take the same table column: entry 2 writes it as stored and entry 5
        // negated, as the value checks below confirm.
        QCOMPARE(listed[2], QString("-ImZx [OhmCm2]"));
        QCOMPARE(listed[5], QString("ImZx [OhmCm2]"));
        // The list's separator is shown as "Other" with its text in the box.
        QCOMPARE(combo(w, "SEPARATOR")->currentText(), QString("Other"));
        QCOMPARE(line(w, "SEPARATOR_TEXT")->text(), QString(",  "));
        for (const char* off :
             {"SELECT_COLUMN", "ADD", "REMOVE", "SAVE", "SEPARATOR", "SEPARATOR_TEXT"})
            QVERIFY2(!w->findChild<QWidget*>(off)->isEnabled(), off);
        QVERIFY(button(w, "DELETE")->isEnabled());
        QVERIFY(button(w, "EXPORT")->isEnabled());
        const QStringList head = header(w).split('\n');
        // Ten lines come from the list, and the generated line is last, its labels joined by ",  "
        // with one more after the last label.
        QCOMPARE(head.size(), 11);
        QCOMPARE(head[0], QString("\"ZView Calculated Data File: Version 1.1\""));
        QCOMPARE(head[10], listed.join(",  ") + ",   2024-5-3 09:07:05  " + path);
        // The timer keeps the separator of a saved list and its dimmed text.
        w->Export_data_separator();
        QCOMPARE(line(w, "SEPARATOR_TEXT")->text(), QString(",  "));
        // For a saved list the separator text stays filled but dimmed.
        QVERIFY(!line(w, "SEPARATOR_TEXT")->isEnabled());

        const QString out = home_->filePath("spectrum.txiz");
        line(w, "FILE")->setText(out);
        button(w, "EXPORT")->click();
        QCOMPARE(prompts_->lastMessage(), (Shown{"", "The data has been successfully exported."}));
        const QList<QByteArray> lines = readFile(out).split('\n');
        const DataTable& t = window_->workspace().currentDataSet()->table;
        // Eleven header lines, one line per table row, and the empty piece after the final
        // newline.
        QCOMPARE(lines.size(), 11 + t.rowCount() + 1);
        for (int r = 1; r <= t.rowCount(); ++r) {
            const QList<QByteArray> v = lines[10 + r].split(',');
            // Nine values, each followed by ",  ", split into ten pieces, the last being the
            // trailing blanks and "\r".
            QCOMPARE(v.size(), 10);
            const double stored = t.valueAt(r, 4);
            // Values are written with the C "%e" format; formatC applies the same format for the
            // comparison.
            QCOMPARE(v[2].trimmed().toStdString(), formatC("%e", stored));
            QCOMPARE(v[5].trimmed().toStdString(), formatC("%e", -stored));
            QCOMPARE(v[9], QByteArray("  \r"));
        }
    }

    // "Other" takes the typed separator into the generated line; another
    // entry dims and empties it. An empty "Other" runs the labels together.
    void separatorAndHeaderLine() {
        // The kelmod spectrum is read as family 2.
        ExportWindow* w = open("kelmod/spectrum.txt", 2);
        addColumn(w, "Frequency[Hz]", "all");
        addColumn(w, "STATUS", "all");
        const QString path = fromPath(window_->workspace().currentDataSet()->path);
        const QString stamp = " 2024-5-3 09:07:05  " + path;
        setSeparator(w, "Other");
        QVERIFY(line(w, "SEPARATOR_TEXT")->isEnabled());
        // With "Other" chosen and its box empty the separator is empty, so the labels touch.
        QCOMPARE(header(w), "Frequency[Hz]STATUS" + stamp);
        line(w, "SEPARATOR_TEXT")->setText(" | ");
        // Typed separator text takes effect only when the header is regenerated.
        w->Export_data_separator();
        QCOMPARE(header(w), "Frequency[Hz] | STATUS | " + stamp);
        setSeparator(w, "TAB");
        QVERIFY(!line(w, "SEPARATOR_TEXT")->isEnabled());
        QVERIFY(line(w, "SEPARATOR_TEXT")->text().isEmpty());
        // TAB joins the labels with tab characters, the last label included.
        QCOMPARE(header(w), "Frequency[Hz]\tSTATUS\t" + stamp);

        // Lines the user wrote above the generated one stay through the ticks.
        header(w, "Sample 7\nanything");
        w->Export_data_separator();
        // Only the last line is replaced, so "anything" gives way to the generated line.
        QCOMPARE(header(w), "Sample 7\nFrequency[Hz]\tSTATUS\t" + stamp);

        // Removing always takes the last column; the only one takes the line.
        list(w)->setCurrentRow(0);
        // Removal ignores the current row and takes the last column.
        button(w, "REMOVE")->click();
        QCOMPARE(entries(list(w)), QStringList{"Frequency[Hz]"});
        QCOMPARE(header(w), "Sample 7\nFrequency[Hz]\t" + stamp);
        button(w, "REMOVE")->click();
        // Removing the only column removes the generated line as well, leaving the user's lines.
        QCOMPARE(header(w), QString("Sample 7"));
        for (const char* off : {"REMOVE", "SAVE", "EXPORT"})
            QVERIFY2(!w->findChild<QWidget*>(off)->isEnabled(), off);
    }

    // Deleting asks first; the list after it is shown; config.ini follows on Cancel.
    void deleteList() {
        ExportWindow* w = open("vantorcorr/real_dummy_randles.txt");
        selectMacro(w, "Bode data for VantorCorr05");
        // Confirmations are answered in order: the first delete is declined, the second accepted.
        prompts_->confirms = {false, true};
        button(w, "DELETE")->click();
        QCOMPARE(prompts_->questions.back(),
                 (Shown{"Warning!", "Do you really want to delete this conversion?"}));
        // Declined, so all three entries remain.
        QCOMPARE(combo(w, "SELECT_MACRO")->count(), 3);
        button(w, "DELETE")->click();
        QCOMPARE(entries(combo(w, "SELECT_MACRO")),
                 (QStringList{"New list of columns", "ZView for VantorCorr05"}));
        // After the delete the next list is selected and its nine columns are listed.
        QCOMPARE(combo(w, "SELECT_MACRO")->currentText(), QString("ZView for VantorCorr05"));
        QCOMPARE(entries(list(w)).size(), 9);
        w->close();  // the frame's close is a Cancel
        // config.ini is written on close and keeps only the ZView list for family 1.
        const auto saved = familyExportMacros(config().toStdString(), 1);
        QCOMPARE(saved.size(), std::size_t{1});
        QCOMPARE(saved[0].name, std::string("ZView for VantorCorr05"));
        // Family 2's two lists are left as they were.
        QCOMPARE(familyExportMacros(config().toStdString(), 2).size(), std::size_t{2});
    }

    // A file that cannot be written: the error, and the lists still written.
    void failedExport() {
        ExportWindow* w = open("vantorcorr/real_dummy_randles.txt");
        addColumn(w, "Freq[Hz]", "all");
        // The list is saved under a name, as in newListExportedAndSaved.
        button(w, "SAVE")->click();
        w->saveListDialog()->findChild<QLineEdit*>("NAME")->setText("Frequencies");
        w->saveListDialog()->findChild<QPushButton*>("SAVE")->click();
        // The folder "no" does not exist, so the output file cannot be created.
        line(w, "FILE")->setText(home_->filePath("no/folder/out.txt"));
        QVERIFY(button(w, "EXPORT")->isEnabled());
        button(w, "EXPORT")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Error", "An error occurred while exporting data."}));
        // The lists are already in config.ini after the failed export, though the window was never
        // cancelled.
        QVERIFY(config().contains("\"Frequencies\";1;1"));
        // No file appears in the temporary folder; the program folder is a directory and is not
        // listed.
        QVERIFY(QDir(home_->path()).entryList(QDir::Files).isEmpty());
    }

    // A hand-edited list with codes that name nothing: the warning when it is
    // shown, the other columns listed; a 50th list is refused before the prompt.
    void handEditedLists() {
        // Starts from the shipped config.ini, read as Latin-1.
        QString text = config();
        QString extra =
            " Begin macro\r\n  \"Edited\";1;3\r\n   0;9;0\r\n   1;300;0\r\n Begin header\r\n"
            "x\r\n End macro\r\n";
        // Two shipped family-1 lists, "Edited" and kMaxSavedExportLists - 3 fillers add up to
        // kMaxSavedExportLists lists, the limit.
        for (int i = 0; i < kMaxSavedExportLists - 3; ++i)
            extra += QString(
                         " Begin macro\r\n  \"more %1\";1;1\r\n   0;1;0\r\n Begin header\r\n"
                         " End macro\r\n")
                         .arg(i);
        // The lists go in before the end marker so they are read as part of the export section.
        text.insert(text.indexOf("End export data macro"), extra);
        QVERIFY(replaceConfig(toPath(progDir_), toCp1252(text)));

        ExportWindow* w = open("vantorcorr/real_dummy_randles.txt");
        // One entry for "New list of columns" plus every saved list.
        QCOMPARE(combo(w, "SELECT_MACRO")->count(), 1 + kMaxSavedExportLists);
        selectMacro(w, "Edited");
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Warning",
                        "The list \"Edited\" names the code 300, which this data set "
                        "does not have. That column is left out."}));
        // Code 9 is kept as "Freq[Hz]"; code 300 is dropped from the shown list after the warning.
        QCOMPARE(entries(list(w)), QStringList{"Freq[Hz]"});

        // Entry 0 starts a new list; the slot is called after the index change, as selectMacro
        // does.
        combo(w, "SELECT_MACRO")->setCurrentIndex(0);
        w->Export_data_select_macro();
        addColumn(w, "Freq[Hz]", "all");
        button(w, "SAVE")->click();
        // At the limit no save dialog is created; the refusal comes before it.
        QVERIFY(!w->saveListDialog());
        QCOMPARE(prompts_->lastMessage().text,
                 QString("At most 49 lists of columns can be saved for one file family. Delete a "
                         "list first."));
        // Cancel keeps the edited list as it was read, code 300 included.
        button(w, "CANCEL")->click();
        // The unknown code 300 is written back unchanged.
        QVERIFY(config().contains("  \"Edited\";1;3\r\n   0;9;0\r\n   1;300;0\r\n"));
    }

  private:
    ExportWindow* openExport() {
        window_->menuItem("MENU_FILE_DATA_TO_FILE")->trigger();
        ExportWindow* w = window_->findChild<ExportWindow*>("EXP_DATA");
        // The clock is set as soon as the window is found, so every generated line the tests check
        // carries the fixed stamp.
        if (w) w->setClock([] { return kNow; });
        return w;
    }
    ExportWindow* open(const QString& relative, int family = 1) {
        ReadResult r = readDataFile(toPath(kData + "/" + relative), family);
        // A failed read or a refused data set returns null instead of opening the window.
        if (!r.data || window_->openDataSet(std::move(r.data)) < 0) return nullptr;
        return openExport();
    }
    static QComboBox* combo(QWidget* w, const char* name) { return w->findChild<QComboBox*>(name); }
    static QPushButton* button(QWidget* w, const char* name) {
        return w->findChild<QPushButton*>(name);
    }
    static QLineEdit* line(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
    static QListWidget* list(QWidget* w) { return w->findChild<QListWidget*>("LIST_OF_COLUMNS"); }
    static QString header(QWidget* w) {
        return w->findChild<QPlainTextEdit*>("HEADER")->toPlainText();
    }
    static void header(QWidget* w, const QString& text) {
        w->findChild<QPlainTextEdit*>("HEADER")->setPlainText(text);
    }
    // A failed QVERIFY2 returns only from this helper; the calling test goes on.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // The column and its cycle are both chosen before ADD, which stores the pair.
    static void addColumn(ExportWindow* w, const QString& quantity, const QString& cycle) {
        choose(combo(w, "SELECT_COLUMN"), quantity);
        choose(combo(w, "SELECT_CYCLE"), cycle);
        button(w, "ADD")->click();
    }
    // Choosing in the combo is followed by a direct call of the slot that loads the list.
    static void selectMacro(ExportWindow* w, const QString& name) {
        choose(combo(w, "SELECT_MACRO"), name);
        w->Export_data_select_macro();
    }
    static void setSeparator(ExportWindow* w, const QString& entry) {
        choose(combo(w, "SEPARATOR"), entry);
        w->Export_data_separator();
    }
    // Read as Latin-1, one character per byte, so the CRLF lines and quoted names can be searched
    // as written.
    QString config() const {
        QFile f(progDir_ + "/config.ini");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    std::unique_ptr<QTemporaryDir> home_;
    QString progDir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(ExportTest)
#include "export_test.moc"
