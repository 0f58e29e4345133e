// The macro sections of config.ini: "Export data macro" and "Mean value
// macro". This unit knows their syntax only; what the fields mean belongs to
// the export and mean value windows.
//
// Export macro block:              Mean value macro block:
//   " Begin macro"                   " Begin macro"
//   "  \"<name>\";<family>;<sep>"    "  \"<name>\";<family>"
//   "   %d;%d;%d" per column         "  %.3E;%.3E;%d"
//   " Begin header"                  "  %d;%d;%d;%d;%d"
//   header lines                     "  \"<text>\"", "  \"<text>\""
//   " End macro"                     "  %d", " End macro"
// <sep> is 1 blank, 2 tab, 3 ';', 4 ',', "" none, or any other text in quotes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/status.h"

namespace quellon {

constexpr int kMaxExportColumns = 100;
constexpr int kMaxMeanValueMacros = 50;

struct ExportMacroBlock {
    std::string name;
    int family = 0;
    std::string separator;                    // the separator bytes themselves
    std::vector<std::array<int, 3>> columns;  // the three integers of each column line
    std::vector<std::string> header;          // header lines
    // False when the separator field is neither in quotes nor a code 1 to 4
    // (the block is then of no use); the separator is then empty.
    bool separatorKnown = true;
    bool operator==(const ExportMacroBlock&) const = default;
};

struct MeanValueMacroBlock {
    std::string name;
    int family = 0;
    double firstPoint = 0.0;
    double pointsTime = 0.0;
    int pointsNumber = 0;
    int columnA = 0, columnB = 0, columnC = 0;
    int xChoice = 0, yChoice = 0;
    std::string xName;
    std::string equation;
    int bottomAxis = 0;
    bool operator==(const MeanValueMacroBlock&) const = default;
};

std::vector<std::string> exportMacroLines(const ExportMacroBlock& macro);
std::vector<std::string> meanValueMacroLines(const MeanValueMacroBlock& macro);

// Every complete block of the section, all families, in file order.
std::vector<ExportMacroBlock> parseExportMacros(std::string_view configBytes);
std::vector<MeanValueMacroBlock> parseMeanValueMacros(std::string_view configBytes);

struct SectionRewrite {
    bool done = false;
    std::optional<Message> message;
};

// Replaces the blocks of `family` in the section by `macros` (written right
// after the section line, with `family` as their family); blocks of other
// families and every line outside the section stay as they are.
SectionRewrite rewriteExportSection(const std::string& programDir, int family,
                                    std::span<const ExportMacroBlock> macros);
// The same for the mean value section (at most 50 macros written). A file
// without the section gets an empty one appended and the error
// "Macro was not saved".
SectionRewrite rewriteMeanValueSection(const std::string& programDir, int family,
                                       std::span<const MeanValueMacroBlock> macros);

}  // namespace quellon
