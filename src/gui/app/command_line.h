// The quellon command line: data files to open, of any family.
#pragma once

#include <QStringList>

class QCommandLineParser;

namespace quellon::gui {

// Declares the options and arguments: --help, --version and the files.
void describeCommandLine(QCommandLineParser& parser);

// The data files named on a parsed command line, as absolute paths (relative
// ones are taken from the current directory), in the order given.
QStringList dataFiles(const QCommandLineParser& parser);

}  // namespace quellon::gui
