// The 30 parameter rows of the fitting windows: NAME_k label, PARAM_k field
// and UNIT_k text in a scrolling grid.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <array>

#include "core/fitting/circuit.h"

namespace quellon::gui {

using ParameterLabels = std::array<QLabel*, kMaxParameters>;
using ParameterFields = std::array<QLineEdit*, kMaxParameters>;
using ParameterChecks = std::array<QCheckBox*, kMaxParameters>;

// Creates the rows into the arrays and returns the scroll area that holds them.
QScrollArea* buildParameterRows(QWidget* parent, ParameterLabels& names, ParameterFields& params,
                                ParameterLabels& units, int fieldWidth, int minimumWidth);

// Adds to rows made by buildParameterRows a FIXED_k check box and LOWER_k,
// UPPER_k bound fields (empty: no bound) after each row.
void addLimitColumns(QScrollArea* rows, ParameterChecks& fixed, ParameterFields& lower,
                     ParameterFields& upper);

}  // namespace quellon::gui
