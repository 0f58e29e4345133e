// File text is Windows-1252 bytes; Qt strings are Unicode. Convert only here.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "core/common/text.h"

namespace quellon::gui {

inline QString fromCp1252(std::string_view bytes) { return QString::fromUtf8(cp1252ToUtf8(bytes)); }

inline std::string toCp1252(const QString& text) {
    return utf8ToCp1252(text.toUtf8().toStdString());
}

// Paths are handed to the core in the file system's own encoding, so that any
// name the dialog returns can be opened again.
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString fromPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace quellon::gui
