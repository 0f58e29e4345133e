// The subcommands of quellon-cli, grouped by subject. Each group adds its
// subcommands to the app; a subcommand's callback sets the exit code:
// 0 done, 1 refused (the program's message on stderr), 2 usage.
#pragma once

#include <map>
#include <string>

#include "core/common/status.h"

namespace CLI {
class App;
}

namespace quellon::cli {

// Prints "title: text" (UTF-8) on stderr and gives exit code 1.
int refuse(const Message& m);
// A path as JSON text: the file system's bytes when they are UTF-8, else
// read as Windows-1252.
std::string pathText(const std::string& path);
// An output that would overwrite the input file.
inline const Message kOutputIsInput{"Error!", "The output file is the input file; choose another name."};
// Family names of the command line ("vantorcorr", ...) to family codes.
std::map<std::string, int> familyMap();

void addFileCommands(CLI::App& app, int& exitCode);
void addFitCommands(CLI::App& app, int& exitCode);
void addAnalysisCommands(CLI::App& app, int& exitCode);
void addCorrosionRateCommands(CLI::App& app, int& exitCode);
void addViewCommands(CLI::App& app, int& exitCode);
void addBatteryCommands(CLI::App& app, int& exitCode);
void addExportCommands(CLI::App& app, int& exitCode);
void addStatsCommands(CLI::App& app, int& exitCode);

}  // namespace quellon::cli
