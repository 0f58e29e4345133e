/*
 * Builds a modal dialog with one editor per entry of the point, chosen by the entry's cell type,
 * in column order, each labelled with the table's column label. The editors are kept in fields_ at
 * the same index as their entry in point_. values() copies point_ and overwrites each entry from
 * the widget at that index, which relies on both staying parallel. OK and Cancel only accept or
 * reject; applying the values is left to the caller.
 */
#include "gui/view/point_dialog.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "core/common/number.h"
#include "gui/services/text_convert.h"

namespace quellon::gui {

PointDialog::PointDialog(const DataTable& table, const PointValues& point, const QString& title,
                         QWidget* parent)
    : QDialog(parent), point_(point) {
    setObjectName(QStringLiteral("POINT"));
    setWindowTitle(title);
    setModal(true);

    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    auto* form = new QFormLayout;
    // Entry i is column i + 1, so the widgets are named FIELD_1, FIELD_2 and so on.
    for (std::size_t i = 0; i < point_.size(); ++i) {
        const PointField& f = point_[i];
        const int column = static_cast<int>(i) + 1;
        QWidget* w = nullptr;
        switch (f.type) {
            case CellType::Integer: {
                auto* spin = new QSpinBox;
                // The full int range, so a stored integer is shown as it is rather than clamped by
                // the spin box's default range.
                spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                spin->setValue(f.integer);
                w = spin;
                break;
            }
            case CellType::Value: {
                // A stored float is shown by its shortest text.
                auto* edit =
                    new QLineEdit(QString::number(shortestDouble(static_cast<float>(f.value)), 'g',
                                                  QLocale::FloatingPointShortest));
                // The shared validator uses the C locale, so the decimal separator is a point, as
                // the parsing in values() expects.
                edit->setValidator(validator);
                w = edit;
                break;
            }
            case CellType::Text: {
                auto* edit = new QLineEdit(fromCp1252(f.text));
                // Typed text is capped at kTextCellMax characters, counted in the QString.
                edit->setMaxLength(static_cast<int>(kTextCellMax));
                w = edit;
                break;
            }
        }
        w->setObjectName(QStringLiteral("FIELD_%1").arg(column));
        w->setMinimumWidth(180);
        // The point may have more entries than the table has columns; those rows get an empty
        // label.
        const QString label =
            column <= table.columnCount() ? fromCp1252(table.label(column)) : QString();
        form->addRow(label, w);
        fields_.push_back(w);
    }

    // Many columns scroll; a few are shown whole.
    auto* inner = new QWidget;
    inner->setLayout(form);
    auto* scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content's height plus 4, capped at 520: content 300 high gives 304 and shows whole,
    // content 900 high gives 520 and scrolls.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height() + 4, 520));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CANCEL"));
    connect(ok, &QPushButton::clicked, this, &PointDialog::Display_table_point_ok);
    connect(cancel, &QPushButton::clicked, this, &PointDialog::Display_table_point_cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // At least 380 wide, at the height the layout asks for.
    resize(std::max(sizeHint().width(), 380), sizeHint().height());
}

PointValues PointDialog::values() const {
    // Starting from a copy keeps each entry's type and any part of it that no field edits.
    PointValues out = point_;
    for (std::size_t i = 0; i < out.size(); ++i) {
        PointField& f = out[i];
        switch (f.type) {
            case CellType::Integer:
                // The cast relies on the widget built for this index in the constructor, which
                // matches the entry's type because point_ is not changed afterwards.
                f.integer = static_cast<QSpinBox*>(fields_[i])->value();
                break;
            case CellType::Value:
                f.value = parseDoublePrefix(
                    static_cast<QLineEdit*>(fields_[i])->text().toLatin1().toStdString());
                break;
            case CellType::Text:
                // The text goes back to CP1252, the encoding it was read from.
                f.text = toCp1252(static_cast<QLineEdit*>(fields_[i])->text());
                break;
        }
    }
    return out;
}

void PointDialog::Display_table_point_ok() { accept(); }
void PointDialog::Display_table_point_cancel() { reject(); }

}  // namespace quellon::gui
