// The circuit models of config.ini: reading the "Fitting models" section,
// appending a model and deleting one.
//
// A model block: " Model:<name>", "  <formula>", "  <picture path>" (relative
// to the program directory, "Models\...jpg"), one element line per element
// ("  R:Rs;1.000000e+02;Ohm*cm2" or "  P:Y1;1.000000e-06;S/cm2;N1;1.000000e+00; "),
// " End model".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"
#include "core/fitting/circuit.h"

namespace quellon {

constexpr int kMaxModels = 30;

struct FitModel {
    std::string name;
    std::string formula;
    std::string picture;  // absolute path inside Models; empty when the stored one was refused
    std::string storedPicture;  // the path as config.ini holds it
    std::vector<CircuitElement> elements;
    int elementCount() const { return static_cast<int>(elements.size()); }
    int parameterCount() const;
};

struct ModelList {
    std::vector<FitModel> models;   // at most kMaxModels, in file order
    std::vector<Message> warnings;  // picture paths that lead outside Models
};

// The models section of config.ini bytes (case-sensitive matching; a block
// with an element line of an unknown type is skipped; models past the 30th
// are not read).
ModelList parseModels(std::string_view configBytes, const std::string& programDir);
ModelList readModels(const std::string& programDir);

// The lines of a model block, with `storedPicture` as its picture line.
std::vector<std::string> modelBlockLines(const FitModel& model, std::string_view storedPicture);

struct ConfigEdit {
    bool done = false;
    std::optional<Message> message;  // a warning for the user, also when done
};

// Writes the model's block just before the "End fitting models" line. The
// picture must lie inside Models; the formula must pass its check.
ConfigEdit appendModel(const std::string& programDir, const FitModel& model);

// Removes the block of the model at `index` of the list (the block whose
// "Model:" line ends with its name) and then its picture file, which is only
// deleted when it lies inside Models.
ConfigEdit deleteModel(const std::string& programDir, int index);

}  // namespace quellon
