// The subcommands of quellon-cli, grouped by subject. Each group adds its
// subcommands to the app; a subcommand's callback sets the exit code:
// 0 done, 1 refused (the program's message on stderr), 2 usage.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/data/data_set.h"
#include "core/fitting/fit_spectrum.h"

namespace CLI {
class App;
}
namespace quellon {
struct DataSet;
}

namespace quellon::cli {

// Prints "title: text" (UTF-8) on stderr and gives exit code 1.
int refuse(const Message& m);
// A path as JSON text: the file system's bytes when they are UTF-8, else
// read as Windows-1252.
std::string pathText(const std::string& path);
// An output that would overwrite the input file.
inline const Message kOutputIsInput{"Error!",
                                    "The output file is the input file; choose another name."};
// The folder of config.ini, found as the program finds it: QUELLON_HOME,
// else the executable's directory when writable, else the per-user folder.
// config.ini is written there when missing; a foreign one is kept aside (said on stderr).
std::string programDir();
// One series of a data file's impedance spectrum, read as the fitting window
// reads it: the file, its spectrum series, and the chosen one (the first when
// none is given). Refused: `data` null and the exit code in `code`.
struct SpectrumInput {
    std::unique_ptr<DataSet> data;
    int cycle = 0;
    Spectrum spectrum;
    int code = 0;
};
SpectrumInput readSpectrum(int family, const std::string& file, std::optional<int> cycle);
// The refusal of a file without spectrum points.
inline const Message kNoSpectrum{"Warning", "This file doasn't have valid spectrum."};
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
void addImportCommands(CLI::App& app, int& exitCode);

// Another maker's file as a data set (`from` a format key or "auto", `map`
// the delimited-text mapping, `family` 0 for the one that fits, `area` 0 for
// the file's); null with `status` set (1 refused, 2 usage) when it is not.
std::unique_ptr<DataSet> importedDataSet(const std::string& from, const std::string& file,
                                         const std::string& map, int family, double area,
                                         int& status);
// The --from values: "gamry", "biologic", ... "csv", "auto".
std::vector<std::string> importFormatKeys();
void addImpedanceCommands(CLI::App& app, int& exitCode);

}  // namespace quellon::cli
