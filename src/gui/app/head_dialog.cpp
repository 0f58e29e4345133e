/*
 * Shows a file's head data read-only. Each text field is converted from CP1252 bytes, and each
 * stored float is shown by its shortest round-tripping text. All of them sit in a form above a
 * Close button. The HeadData is taken by const reference and every field is read-only, so nothing
 * here changes it.
 */
#include "gui/app/head_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/number.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {
QLineEdit* field(const char* name, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // setText leaves the cursor at the end of the text. Moving it to 0 makes a long value show
    // from its start rather than scrolled to its end.
    edit->setCursorPosition(0);
    return edit;
}

// Stored numbers are floats; shown by the shortest text that reads back the same.
QString number(float v) { return QString::fromStdString(shortestText(v)); }
}  // namespace

HeadDialog::HeadDialog(const HeadData& head, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HEAD"));
    setWindowTitle(QStringLiteral("Head data"));
    setModal(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), field("NAME", fromCp1252(head.name)));
    form->addRow(QStringLiteral("Date and time"), field("TIME", fromCp1252(head.dateTime)));
    form->addRow(QStringLiteral("Sample"), field("SAMPLE", fromCp1252(head.material)));
    form->addRow(QStringLiteral("Environment"), field("ENVIRONMENT", fromCp1252(head.environment)));
    form->addRow(QStringLiteral("ID sign"), field("ID", fromCp1252(head.idSign)));
    form->addRow(QStringLiteral("Reference electrode"),
                 field("ELECTRODE", fromCp1252(head.referenceElectrode)));
    form->addRow(QStringLiteral("Exposed area [cm2]"), field("EXPOSED", number(head.exposedArea)));
    form->addRow(QStringLiteral("pH"), field("PH", number(head.pH)));
    form->addRow(QStringLiteral("Temperature"), field("TEMP", number(head.temperature)));
    // Notes can run over several lines, so they get a read-only QPlainTextEdit with a fixed height
    // of 70 pixels instead of a one-line field.
    auto* notes = new QPlainTextEdit(fromCp1252(head.notes));
    notes->setObjectName(QStringLiteral("NOTES"));
    notes->setReadOnly(true);
    notes->setFixedHeight(70);
    form->addRow(QStringLiteral("Notes"), notes);

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("CLOSE"));
    // As the default button, Close is pressed by Enter anywhere in the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &HeadDialog::HeadDataClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The width is set to 480 pixels and the height is taken from the layout's size hint, so every
    // row fits without extra vertical space.
    resize(480, sizeHint().height());
}

// close() hides the dialog. When the caller has set WA_DeleteOnClose, as
// MainWindow::ViewHeadOfFile does, it is also deleted.
void HeadDialog::HeadDataClose() { close(); }

}  // namespace quellon::gui
