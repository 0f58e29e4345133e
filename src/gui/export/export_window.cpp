/*
 * Implements the modal export dialog and its small name dialog on top of an ExportSession built
 * from one data set. The SELECT_MACRO ring picks either the working list (item data 0) or a saved
 * list (item data n for saved()[n-1]). session_.show switches the session to that entry, and the
 * widgets follow: a saved list is read-only, while the working list takes columns, cycles and a
 * separator. Every change regenerates the header's generated line from the session, the separator
 * and the clock, and a one-second timer keeps that line current. Save opens SaveListDialog, which
 * calls back saveWorkingList. Cancel and reject both end in Export_data_cancel, which stores the
 * lists.
 */
#include "gui/export/export_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

// The title, filter name and pattern handed to prompts_.saveFile when the person picks the export
// file.
constexpr FileDialogText kSelectFile{"Select file to write exported data.", "Any file", "*"};
// Label of the first SELECT_MACRO entry, whose item data 0 stands for the working list.
const QString kNewList = QStringLiteral("New list of columns");

QPushButton* button(const char* name, const QString& label, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The box sizes to a minimum of 12 characters rather than to its longest item, so long names do
// not widen the dialog; callers raise the count where needed.
QComboBox* ring(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// Local wall-clock time to the second, used as clock_ for the header line; the last field is
// always 0.
DateTime systemNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0};
}

// Shows the wait cursor for the lifetime of the object; the destructor restores the previous
// cursor on any exit from the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ------------------------------------------------------------------ SAVE_LIST

SaveListDialog::SaveListDialog(ExportWindow& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("SAVE_LIST"));
    setWindowTitle(QStringLiteral("Save list of columns"));
    setModal(true);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NAME"));
    name_->setMinimumWidth(280);
    auto* save = button("SAVE", QStringLiteral("Save"), this);
    auto* cancel = button("CANCEL", QStringLiteral("Cancel"), this);
    // As the default button, Save is clicked when Enter is pressed in the name field.
    save->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    layout->addWidget(name_, 0, 1, 1, 2);
    layout->addWidget(save, 1, 1);
    layout->addWidget(cancel, 1, 2);

    connect(save, &QPushButton::clicked, this, &SaveListDialog::Export_save_list_save);
    connect(cancel, &QPushButton::clicked, this, &SaveListDialog::Export_save_list_cancel);
}

void SaveListDialog::Export_save_list_save() {
    // The dialog closes only when the owner accepts the name; on refusal it stays open with the
    // name for editing.
    if (owner_.saveWorkingList(name_->text())) close();
}

void SaveListDialog::Export_save_list_cancel() { close(); }

// ------------------------------------------------------------------ EXP_DATA

