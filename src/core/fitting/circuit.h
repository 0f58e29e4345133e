// Equivalent-circuit models: the formula language, its check, the element
// table, element and circuit impedances and their analytic derivatives.
//
// A formula such as "Rs(P1,R1(P2,R2))" is a string of element letters
// (R C L W: one parameter; P E I T H: two), each optionally followed by a
// suffix of lowercase letters and digits that names it; elements written one
// after another are in series, comma-separated branches inside a group (or at
// the top level) are in parallel, and brackets group. Parameters are numbered
// in formula order; a two-parameter element contributes value1 then value2.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/fitting/complex.h"

namespace quellon {

constexpr int kMaxElements = 20;
constexpr int kMaxParameters = 30;
// Capacities of the formula text and of an element's name.
constexpr std::size_t kMaxFormulaLength = 199;
constexpr std::size_t kMaxElementName = 19;

constexpr std::string_view kFormulaLetters = "RCWELIPTH";

struct CircuitElement {
    char type = 0;  // element letter
    double value1 = 0.0;
    std::string name1;
    std::string unit1;
    double value2 = 0.0;  // two-parameter kinds only
    std::string name2;
    std::string unit2;
    bool operator==(const CircuitElement&) const = default;
};

// 2 for E, H, I, P, T; 1 for R, C, L, W; 0 for anything else.
int elementParameterCount(char type);

struct FormulaCheck {
    std::optional<Message> message;        // one of the four warnings when refused
    std::vector<CircuitElement> elements;  // the fresh element table (values 0) when accepted
    int parameterCount = 0;
    bool ok() const { return !message.has_value(); }
};

// The check of a formula (stops at the first warning) and, when it passes,
// the element table with its parameter names and units.
FormulaCheck checkFormula(std::string_view formula);

struct ModelParameter {
    std::string name;
    std::string unit;
    double value = 0.0;
};

// The current model of a fitting session: formula, element table and the
// valid flag. While the model is not valid its impedance is 0 everywhere.
class CircuitModel {
  public:
    // Checks the formula; on success the model takes the fresh element table
    // (all values 0) and becomes valid. On refusal it becomes invalid and
    // keeps its previous formula and element table.
    std::optional<Message> setFormula(std::string_view formula);
    // A stored model: its formula is checked and its element table, which
    // must match the formula element by element, is taken with its values.
    std::optional<Message> load(std::string_view formula,
                                const std::vector<CircuitElement>& elements);

    bool valid() const { return valid_; }
    const std::string& formula() const { return formula_; }
    const std::vector<CircuitElement>& elements() const { return elements_; }
    int elementCount() const { return static_cast<int>(elements_.size()); }
    int parameterCount() const { return parameterCount_; }
    // Number of the element's first parameter.
    int firstParameter(int element) const { return first_[static_cast<std::size_t>(element)]; }

    // Name, unit and value of every parameter, in parameter order.
    std::vector<ModelParameter> parameters() const;
    std::vector<double> parameterValues() const;
    // Sets the element parameters from values in parameter order; takes at
    // most parameterCount() of them.
    void setParameters(std::span<const double> values);

    Cplx elementImpedance(int element, double frequency) const;
    // dZ_element/dp for parameter number `parameter`; 0 when it belongs to another element.
    Cplx elementDerivative(int element, double frequency, int parameter) const;
    Cplx impedance(double frequency) const;
    // The impedance and, for every parameter k < parameterCount(), dZ/dp_k in
    // dz[k], from one pass over the formula. dz holds kMaxParameters entries.
    Cplx impedance(double frequency, Cplx* dz) const;

  private:
    void adopt(std::string_view formula, std::vector<CircuitElement> elements);
    template <bool kDerivatives>
    Cplx level(std::size_t& pos, int& element, double omega, Cplx* dz) const;

    std::string formula_;
    std::vector<CircuitElement> elements_;
    std::string structure_;  // the formula without suffixes: 'E' per element, '(', ')', ','
    std::vector<int> first_;
    int parameterCount_ = 0;
    bool valid_ = false;
};

}  // namespace quellon
