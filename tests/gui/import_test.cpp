// File > Import: a maker's file opens as a data set of its family and is
// listed with its format; a refused file opens nothing; saving writes a new
// file of the family after telling the user once; the delimited-text dialog
// guesses, previews, maps columns with units and remembers the mapping.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/data/family.h"
#include "core/formats/import/import_format.h"
#include "core/formats/loader.h"
#include "gui/app/main_window.h"
#include "gui/import/import_delimited_dialog.h"
#include "gui/services/scripted_prompts.h"
#include "gui/services/text_convert.h"
#include "gui_test_data.h"

using namespace quellon;
using namespace quellon::gui;
using Shown = ScriptedPrompts::Shown;

namespace {

// Searches all descendants of `parent`, not only direct children, for a widget of type T with this
// object name; it returns null when none matches, and most callers dereference the result without
// checking.
template <typename T>
T* find(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Builds the path of a file under the import folder of the test data directory given by
// QUELLON_TEST_DATA.
QString importFixture(const char* name) {
    return QStringLiteral(QUELLON_TEST_DATA "/import/") + QString::fromLatin1(name);
}

// Collects the item texts in list order, so a comparison against a QStringList also checks the
// order of the open data sets.
QStringList listLabels(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// An unopenable file yields an empty array, so a comparison is only meaningful against bytes that
// were read successfully.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY2 here records the failure and returns from this helper only; the selection is
// left as it was and the calling test goes on.
void choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(box->objectName() + ": no " + text));
    box->setCurrentIndex(at);
}

}  // namespace

