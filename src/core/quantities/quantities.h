// The quantity catalogue: one integer code names every quantity that can be
// shown, plotted, evaluated or exported. 1-25 are raw table columns, 101-217
// the per-family catalogue, 218-233 the family-independent impedance
// quantities of the column export.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/data/data_set.h"

namespace quellon {

struct QuantityItem {
    int code = 0;
    std::string name;  // with its unit, Windows-1252 (the degree sign is 0xB0)
    bool operator==(const QuantityItem&) const = default;
};

// Code of table column `column` of a family; unmapped columns keep their number.
int Get_column_code(int family, int column);
// Column of a catalogue code; unknown codes are their own column.
int Get_code_column(int code);

// The quantity for every row of the data set (one value per row).
std::vector<float> Get_quantity_values(const DataSet& data, int code);

// One impedance quantity from the real part R, the stored imaginary column X
// and the frequency f. False when the code is not an impedance code.
bool Impedance_quantity(int code, float R, float X, float f, float& out);

// Name of an impedance quantity of the column export (218 "ImZx [Ohm*cm2]"
// to 233 "Q [ ]"); empty for any other code.
std::string Export_quantity_name(int code);

// Plain and minus names of an imaginary column's label.
std::pair<std::string, std::string> Split_minus_label(const std::string& label);

// The quantities a family offers for the X axis and for a Y axis, in order.
std::vector<QuantityItem> Fill_X_list(const DataSet& data);
std::vector<QuantityItem> Fill_Y_list(const DataSet& data);

// Carrying the X quantity of a graph over to another family.
bool Is_code_valid_for_family(int family, int code);
int Translate_code(int code, int family);

// Codes whose quantity is a time (a single series is drawn from time 0).
bool isTimeCode(int code);

}  // namespace quellon
