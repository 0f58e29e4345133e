// quellon-cli: the core from a shell, for batch work and acceptance checks.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>

#include "cli/commands.h"
#include "core/common/number.h"
#include "core/common/text.h"
#include "core/config/config_file.h"
#include "core/config/program_dir.h"
#include "core/data/family.h"
#include "core/formats/loader.h"

namespace quellon::cli {

// Prints the message's title and text, converted from CP1252 to UTF-8, on stderr and always
// returns 1, so callers can return its result directly as the exit code.
int refuse(const Message& m) {
    std::cerr << cp1252ToUtf8(m.title) << ": " << cp1252ToUtf8(m.text) << "\n";
    return 1;
}

// Finds the executable's directory through /proc/self/exe (empty when that link cannot be read)
// and a per-user directory, lets resolveProgramDir choose between them, makes sure a config file
// exists there, and returns the chosen directory.
std::string programDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string exeDir = ec ? std::string() : exe.parent_path().string();
    std::string userDir;
    // An empty XDG_DATA_HOME or HOME counts as unset; when both are missing the current directory
    // is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        userDir = std::string(xdg) + "/quellon";
    else if (const char* home = std::getenv("HOME"); home && *home)
        userDir = std::string(home) + "/.local/share/quellon";
    else
        userDir = ".";
    const std::string dir = resolveProgramDir(exeDir, userDir);
    std::string keptAs;
    ensureConfigFile(dir, &keptAs);
    // A non-empty keptAs means ensureConfigFile reported a kept file name; the user is told on
    // stderr and the run goes on.
    if (!keptAs.empty()) {
        const Message m = keptConfigMessage(keptAs);
        std::cerr << cp1252ToUtf8(m.title) << ": " << cp1252ToUtf8(m.text) << "\n";
    }
    return dir;
}

// On every failure code is set through refuse (so it is 1) and data stays null, which is what
// callers test. Without a cycle the first spectrum cycle is used; for example, with spectrum
// cycles {2, 5}, no cycle gives 2, and cycle 3 is refused.
SpectrumInput readSpectrum(int family, const std::string& file, std::optional<int> cycle) {
    SpectrumInput in;
    if (!spectrumColumns(family)) {
        in.code = refuse(kNoSpectrum);
        return in;
    }
    ReadResult r = readDataFile(file, family);
    if (!r.data) {
        in.code = refuse(r.message.value_or(Message{"Error!", "Bad file format."}));
        return in;
    }
    const std::vector<int> cycles = spectrumCycles(*r.data);
    if (cycles.empty()) {
        in.code = refuse(kNoSpectrum);
        return in;
    }
    in.cycle = cycle.value_or(cycles.front());
    if (std::find(cycles.begin(), cycles.end(), in.cycle) == cycles.end()) {
        in.code = refuse(Message{"Warning", formatC("Cycle %d has no spectrum points.", in.cycle)});
        return in;
    }
    in.spectrum = cycleSpectrum(*r.data, in.cycle);
    // The data set is moved into the result only after the spectrum has been taken from it.
    in.data = std::move(r.data);
    return in;
}

std::string pathText(const std::string& path) {
    // Paths that are already valid UTF-8 are kept as they are; any other path is read as CP1252
    // and converted.
    return isValidUtf8(path) ? path : cp1252ToUtf8(path);
}

std::map<std::string, int> familyMap() {
    std::map<std::string, int> families;
    // Families are numbered from 1 to kFamilyCount, and each family's key maps to its number.
    for (int f = 1; f <= kFamilyCount; ++f) families[std::string(familyKey(f))] = f;
    return families;
}

}  // namespace quellon::cli

int main(int argc, char** argv) {
    CLI::App app{"Quellon command line: reads, converts and evaluates instrument data files."};
    // Exactly one subcommand must be given; its callback, run during parse, stores the exit code
    // in exitCode.
    app.require_subcommand(1);
    int exitCode = 0;
    quellon::cli::addFileCommands(app, exitCode);
    quellon::cli::addFitCommands(app, exitCode);
    quellon::cli::addAnalysisCommands(app, exitCode);
    quellon::cli::addCorrosionRateCommands(app, exitCode);
    quellon::cli::addViewCommands(app, exitCode);
    quellon::cli::addBatteryCommands(app, exitCode);
    quellon::cli::addExportCommands(app, exitCode);
    quellon::cli::addStatsCommands(app, exitCode);
    quellon::cli::addImportCommands(app, exitCode);
    quellon::cli::addImpedanceCommands(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error; help and version give 0, and every other parse
        // error becomes 2.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    } catch (const std::bad_alloc&) {
        // Memory exhaustion that escapes a subcommand callback ends with exit code 1 and a
        // message.
        return quellon::cli::refuse(quellon::Message{"Error!", "Not enough memory for this file."});
    }
    return exitCode;
}
