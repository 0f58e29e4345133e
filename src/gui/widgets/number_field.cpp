/*
 * Shows one double as text and reads it back: setValue formats it with digits_ significant digits
 * and records that string in shown_, and value() parses the text. Finishing an edit reformats the
 * text and emits committed, unless the text still equals shown_.
 */
#include "gui/widgets/number_field.h"

#include <QDoubleValidator>
#include <cmath>

#include "core/common/number.h"

namespace quellon::gui {

NumberField::NumberField(const char* name, bool editable, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignRight);
    setMinimumWidth(110);
    setReadOnly(!editable);
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::ScientificNotation);
    setValidator(validator);
    setValue(0.0);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Enter on untouched text also finishes editing; comparing with shown_ keeps that from
        // emitting.
        if (text() == shown_) return;
        const double v = value();
        setValue(v);
        emit committed(v);
    });
}

double NumberField::value() const {
    const double v = parseDoublePrefix(text().toLatin1().toStdString());
    return std::isfinite(v) ? v : 0.0;
}

void NumberField::setValue(double v) {
    shown_ = QString::number(std::isfinite(v) ? v : 0.0, 'g', digits_);
    setText(shown_);
}

}  // namespace quellon::gui
