// The 30 parameter rows of the fitting windows: NAME_k label, PARAM_k field
// and UNIT_k text in a scrolling grid.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <array>

#include "core/fitting/circuit.h"

namespace quellon::gui {

using ParameterLabels = std::array<QLabel*, kMaxParameters>;
using ParameterFields = std::array<QLineEdit*, kMaxParameters>;

// Creates the rows into the arrays and returns the scroll area that holds them.
QScrollArea* buildParameterRows(QWidget* parent, ParameterLabels& names, ParameterFields& params,
                                ParameterLabels& units, int fieldWidth, int minimumWidth);

}  // namespace quellon::gui
