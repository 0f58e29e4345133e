#include "gui/services/prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {

QString toQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString fileDialog(QWidget* parent, const FileDialogText& text, QFileDialog::AcceptMode mode,
                   const QString& start = {}) {
    QFileDialog dialog(parent, toQ(text.title), QDir::currentPath());
    if (!start.isEmpty()) dialog.selectFile(start);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Choosing an existing file to write asks before it is replaced (the
    // dialog's own question).
    dialog.setNameFilters({nameFilter(text), QStringLiteral("All files (*)")});
    const QString pattern = toQ(text.pattern);
    if (mode == QFileDialog::AcceptSave && pattern.startsWith(QLatin1String("*.")))
        dialog.setDefaultSuffix(pattern.mid(2));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

void Prompts::message(const Message& m) { message(fromCp1252(m.title), fromCp1252(m.text)); }

QString nameFilter(const FileDialogText& dialog) {
    const QString pattern = toQ(dialog.pattern);
    return QStringLiteral("%1 (%2)").arg(toQ(dialog.filter), pattern.isEmpty() ? "*" : pattern);
}

void QtPrompts::message(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompts::confirm(const QString& title, const QString& text) {
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::prompt(const QString& title, const QString& text) {
    bool ok = false;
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
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtPrompts::openFile(const FileDialogText& dialog) {
    return fileDialog(parent_, dialog, QFileDialog::AcceptOpen);
}

QString QtPrompts::saveFile(const FileDialogText& dialog, const QString& start) {
    return fileDialog(parent_, dialog, QFileDialog::AcceptSave, start);
}

void QtPrompts::print(QWidget& widget, bool fullPanel) {
    // Screen resolution keeps fonts and lines the size they have on screen;
    // the picture is then scaled to the page.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent_);
    if (dialog.exec() != QDialog::Accepted) return;
    const QPixmap picture = fullPanel ? widget.grab(QRect(QPoint(0, 0), widget.sizeHint().expandedTo(widget.size())))
                                      : widget.grab();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(picture.rect());
    painter.drawPixmap(0, 0, picture);
}

}  // namespace quellon::gui