// QTEST_MAIN creates one instance and runs every slot on it, so dir_ and the files copied into it
// persist across test functions, while init and cleanup give each test a fresh window and prompt
// script.
class ImportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // The prompts object is created before the window because the window receives a raw
        // pointer to it.
        prompts_ = std::make_unique<ScriptedPrompts>();
        window_ = std::make_unique<MainWindow>(prompts_.get());
        // Program files go into the temporary directory, away from any real installation.
        window_->setProgramDir(toPath(dir_.path()));
    }
    void cleanup() {
        // The window is destroyed before the prompts it points to.
        window_.reset();
        prompts_.reset();
    }

    void importsAFileAsADataSetOfItsFamily() {
        for (const char* name :
             {"MENU_FILE_IMPORT", "MENU_FILE_IMPORT_GAMRY", "MENU_FILE_IMPORT_CSV"})
            QVERIFY2(window_->menuItem(name)->isEnabled(), name);  // with no file open
        const QString path = importFixture("exampleDataGamry.DTA");
        // Each queued path answers the next file dialog; the dialog's title and filter are
        // recorded in fileDialogs.
        prompts_->files.push_back(path);
        window_->menuItem("MENU_FILE_IMPORT_GAMRY")->trigger();

        QCOMPARE(prompts_->fileDialogs,
                 (std::vector<Shown>{
                     {"Import Gamry DTA file.", "(Gamry DTA file) *.dta (*.dta *.DTA)"}}));
        // Messages accumulate across the test, so this empty list shows the import raised no
        // message at all.
        QCOMPARE(prompts_->messages, std::vector<Shown>{});
        auto* list = find<QListWidget>(*window_, "SWITCH_DATA");
        QCOMPARE(listLabels(*list), QStringList{path + "  (Gamry DTA)"});
        QTableView* view = window_->tableView(0);
        QVERIFY(view);
        QCOMPARE(view->model()->rowCount(), 72);
        QCOMPARE(view->model()->columnCount(), 12);
        // Header section 8 is the ninth column; the row and column counts come from the fixture
        // file.
        QCOMPARE(view->model()->headerData(8, Qt::Horizontal).toString(), QString("Freq[Hz]"));
        // The VantorCorr family's commands: fitting works on the spectrum.
        QVERIFY(window_->menuItem("MENU_ANALYSIS_IMPEDANCE_FITTING")->isEnabled());
        QVERIFY(!window_->menuItem("MENU_FILE_EXPORT_VANTORCORR")->isEnabled());

        // The same file again, and a file of another format: nothing more opens.
        prompts_->files.push_back(path);
        // Calling the slot directly bypasses the menu action but consumes the next queued file the
        // same way.
        window_->Import_file_Gamry();
        prompts_->files.push_back(importFixture("exampleDataBioLogic.mpt"));
        window_->Import_file_Gamry();
        QCOMPARE(prompts_->messages,
                 (std::vector<Shown>{
                     {"Error!", "This file is already open."},
                     {"Error!",
                      "Cannot import the file as Gamry DTA: No ZCURVE or CURVE table found."}}));
        // Neither refused import added an entry to the list.
        QCOMPARE(list->count(), 1);

        // Detection by content picks the reader.
        prompts_->files.push_back(importFixture("beep_maccor_600.078"));
        // This import picks its reader from the file's content, not from a chosen format.
        window_->Import_file_detect();
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(1)->text().endsWith("  (Maccor text)"));
        QCOMPARE(window_->workspace().currentDataSet()->family, FILE_VANTOR0961);
        QVERIFY(window_->menuItem("MENU_ANALYSIS_BATTERY_CELL_CYCLIC_CHARGE")->isEnabled());
    }

    void savesAsANewFileOfTheFamilyAndNeverTheSource() {
        // QFile::copy fails if the target exists, and dir_ outlives this test, so the file name
        // must be unique among all tests.
        const QString source = dir_.filePath("run.DTA");
        QVERIFY(QFile::copy(importFixture("gamry_cv_two_curves.DTA"), source));
        const QByteArray original = readAll(source);
        prompts_->files.push_back(source);
        window_->Import_file_Gamry();
        QCOMPARE(window_->workspace().currentDataSet()->importedFrom, std::string("Gamry DTA"));

        // The first save tells how; the dialog proposes a name beside the source.
        const QString target = dir_.filePath("run.txt");
        prompts_->files.push_back(target);
        // The first save of an imported set shows one explanatory message and then asks for a
        // target file.
        window_->Save_file();
        QCOMPARE(
            prompts_->messages,
            (std::vector<Shown>{{"Save imported data",
                                 "This data set was imported from the Gamry DTA file run.DTA. It "
                                 "is saved as a new VantorCorr file; the source file is never "
                                 "changed."}}));
        // The dialog started at run.txt, beside the source with a .txt name.
        QCOMPARE(prompts_->fileDialogStarts.back(), target);
        QCOMPARE(prompts_->fileDialogs.back().title, QString("Save file as..."));
        QCOMPARE(prompts_->questions, std::vector<Shown>{});  // never "Overwrite existing file?"
        // Reading the written file back as the family's own format proves it was saved in that
        // format.
        const ReadResult saved = readDataFile(toPath(target), FILE_VANTORCORR);
        QVERIFY(saved.data);
        QCOMPARE(saved.data->table.rowCount(), 5);
        QCOMPARE(saved.data->head.exposedArea, 0.5f);

        // Told once; the source chosen as target is refused and kept.
        prompts_->files.push_back(source);
        window_->SaveAs_file();
        // Still two messages: the explanation was not repeated; only the refusal was added.
        QCOMPARE(prompts_->messages.size(), std::size_t{2});
        QCOMPARE(prompts_->messages.back(),
                 (Shown{"Error!",
                        "The source file of an imported data set is never written. Choose "
                        "another file."}));
        QCOMPARE(readAll(source), original);
        // A cancelled dialog writes nothing.
        prompts_->files.push_back(QString());
        window_->Save_file();
        QCOMPARE(prompts_->messages.size(), std::size_t{2});
    }

    void delimitedTextThroughTheDialog() {
        const QString path = dir_.filePath("probe.csv");
        QVERIFY(QFile::copy(importFixture("semicolon_decimal_comma.csv"), path));
        prompts_->files.push_back(path);
        window_->Import_file_delimited();
        // importDialog returns the dialog that is open, or null once it has closed.
        ImportDelimitedDialog* dialog = window_->importDialog();
        QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
        QCOMPARE(dialog->objectName(), QString("IMPORT_DELIMITED"));
        QCOMPARE(dialog->windowTitle(), QString("Import delimited text"));

        // The guess: ';' with decimal commas, three header lines, names on the third.
        QCOMPARE(find<QComboBox>(*dialog, "DELIMITER")->currentText(), QString("Semicolon"));
        QCOMPARE(find<QComboBox>(*dialog, "DECIMAL")->currentText(), QString("Comma ( , )"));
        QCOMPARE(find<QSpinBox>(*dialog, "HEADER_LINES")->value(), 3);
        QCOMPARE(find<QSpinBox>(*dialog, "NAMES_LINE")->value(), 3);
        auto* preview = find<QTableView>(*dialog, "PREVIEW");
        QCOMPARE(preview->model()->columnCount(), 4);
        // Preview headers read "column number: name", counting from 1.
        QCOMPARE(preview->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("2: Potential [mV]"));
        // The preview shows raw cell text; the decimal comma is not converted there.
        QCOMPARE(preview->model()->index(4, 1).data().toString(), QString("-640,0"));
        // Names it knows are mapped with their units; the others wait for the user.
        QCOMPARE(find<QComboBox>(*dialog, "MAP_E")->currentData().toInt(), 2);
        QCOMPARE(find<QComboBox>(*dialog, "UNIT_E")->currentText(), QString("mV"));
        QCOMPARE(find<QComboBox>(*dialog, "MAP_TIME")->currentData().toInt(), 0);

        // Another delimiter splits the preview anew.
        auto* delimiter = find<QComboBox>(*dialog, "DELIMITER");
        choose(delimiter, "Comma");
        // Changing the delimiter box does not refresh the preview by itself here; the layout slot
        // is called explicitly to split again.
        dialog->Import_delimited_layout();
        // With ',' as delimiter, the decimal comma becomes the split point, leaving "5;-640" in
        // column 2.
        QCOMPARE(preview->model()->index(4, 1).data().toString(), QString("5;-640"));
        choose(delimiter, "Semicolon");
        dialog->Import_delimited_layout();
        QCOMPARE(preview->model()->index(4, 1).data().toString(), QString("-640,0"));

        // Both forms of Im Z are refused; so is a bad area. The dialog stays.
        choose(find<QComboBox>(*dialog, "MAP_MINUSIMZ"), "3: Strom [mA]");
        choose(find<QComboBox>(*dialog, "MAP_IMZ"), "4: Zyklus");
        find<QPushButton>(*dialog, "IMPORT")->click();
        QCOMPARE(prompts_->lastMessage(),
                 (Shown{"Import delimited text", "Map either -Im Z or Im Z, not both."}));
        // The em dash entry clears a mapping.
        choose(find<QComboBox>(*dialog, "MAP_MINUSIMZ"), QStringLiteral("\u2014"));
        choose(find<QComboBox>(*dialog, "MAP_IMZ"), QStringLiteral("\u2014"));
        find<QLineEdit>(*dialog, "AREA")->setText("-2");
        find<QPushButton>(*dialog, "IMPORT")->click();
        QCOMPARE(prompts_->lastMessage().text,
                 QString("The exposed area must be a positive number of cm2."));
        QVERIFY(dialog->isVisible());
        // A current index of -1 means no data set was opened by the refused attempts.
        QCOMPARE(window_->workspace().current(), -1);

        choose(find<QComboBox>(*dialog, "MAP_TIME"), "1: Zeit [min]");
        choose(find<QComboBox>(*dialog, "UNIT_TIME"), "min");
        choose(find<QComboBox>(*dialog, "MAP_I"), "3: Strom [mA]");
        choose(find<QComboBox>(*dialog, "UNIT_I"), "mA");
        choose(find<QComboBox>(*dialog, "MAP_CYCLE"), "4: Zyklus");
        find<QLineEdit>(*dialog, "AREA")->setText("0.785");
        find<QPushButton>(*dialog, "IMPORT")->click();
        // The dialog closes through the event loop, so QTRY_VERIFY polls until it is gone or the
        // timeout expires.
        QTRY_VERIFY(!window_->importDialog());

        const DataSet* data = window_->workspace().currentDataSet();
        QVERIFY(data);
        QCOMPARE(data->importedFrom, std::string("Delimited text"));
        QCOMPARE(data->table.rowCount(), 3);
        // Columns follow the VantorCorr layout: 2 time in s, 3 current in A, 4 potential in V, 12
        // cycle; 1,0 min times 60 gives 60 s.
        QCOMPARE(data->table.valueAt(3, 2), 60.0f);      // 1,0 min
        // -630,25 mV divided by 1000 gives -0.63025 V.
        QCOMPARE(data->table.valueAt(3, 4), -0.63025f);  // -630,25 mV
        // -0,0125 mA divided by 1000 gives -1.25e-5 A.
        QCOMPARE(data->table.valueAt(1, 3), -1.25e-5f);  // -0,0125 mA
        QCOMPARE(data->table.intAt(3, 12), 2);
        QCOMPARE(data->head.exposedArea, 0.785f);

        // The next file of the pattern gets the same layout and mapping.
        const QString next = dir_.filePath("probe2.csv");
        QVERIFY(QFile::copy(importFixture("semicolon_decimal_comma.csv"), next));
        prompts_->files.push_back(next);
        window_->Import_file_delimited();
        dialog = window_->importDialog();
        QVERIFY(dialog);
        // The mapping's text form is name=column:unit, with no unit for the cycle column.
        QCOMPARE(formatColumnMapping(dialog->mapping()),
                 std::string("time=1:min,E=2:mV,I=3:mA,cycle=4"));
        // The remembered layout carries the same delimiter, decimal mark, header lines and names
        // line found by the guess above.
        QCOMPARE(dialog->layout(), (DelimitedLayout{';', ',', 3, 3}));
        find<QPushButton>(*dialog, "CANCEL")->click();
        QTRY_VERIFY(!window_->importDialog());
        // Cancelling opened nothing, so only the first delimited import is in the workspace.
        QCOMPARE(window_->workspace().openList().size(), std::size_t{1});
    }

  private:
    // Created once per test object; isValid is checked in init because creation can fail.
    QTemporaryDir dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(ImportTest)
#include "import_test.moc"
