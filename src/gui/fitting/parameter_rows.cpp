/*
 * Builds the per-parameter row grid used by the fitting windows. buildParameterRows creates a
 * widget whose QGridLayout holds, for each of kMaxParameters rows, a name label, a value field and
 * a unit label in columns 0 to 2. It stores those widgets in the caller's arrays and wraps the
 * grid in a resizable scroll area. addLimitColumns must run afterwards on that same scroll area,
 * because it reaches the grid through the scroll area's widget and appends a check box and two
 * bound fields in columns 3 to 5 of the same rows.
 */
#include "gui/fitting/parameter_rows.h"

#include <QGridLayout>

namespace quellon::gui {

QScrollArea* buildParameterRows(QWidget* parent, ParameterLabels& names, ParameterFields& params,
                                ParameterLabels& units, int fieldWidth, int minimumWidth) {
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(2);
    for (int k = 0; k < kMaxParameters; ++k) {
        // Object names count from 1, so row k = 0 gets NAME_1, PARAM_1 and UNIT_1, and so on.
        const QString n = QString::number(k + 1);
        names[k] = new QLabel(rows);
        names[k]->setObjectName(QStringLiteral("NAME_") + n);
        params[k] = new QLineEdit(rows);
        params[k]->setObjectName(QStringLiteral("PARAM_") + n);
        params[k]->setFixedWidth(fieldWidth);
        units[k] = new QLabel(rows);
        units[k]->setObjectName(QStringLiteral("UNIT_") + n);
        grid->addWidget(names[k], k, 0);
        grid->addWidget(params[k], k, 1);
        grid->addWidget(units[k], k, 2);
    }
    // The empty row after the last parameter takes all spare height, so the rows stay packed at
    // the top when the scroll area is taller than the grid.
    grid->setRowStretch(kMaxParameters, 1);
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(minimumWidth);
    return scroll;
}

void addLimitColumns(QScrollArea* rows, ParameterChecks& fixed, ParameterFields& lower,
                     ParameterFields& upper) {
    QWidget* inner = rows->widget();
    // This needs a scroll area made by buildParameterRows, whose inner widget carries the
    // QGridLayout that the new columns go into.
    auto* grid = static_cast<QGridLayout*>(inner->layout());
    for (int k = 0; k < kMaxParameters; ++k) {
        const QString n = QString::number(k + 1);
        fixed[k] = new QCheckBox(QStringLiteral("Fixed"), inner);
        fixed[k]->setObjectName(QStringLiteral("FIXED_") + n);
        lower[k] = new QLineEdit(inner);
        lower[k]->setObjectName(QStringLiteral("LOWER_") + n);
        lower[k]->setPlaceholderText(QStringLiteral("min"));
        upper[k] = new QLineEdit(inner);
        upper[k]->setObjectName(QStringLiteral("UPPER_") + n);
        upper[k]->setPlaceholderText(QStringLiteral("max"));
        for (QLineEdit* e : {lower[k], upper[k]}) e->setFixedWidth(60);
        grid->addWidget(fixed[k], k, 3);
        grid->addWidget(lower[k], k, 4);
        grid->addWidget(upper[k], k, 5);
    }
}

}  // namespace quellon::gui
