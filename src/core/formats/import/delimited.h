// Delimited text (CSV, TSV, semicolon-separated): the layout of the lines,
// its guess from the first lines, and the user's mapping of source columns
// to quantities with units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/import/import_records.h"

namespace quellon {

struct DelimitedLayout {
    char delimiter = ',';  // ',', ';', '\t', or ' ' for any run of blanks and tabs
    char decimal = '.';    // '.' or ','
    int headerLines = 0;   // lines before the first data line
    int namesLine = 0;     // line (from 1) of the column names; 0 when there is none
    bool operator==(const DelimitedLayout&) const = default;
};

// What a source column may be mapped to.
enum class MapTarget { Time, E, I, Frequency, ReZ, MinusImZ, ImZ, Cycle };

struct MapTargetInfo {
    MapTarget target;
    std::string_view
        key;  // in a mapping text: "time", "E", "I", "freq", "ReZ", "-ImZ", "ImZ", "cycle"
    std::string_view
        label;          // shown: "Time", "E", "I", "Frequency", "Re Z", "-Im Z", "Im Z", "Cycle"
    Quantity quantity;  // where it goes (Im Z negated into -Im Z)
    double sign;
    std::vector<std::string_view> units;  // the first is the table's unit; empty: no unit
};
const std::vector<MapTargetInfo>& mapTargets();
const MapTargetInfo& mapTargetInfo(MapTarget target);

struct MappedColumn {
    MapTarget target = MapTarget::Time;
    int column = 1;    // source column, from 1
    std::string unit;  // one of the target's units; empty for the table's unit
    bool operator==(const MappedColumn&) const = default;
};

struct ColumnMapping {
    std::vector<MappedColumn> columns;
    bool operator==(const ColumnMapping&) const = default;
};

// "time=2,E=3,I=4:mA" (source columns from 1, an optional unit after ':').
// Nothing, with `error` set, for a text that is not such a list.
std::optional<ColumnMapping> parseColumnMapping(std::string_view text, std::string& error);
std::string formatColumnMapping(const ColumnMapping& mapping);
// Why a mapping cannot be used (a target twice, both Im Z forms, none at all);
// empty when it can.
std::string checkColumnMapping(const ColumnMapping& mapping);
// The source fields of a mapping.
std::vector<SourceField> mappingFields(const ColumnMapping& mapping);

// The layout and "delim=;,decimal=,,header=1,names=1" for remembering it.
std::string formatLayout(const DelimitedLayout& layout);
std::optional<DelimitedLayout> parseLayout(std::string_view text);

struct DelimitedGuess {
    DelimitedLayout layout;
    int columns = 0;                 // fields of a data line; 0 when no table was found
    std::vector<std::string> names;  // column names from the names line (may be fewer)
};

// The delimiter, decimal mark and header lines that make the longest run of
// numeric lines with one field count, from the first lines of `bytes`.
DelimitedGuess guessDelimited(std::string_view bytes);
// The column names of a layout's names line (a leading '#' removed).
std::vector<std::string> delimitedNames(std::string_view bytes, const DelimitedLayout& layout);
// Quantities that column names tell ("Potential (V)", "Current (mA)", "Z' (Ohm)").
ColumnMapping guessColumnMapping(const std::vector<std::string>& names);

// The first `maxLines` lines split into fields, header lines included, for a preview.
std::vector<std::vector<std::string>> previewLines(std::string_view bytes,
                                                   const DelimitedLayout& layout,
                                                   std::size_t maxLines);

}  // namespace quellon