ExportWindow::ExportWindow(const DataSet& dataSet, std::string programDir, Prompts& prompts,
                           QWidget* parent)
    : QDialog(parent),
      session_(dataSet, std::move(programDir)),
      prompts_(prompts),
      clock_(systemNow) {
    setObjectName(QStringLiteral("EXP_DATA"));
    setWindowTitle(QStringLiteral("Export data to file"));
    setModal(true);

    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("FILE"));
    selectFile_ = button("SELECT_FILE", QStringLiteral("Select file..."), this);
    selectMacro_ = ring("SELECT_MACRO", this);
    selectMacro_->setMinimumContentsLength(28);
    delete_ = button("DELETE", QStringLiteral("Delete list"), this);
    save_ = button("SAVE", QStringLiteral("Save list..."), this);
    selectColumn_ = ring("SELECT_COLUMN", this);
    selectColumn_->setMinimumContentsLength(20);
    selectColumn_->setMaxVisibleItems(20);
    selectCycle_ = ring("SELECT_CYCLE", this);
    selectCycle_->setMinimumContentsLength(6);
    add_ = button("ADD", QStringLiteral("Add >>"), this);
    remove_ = button("REMOVE", QStringLiteral("<< Remove last"), this);
    listOfColumns_ = new QListWidget(this);
    listOfColumns_->setObjectName(QStringLiteral("LIST_OF_COLUMNS"));
    listOfColumns_->setMinimumSize(300, 200);
    separator_ = ring("SEPARATOR", this);
    separator_->setMinimumContentsLength(6);
    separatorText_ = new QLineEdit(this);
    separatorText_->setObjectName(QStringLiteral("SEPARATOR_TEXT"));
    separatorText_->setMaximumWidth(120);
    header_ = new QPlainTextEdit(this);
    header_->setObjectName(QStringLiteral("HEADER"));
    header_->setLineWrapMode(QPlainTextEdit::NoWrap);
    header_->setFont(QFont(QStringLiteral("Monospace"), 9));
    header_->setMinimumHeight(150);
    export_ = button("EXPORT", QStringLiteral("Export"), this);
    cancel_ = button("CANCEL", QStringLiteral("Cancel"), this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TIMER"));
    // Each one-second tick reaches timerTick, which refreshes the header's generated line.
    timer_->setInterval(1000);

    // Contents of the rings.
    selectMacro_->addItem(kNewList, 0);
    // Saved lists get item data i+1, so the data is a 1-based index into saved() and 0 stays free
    // for the working list; the third saved list carries 3.
    for (std::size_t i = 0; i < session_.saved().size(); ++i)
        selectMacro_->addItem(fromCp1252(session_.saved()[i].name), static_cast<int>(i) + 1);
    // The item data is the quantity's code, which addColumn receives.
    for (const QuantityItem& q : session_.quantities())
        selectColumn_->addItem(fromCp1252(q.name), q.code);
    // "all" carries cycle 0, and each other entry carries its own cycle number.
    selectCycle_->addItem(QStringLiteral("all"), 0);
    for (int c : session_.cycles()) selectCycle_->addItem(QString::number(c), c);
    // The item data of each SEPARATOR entry is its SEPARATOR_ constant, which findData later uses
    // to select a saved list's separator.
    const std::pair<const char*, int> separators[] = {{"SPACE", SEPARATOR_SPACE},
                                                      {"TAB", SEPARATOR_TAB},
                                                      {";", SEPARATOR_SEMICOLON},
                                                      {",", SEPARATOR_COMMA},
                                                      {"Other", SEPARATOR_OTHER}};
    for (const auto& [label, value] : separators)
        separator_->addItem(QString::fromLatin1(label), value);

    // Layout.
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("File:"), this), 0, 0);
    top->addWidget(file_, 0, 1, 1, 2);
    top->addWidget(selectFile_, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("List of columns:"), this), 1, 0);
    top->addWidget(selectMacro_, 1, 1);
    top->addWidget(save_, 1, 2);
    top->addWidget(delete_, 1, 3);
    top->setColumnStretch(1, 1);

    auto* quantity = new QGroupBox(QStringLiteral("Quantity"), this);
    auto* q = new QGridLayout(quantity);
    q->addWidget(selectColumn_, 0, 0, 1, 2);
    q->addWidget(new QLabel(QStringLiteral("Cycle:"), quantity), 1, 0);
    q->addWidget(selectCycle_, 1, 1);
    q->addWidget(add_, 2, 0, 1, 2);
    q->addWidget(remove_, 3, 0, 1, 2);
    q->setRowStretch(4, 1);
    auto* sep = new QGroupBox(QStringLiteral("Separator"), this);
    auto* s = new QHBoxLayout(sep);
    s->addWidget(separator_);
    s->addWidget(separatorText_);
    auto* left = new QVBoxLayout;
    left->addWidget(quantity, 1);
    left->addWidget(sep);
    auto* columns = new QGroupBox(QStringLiteral("Columns of the file"), this);
    auto* c = new QVBoxLayout(columns);
    c->addWidget(listOfColumns_);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(columns, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(export_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(new QLabel(QStringLiteral("Header:"), this));
    layout->addWidget(header_, 1);
    layout->addLayout(buttons);
    resize(820, 640);

    connect(selectFile_, &QPushButton::clicked, this, &ExportWindow::Export_data_select_file);
    // activated fires only on the person's choice, not on setCurrentIndex, so code that changes
    // the index calls Export_data_select_macro itself.
    connect(selectMacro_, &QComboBox::activated, this, &ExportWindow::Export_data_select_macro);
    connect(add_, &QPushButton::clicked, this, &ExportWindow::Export_data_add_column);
    connect(remove_, &QPushButton::clicked, this, &ExportWindow::Export_data_remove_column);
    connect(separator_, &QComboBox::activated, this, &ExportWindow::Export_data_separator);
    // textEdited fires only on typing, not on setText or clear, so the clear in
    // Export_data_separator does not call it again.
    connect(separatorText_, &QLineEdit::textEdited, this, &ExportWindow::Export_data_separator);
    connect(timer_, &QTimer::timeout, this, &ExportWindow::timerTick);
    connect(save_, &QPushButton::clicked, this, &ExportWindow::Export_data_save_macro);
    connect(delete_, &QPushButton::clicked, this, &ExportWindow::Export_data_delete_macro);
    connect(export_, &QPushButton::clicked, this, &ExportWindow::Export_data_export);
    connect(cancel_, &QPushButton::clicked, this, &ExportWindow::Export_data_cancel);
    // A path typed into FILE counts as well as a chosen one.
    connect(file_, &QLineEdit::textChanged, this, &ExportWindow::updateExport);

    // Shows the first entry, the working list, so the columns, header and button states are set
    // before the first tick.
    Export_data_select_macro();
    timer_->start();
}

ExportWindow::~ExportWindow() = default;

// Combines the chosen SEPARATOR_ constant with the Other text, converted to CP1252, through
// separatorOf.
std::string ExportWindow::separator() const {
    return separatorOf(separator_->currentData().toInt(), toCp1252(separatorText_->text()));
}

void ExportWindow::setHeader(const QString& text, bool keepView) {
    // Returning on unchanged text keeps a timer tick that yields the same header from resetting
    // the cursor or scroll position.
    if (text == header_->toPlainText()) return;
    const int position = header_->textCursor().position();
    const int vertical = header_->verticalScrollBar()->value();
    const int horizontal = header_->horizontalScrollBar()->value();
    header_->setPlainText(text);
    QTextCursor cursor = header_->textCursor();
    // With keepView the cursor returns to its old position, held to the new length: cursor at 120
    // in a new 100-character text lands at 100. Without keepView it goes to the start.
    cursor.setPosition(keepView ? std::min(position, static_cast<int>(text.size())) : 0);
    header_->setTextCursor(cursor);
    if (keepView) {
        header_->verticalScrollBar()->setValue(vertical);
        header_->horizontalScrollBar()->setValue(horizontal);
    }
}

void ExportWindow::regenerateHeaderLine(bool keepView) {
    // The line is built from the current separator and clock_, then merged by withGeneratedLine
    // into the header as it stands, with both sides converted through CP1252.
    const std::string line = session_.headerLine(separator(), clock_());
    setHeader(fromCp1252(withGeneratedLine(toCp1252(header_->toPlainText()), line)), keepView);
}

void ExportWindow::updateExport() {
    // Export is possible only with a file path and at least one listed column.
    export_->setEnabled(!file_->text().isEmpty() && !session_.listed().empty());
}

void ExportWindow::fillListOfColumns() {
    listOfColumns_->clear();
    for (const ListedColumn& c : session_.listed()) listOfColumns_->addItem(fromCp1252(c.label));
}

void ExportWindow::Export_data_select_macro() {
    // The session switches to the chosen entry; the returned view carries its header, optional
    // target, separator and warning.
    const ExportSession::View view = session_.show(selectMacro_->currentData().toInt());
    fillListOfColumns();
    const bool saved = session_.showsSaved();
    // For the working list the header comes straight from the view, and the text field is enabled
    // only when the separator entry is Other.
    if (!saved) {
        setHeader(fromCp1252(view.header), false);
        separatorText_->setEnabled(separator_->currentData().toInt() == SEPARATOR_OTHER);
    } else {
        setHeader(fromCp1252(view.header), false);
        // A saved list sets the file only if it has a target. A missing separator entry selects
        // Other, with its stored text, and the header line is then regenerated.
        if (view.target) file_->setText(fromPath(*view.target));
        separator_->setCurrentIndex(
            separator_->findData(view.separatorEntry.value_or(SEPARATOR_OTHER)));
        separatorText_->setText(fromCp1252(view.separatorText.value_or(std::string())));
        separatorText_->setEnabled(false);
        regenerateHeaderLine();
    }
    // Saved lists are read-only: no columns can be added and the separator cannot change. Only
    // saved lists can be deleted.
    selectColumn_->setEnabled(!saved);
    add_->setEnabled(!saved);
    separator_->setEnabled(!saved);
    remove_->setEnabled(false);
    save_->setEnabled(false);
    delete_->setEnabled(saved);
    updateExport();
    // The cycle ring returns to "all" on each switch.
    selectCycle_->setCurrentIndex(0);
    if (view.warning) prompts_.message(*view.warning);
}

void ExportWindow::Export_data_add_column() {
    // currentIndex is -1 when the ring is empty.
    if (selectColumn_->currentIndex() < 0) return;
    // addColumn returns a refusal message, or nothing on success; after a refusal neither the list
    // nor the header changes.
    if (auto refusal = session_.addColumn(selectColumn_->currentData().toInt(),
                                          selectCycle_->currentData().toInt())) {
        prompts_.message(*refusal);
        return;
    }
    // The new column is the last entry of listed(), so only that item is appended instead of
    // refilling the widget.
    listOfColumns_->addItem(fromCp1252(session_.listed().back().label));
    listOfColumns_->setCurrentRow(listOfColumns_->count() - 1);
    regenerateHeaderLine();
    remove_->setEnabled(true);
    save_->setEnabled(true);
    updateExport();
}

void ExportWindow::Export_data_remove_column() {
    // False means there was no column to remove.
    if (!session_.removeLastColumn()) return;
    // takeItem hands over ownership of the item, so it is deleted here.
    delete listOfColumns_->takeItem(listOfColumns_->count() - 1);
    if (session_.listed().empty()) {
        remove_->setEnabled(false);
        save_->setEnabled(false);
        // With no columns left no generated line can be built, so the header's last line is
        // dropped instead.
        setHeader(fromCp1252(withoutLastLine(toCp1252(header_->toPlainText()))), false);
    } else {
        regenerateHeaderLine();
    }
    updateExport();
}

void ExportWindow::Export_data_separator() {
    // A saved list keeps its separator: only the working list's can change.
    if (!session_.showsSaved()) {
        // Leaving Other clears the text, so separator() is not given stale text.
        const bool other = separator_->currentData().toInt() == SEPARATOR_OTHER;
        separatorText_->setEnabled(other);
        if (!other) separatorText_->clear();
    }
    // keepView keeps the person's cursor and scroll position while the line changes, which each
    // tick relies on.
    regenerateHeaderLine(true);
}

void ExportWindow::timerTick() {
    // The person typing in the header is not interrupted; the line follows
    // once they leave it.
    if (header_->hasFocus()) return;
    // Each tick regenerates the header line with the current time; for the working list it also
    // syncs the Other text field.
    Export_data_separator();
}

void ExportWindow::Export_data_select_file() {
    const QString path = prompts_.saveFile(kSelectFile, file_->text());
    file_->setText(path);
    updateExport();
}

void ExportWindow::Export_data_save_macro() {
    // Only a working list with at least one column can be saved.
    if (session_.showsSaved() || session_.listed().empty()) return;
    // The room among saved lists is checked before the name dialog opens, so a full set is refused
    // at once.
    if (auto full = saveListRoomRefusal(session_.saved())) {
        prompts_.message(*full);
        return;
    }
    delete saveList_;
    saveList_ = new SaveListDialog(*this);
    saveList_->setAttribute(Qt::WA_DeleteOnClose);
    saveList_->open();
}

bool ExportWindow::saveWorkingList(const QString& name) {
    // The list is stored under the name with the current header and separator; on refusal the
    // message is shown and the dialog stays open.
    if (auto refusal =
            session_.saveList(toCp1252(name), toCp1252(header_->toPlainText()), separator())) {
        prompts_.message(*refusal);
        return false;
    }
    // After saving, saved().size() is the new list's 1-based number, matching the numbering of the
    // ring: the third saved list gets 3.
    const int entry = static_cast<int>(session_.saved().size());
    selectMacro_->addItem(name, entry);
    selectMacro_->setCurrentIndex(selectMacro_->count() - 1);
    // The list just built is shown as saved; the file chosen for it stays.
    const QString file = file_->text();
    Export_data_select_macro();
    // The earlier path returns unless isZViewHeader holds for the saved header; in that case the
    // file set from the saved list stays.
    if (!isZViewHeader(session_.saved().back().header)) file_->setText(file);
    return true;
}

void ExportWindow::Export_data_delete_macro() {
    const int entry = selectMacro_->currentData().toInt();
    // Entry 0, the working list, cannot be deleted.
    if (entry < 1) return;
    if (!prompts_.confirm(QStringLiteral("Warning!"),
                          QStringLiteral("Do you really want to delete this conversion?")))
        return;
    // deleteList returns the ring index to show after the deletion.
    const int next = session_.deleteList(entry);
    selectMacro_->removeItem(selectMacro_->currentIndex());
    // The entries after the deleted one move up by one.
    for (int i = 1; i < selectMacro_->count(); ++i) selectMacro_->setItemData(i, i);
    selectMacro_->setCurrentIndex(next);
    Export_data_select_macro();
}

void ExportWindow::Export_data_export() {
    if (file_->text().isEmpty() || session_.listed().empty()) return;
    ExportOutcome outcome;
    {
        // The wait cursor covers only the export; it is restored before the outcome message
        // appears.
        WaitCursor wait;
        // The export takes the header as currently edited, the separator and the chosen cycle,
        // where 0 stands for all cycles.
        outcome = session_.exportTo(toPath(file_->text()), toCp1252(header_->toPlainText()),
                                    separator(), selectCycle_->currentData().toInt());
    }
    prompts_.message(outcome.message);
}

void ExportWindow::Export_data_cancel() {
    // closing_ makes the teardown run once, even if reject arrives again while done() closes the
    // dialog.
    if (closing_) return;
    closing_ = true;
    timer_->stop();
    // An open name dialog is closed before the lists are stored.
    if (saveList_) saveList_->close();
    // The saved lists are stored on every way out of the dialog.
    session_.storeLists();
    QDialog::done(QDialog::Rejected);
}

// Escape and the window's close button reach reject, so they behave exactly like Cancel.
void ExportWindow::reject() { Export_data_cancel(); }

}  // namespace quellon::gui
