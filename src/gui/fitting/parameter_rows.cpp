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
    grid->setRowStretch(kMaxParameters, 1);
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(minimumWidth);
    return scroll;
}

}  // namespace quellon::gui
