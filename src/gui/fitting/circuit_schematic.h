// A drawing of the circuit of a model formula: elements in series side by
// side, parallel branches stacked between two bus bars, R, C, L and W by
// their usual symbols and the two-parameter elements (P E I T H) as boxes
// carrying their letter. Every element is labelled with its name.
#pragma once

#include <QImage>
#include <QString>
#include <string_view>

namespace quellon::gui {

// The schematic on a white background; a null image when the formula cannot
// be read (unbalanced brackets, unknown letters, nothing to draw).
QImage drawCircuit(std::string_view formula);

// Draws the schematic and writes it as a JPEG file; false when the formula
// cannot be drawn or the file cannot be written.
bool saveCircuitPicture(std::string_view formula, const QString& path);

}  // namespace quellon::gui
