/*
 * Declares the options of a QCommandLineParser and, once it is parsed, turns its positional
 * arguments into absolute paths. describeCommandLine must run before parsing and dataFiles after
 * it.
 */
#include "gui/app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quellon::gui {

void describeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows and evaluates corrosion and electrochemistry data files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Data files to open; the family of each is recognised from its content."),
        QStringLiteral("[files...]"));
}

QStringList dataFiles(const QCommandLineParser& parser) {
    QStringList out;
    // QFileInfo resolves a relative name against the current directory. Names are not checked for
    // existence here.
    for (const QString& name : parser.positionalArguments())
        out << QFileInfo(name).absoluteFilePath();
    return out;
}

}  // namespace quellon::gui
