// Data sets with the column layouts of their families, for the graph and
// point-editing tests.
#pragma once

#include <QComboBox>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_set.h"
#include "core/data/family.h"

namespace quellon::test {

// VantorCorr: row r (from 1) has index r, time 10*(r-1) s, current r uA,
// potential -0.5 + 0.01*r V and the cycle number cycles[r-1].
inline std::unique_ptr<DataSet> vantorCorrSet(const std::string& path,
                                              const std::vector<int>& cycles) {
    auto d = std::make_unique<DataSet>();
    d->family = FILE_VANTORCORR;
    d->path = path;
    const char* labels[] = {"index",    "time[s]",       "I[A]",          "Uwe[V]",
                            "Uce[V]",   "temp[*C]",      "Uext1[V]",      "Uext2[V]",
                            "Freq[Hz]", "ReZx[Ohm*cm2]", "ImZx[Ohm*cm2]", "Cycle"};
    for (int c = 1; c <= 12; ++c)
        d->table.addColumn(labels[c - 1], c == 1 || c == 12 ? CellType::Integer : CellType::Value);
    d->table.appendRows(static_cast<int>(cycles.size()));
    for (int r = 1; r <= d->table.rowCount(); ++r) {
        d->table.setInt(r, 1, r);
        d->table.setValue(r, 2, 10.0f * static_cast<float>(r - 1));
        d->table.setValue(r, 3, 1e-6f * static_cast<float>(r));
        d->table.setValue(r, 4, -0.5f + 0.01f * static_cast<float>(r));
        d->table.setInt(r, 12, cycles[static_cast<std::size_t>(r - 1)]);
    }
    return d;
}

// An empty Vantor99 POL data set with the reader's five columns.
inline std::unique_ptr<DataSet> emptyPolSet(const std::string& path) {
    auto d = std::make_unique<DataSet>();
    d->family = FILE_POL99;
    d->path = path;
    d->table.addColumn("Index", CellType::Integer);
    d->table.addColumn("Date and time", CellType::Text);
    d->table.addColumn("j [A/cm2]", CellType::Value);
    d->table.addColumn("E [V]", CellType::Value);
    d->table.addColumn("Bypass", CellType::Integer);
    return d;
}

// Vantor99 POL: one point a minute from 12 May 2003 10:00:00.
inline std::unique_ptr<DataSet> polSet(const std::string& path, int rows) {
    auto d = emptyPolSet(path);
    d->table.appendRows(rows);
    for (int r = 1; r <= rows; ++r) {
        d->table.setInt(r, 1, r);
        d->table.setText(r, 2, "12 5 2003 10 " + std::to_string(r - 1) + " 0");
        d->table.setValue(r, 3, 1e-5f * static_cast<float>(r));
        d->table.setValue(r, 4, -0.2f * static_cast<float>(r));
        d->table.setInt(r, 5, 1);
    }
    return d;
}

// KELMOD: two points of an impedance spectrum.
inline std::unique_ptr<DataSet> kelmodSet(const std::string& path) {
    auto d = std::make_unique<DataSet>();
    d->family = FILE_KELMOD;
    d->path = path;
    d->table.addColumn("No", CellType::Integer);
    d->table.addColumn("Time", CellType::Text);
    for (const char* label :
         {"Frequency[Hz]", "ReZ[Ohm]", "ImZ[Ohm]", "ReZ[Ohm*cm2]", "ImZ[Ohm*cm2]"})
        d->table.addColumn(label, CellType::Value);
    d->table.addColumn("STATUS", CellType::Integer);
    d->table.appendRows(2);
    for (int r = 1; r <= 2; ++r) {
        d->table.setInt(r, 1, r);
        d->table.setText(r, 2, "01/02/2020 10:00:0" + std::to_string(r));
        d->table.setValue(r, 3, 1000.0f / static_cast<float>(r));
        d->table.setValue(r, 6, 10.0f * static_cast<float>(r));
        d->table.setValue(r, 7, -5.0f);
        d->table.setInt(r, 8, 1);
    }
    return d;
}

// Selects the entry of a selector whose item data is `code` (or whose text is `label`).
inline bool selectCode(QComboBox* box, int code) {
    const int at = box->findData(code);
    if (at >= 0) box->setCurrentIndex(at);
    return at >= 0;
}
inline bool selectLabel(QComboBox* box, const QString& label) {
    const int at = box->findText(label);
    if (at >= 0) box->setCurrentIndex(at);
    return at >= 0;
}

}  // namespace quellon::test
