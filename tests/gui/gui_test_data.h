// Small data files and data sets for the window tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "core/data/data_set.h"

namespace quellon::test {

// A VantorCorr file with one data line per entry of `cycles` (the cycle
// number of that point); returns its full path.
inline QString writeVantorCorr(const QDir& dir, const QString& name,
                               const std::vector<int>& cycles) {
    QByteArray text =
        "Exported   VantorCorr05 ASCII\r\n"
        "Experiment notes\r\n"
        "  name                        sample\r\n"
        "  exposed area                1.000000\r\n"
        "index;time[s];I[A];Uwe[V];Uce[V];temp[*C];Uext1[V];Uext2[V];Freq[Hz];"
        "ReZx[Ohm*cm2];ImZx[Ohm*cm2];Cycle;\r\n";
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const double t = static_cast<double>(i);
        text +=
            QString::asprintf("%d;%e;%e;%e;%e;%e;%e;%e;%e;%e;%e;%d\r\n", int(i + 1), t, 1.0e-6 * t,
                              -0.5 + 0.001 * t, 0.0, 21.5, 0.0, 0.0, 0.0, 0.0, 0.0, cycles[i])
                .toLatin1();
    }
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
}

inline QString writeBytes(const QDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// A data set of a family built in code: `columns` integer columns "c1".."cN";
// every cell of the first half of the rows holds 1, of the second half 2, so
// the family's series column (if any) numbers two series.
inline std::unique_ptr<DataSet> makeDataSet(int family, const std::string& path, int columns = 25,
                                            int rows = 4) {
    auto data = std::make_unique<DataSet>();
    data->family = family;
    data->path = path;
    for (int c = 1; c <= columns; ++c)
        data->table.addColumn("c" + std::to_string(c), CellType::Integer);
    data->table.appendRows(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) data->table.setInt(r, c, r <= rows / 2 ? 1 : 2);
    return data;
}

}  // namespace quellon::test
