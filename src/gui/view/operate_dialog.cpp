/*
 * Builds a modal dialog with two validated number fields, a multiplier starting at 1 and an offset
 * starting at 0, and maps OK and Cancel to accept and reject. The values are parsed from the
 * fields' text only when multiplier() or offset() is called, so a caller reads them after the
 * dialog returns. The dialog applies nothing itself.
 */
#include "gui/view/operate_dialog.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/number.h"

namespace quellon::gui {

namespace {
// The field's text goes to Latin-1 bytes and is read by parseDoublePrefix.
double parse(const QLineEdit* field) {
    return parseDoublePrefix(field->text().toLatin1().toStdString());
}
}  // namespace

OperateDialog::OperateDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OPERATE"));
    setWindowTitle(title);
    setModal(true);

    // One validator serves both fields and is parented to the dialog, which owns it; the C locale
    // makes the decimal separator a point whatever the system locale is.
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    // The starting values 1 and 0 leave each value unchanged if OK is pressed at once.
    multiplier_ = new QLineEdit(QStringLiteral("1"));
    multiplier_->setObjectName(QStringLiteral("MULTIPLIER"));
    offset_ = new QLineEdit(QStringLiteral("0"));
    offset_->setObjectName(QStringLiteral("OFFSET"));
    for (QLineEdit* f : {multiplier_, offset_}) f->setValidator(validator);

    auto* heading = new QLabel(
        QStringLiteral("Operate on the column:  new value = value \u00d7 multiplier + offset"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Multiplier"), multiplier_);
    form->addRow(QStringLiteral("Offset"), offset_);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CANCEL"));
    connect(ok, &QPushButton::clicked, this, &OperateDialog::Display_modify_points_ok);
    connect(cancel, &QPushButton::clicked, this, &OperateDialog::Display_modify_points_cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

double OperateDialog::multiplier() const { return parse(multiplier_); }
double OperateDialog::offset() const { return parse(offset_); }

void OperateDialog::Display_modify_points_ok() { accept(); }
void OperateDialog::Display_modify_points_cancel() { reject(); }

}  // namespace quellon::gui
