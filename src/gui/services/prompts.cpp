/*
 * Implements the Prompts interface with Qt's modal dialogs, each parented to parent_, which may be
 * null. Every file question goes through fileDialog. It builds one QFileDialog from a
 * FileDialogText: the title, the name filter from nameFilter, and a default suffix taken from a
 * "*.ext" pattern. For picture saves it adds a PDF filter, and choosing a filter rewrites the
 * suffix of the typed name. print runs the print dialog first and then hands the widget to
 * printWidget.
 */
#include "gui/services/prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "gui/services/panel_picture.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

QString toQ(std::string_view s) {
    // The size is passed explicitly, so the text need not end with a zero byte.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString fileDialog(QWidget* parent, const FileDialogText& text, QFileDialog::AcceptMode mode,
                   const QString& start = {}, bool picture = false) {
    // Starts in the process's current directory; a start name, when given, is preselected next.
    QFileDialog dialog(parent, toQ(text.title), QDir::currentPath());
    if (!start.isEmpty()) dialog.selectFile(start);
    dialog.setAcceptMode(mode);
    // ExistingFile makes an open dialog return only files that exist; a save dialog accepts new
    // names.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Choosing an existing file to write asks before it is replaced (the
    // dialog's own question).
    QStringList filters{nameFilter(text)};
    // The order sets what is offered: the dialog's own filter first, then PDF for pictures, then
    // all files.
    if (picture) filters.append(QString::fromLatin1(kPdfNameFilter));
    filters.append(QStringLiteral("All files (*)"));
    dialog.setNameFilters(filters);
    const QString pattern = toQ(text.pattern);
    // A pattern such as "*.jpg" gives the default suffix "jpg", which is appended to a saved name
    // typed without one; other patterns set no suffix.
    if (mode == QFileDialog::AcceptSave && pattern.startsWith(QLatin1String("*.")))
        dialog.setDefaultSuffix(pattern.mid(2));
    if (picture) {
        // Choosing a filter gives the proposed name that filter's suffix, and
        // a name typed without a suffix takes it too.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, pattern](const QString& f) {
                const bool pdf = f == QLatin1String(kPdfNameFilter);
                const QString suffix = pdf ? QStringLiteral("pdf")
                                       : pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2)
                                                                                 : QString();
                if (suffix.isEmpty()) return;
                dialog.setDefaultSuffix(suffix);
                // When no such line edit is found, only the default suffix changes.
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) return;
                const QString typed = name->text();
                const qsizetype dot = typed.lastIndexOf(QLatin1Char('.'));
                // Example: with PDF chosen, "report.JPG" becomes "report.pdf", while "report.txt"
                // or "report" stays as typed.
                const QString old = dot < 0 ? QString() : typed.mid(dot + 1).toLower();
                if (old == QLatin1String("pdf") || old == QLatin1String("jpg"))
                    name->setText(typed.left(dot + 1) + suffix);
            });
        // A start path ending in ".pdf" opens the dialog with the PDF filter selected.
        if (isPdfPath(start)) dialog.selectNameFilter(QString::fromLatin1(kPdfNameFilter));
    }
    // Cancelled, or accepted with no file, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

void Prompts::message(const Message& m) { message(fromCp1252(m.title), fromCp1252(m.text)); }

QString nameFilter(const FileDialogText& dialog) {
    const QString pattern = toQ(dialog.pattern);
    // An empty pattern becomes "*": the filter "Text" with no pattern gives "Text (*)".
    return QStringLiteral("%1 (%2)").arg(toQ(dialog.filter), pattern.isEmpty() ? "*" : pattern);
}

void QtPrompts::message(const QString& title, const QString& text) {
    // Only an Ok button; exec blocks until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompts::confirm(const QString& title, const QString& text) {
    // No is the default button, so pressing Enter does not confirm.
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::prompt(const QString& title, const QString& text) {
    bool ok = false;
    // Only a cancelled dialog gives nothing; an accepted empty line is still an answer, an empty
    // string.
    QString answer = QInputDialog::getText(parent_, title, text, QLineEdit::Normal, {}, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

int QtPrompts::choose(const QString& title, const QString& text, const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent_);
    QList<QAbstractButton*> added;
    for (const QString& label : buttons)
        added.append(box.addButton(label, QMessageBox::AcceptRole));
    box.exec();
    // indexOf returns -1 when the clicked button is not one of those added.
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtPrompts::openFile(const FileDialogText& dialog) {
    return fileDialog(parent_, dialog, QFileDialog::AcceptOpen);
}

QString QtPrompts::saveFile(const FileDialogText& dialog, const QString& start) {
    return fileDialog(parent_, dialog, QFileDialog::AcceptSave, start);
}

QString QtPrompts::savePictureFile(const FileDialogText& dialog, const QString& start) {
    return fileDialog(parent_, dialog, QFileDialog::AcceptSave, start, true);
}

void QtPrompts::print(QWidget& widget, bool fullPanel) {
    // Screen resolution keeps fonts and lines the size they have on screen;
    // the drawing is then scaled to the page. The dialog offers a PDF file
    // as a printer, which gets vectors, not a bitmap.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent_);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    printWidget(printer, widget, fullPanel);
}

}  // namespace quellon::gui
