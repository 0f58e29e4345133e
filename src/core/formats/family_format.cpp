/*
 * Defines how the six file families plug into the loader. For each family it gives a
 * case-insensitive test of the first line and how the head text ends: a fixed six lines for the
 * two Vantor 99 kinds, otherwise the first line containing a marker. It also supplies the open
 * dialog, a reader factory, a head parser and the pair of save functions. The table is kept in
 * family-code order, so familyFormat indexes it by code minus one. Menu positions are a separate
 * ordering that familiesInMenuOrder derives from the table.
 */
#include "core/formats/family_format.h"

#include "core/common/text.h"
#include "core/data/family.h"
#include "core/formats/dunmar.h"
#include "core/formats/kelmod.h"
#include "core/formats/vantor0961.h"
#include "core/formats/vantor99.h"
#include "core/formats/vantorcorr.h"

namespace quellon {

namespace {

// All tests ignore case. The KELMOD test is the exact negation of the VantorCorr test, so it
// accepts any first line that lacks "VantorCorr".
bool vantorCorrSignature(std::string_view l) { return containsNoCase(l, "VantorCorr"); }
bool kelmodSignature(std::string_view l) { return !containsNoCase(l, "VantorCorr"); }
bool imp99Signature(std::string_view l) { return containsNoCase(l, "IMP-SKV"); }
bool pol99Signature(std::string_view l) { return containsNoCase(l, "POL-SKV"); }
// Either the instrument name or an "Operator:" line marks a Vantor 0961 file.
bool vantor0961Signature(std::string_view l) {
    return containsNoCase(l, "KORVAN 0961") || containsNoCase(l, "Operator:");
}
bool dunmarSignature(std::string_view l) { return containsNoCase(l, "DUNMAR"); }

// One row per family, in the order of the family codes.
const FamilyFormat kFormats[kFamilyCount] = {
    {
        .family = FILE_VANTORCORR,
        .displayName = "VantorCorr",
        .menu = {.position = 2,
                 .name = "VANTORCORR",
                 .label = "VantorCorr",
                 .groupName = "",
                 .groupLabel = ""},
        .signature = vantorCorrSignature,
        .headLines = 0,
        .headEnd = "index;time[s];",
        .columnHead = "",
        .openDialog = {"Open VantorCorr file.", "(VantorCorr text file) *.txt", "*.txt"},
        .makeReader = makeVantorCorrReader,
        .parseHead = parseVantorCorrHead,
        .save = {copyVantorCorrSaveHeader, appendVantorCorrSaveRow},
    },
    {
        .family = FILE_KELMOD,
        .displayName = "KELMOD",
        .menu =
            {.position = 1, .name = "KELMOD", .label = "KELMOD", .groupName = "", .groupLabel = ""},
        .signature = kelmodSignature,
        .headLines = 0,
        .headEnd = "Time;Frequency",
        .columnHead = "",
        .openDialog = {"Open KELMOD file.", "(KELMOD text file) *.txt", "*.txt"},
        .makeReader = makeKelmodReader,
        .parseHead = parseKelmodHead,
        .save = {copyKelmodSaveHeader, appendKelmodSaveRow},
    },
    {
        .family = FILE_IMP99,
        .displayName = "Vantor 99 IMP",
        .menu = {.position = 5,
                 .name = "IMP",
                 .label = "IMP",
                 .groupName = "VANTOR99",
                 .groupLabel = "Vantor 99"},
        .signature = imp99Signature,
        .headLines = 6,
        .headEnd = "",
        .columnHead = "",
        .openDialog = {"Open Vantor99 IMP file.", "(Vantor99 IMP text file) *.txi", "*.txi"},
        .makeReader = makeImp99Reader,
        .parseHead = parseImp99Head,
        .save = {copyVantor99SaveHeader, appendImp99SaveRow},
    },
    {
        .family = FILE_POL99,
        .displayName = "Vantor 99 POL",
        .menu = {.position = 6,
                 .name = "POL",
                 .label = "POL",
                 .groupName = "VANTOR99",
                 .groupLabel = "Vantor 99"},
        .signature = pol99Signature,
        .headLines = 6,
        .headEnd = "",
        .columnHead = "",
        .openDialog = {"Open Vantor99 POL file.", "(Vantor99 POL text file) *.txp", "*.txp"},
        .makeReader = makePol99Reader,
        .parseHead = parsePol99Head,
        .save = {copyVantor99SaveHeader, appendPol99SaveRow},
    },
    {
        .family = FILE_VANTOR0961,
        .displayName = "Vantor 0961",
        .menu = {.position = 3,
                 .name = "VANTOR0961",
                 .label = "Vantor 0961",
                 .groupName = "",
                 .groupLabel = ""},
        .signature = vantor0961Signature,
        .headLines = 0,
        .headEnd = "uCell1 [V]\tuCell2 [V]\t",
        .columnHead = "",
        .openDialog = {"Open Vantor0961 file.", "(Vantor0961 text file) *.txt", "*.txt"},
        .makeReader = makeVantor0961Reader,
        .parseHead = parseVantor0961Head,
        .save = {copyVantor0961SaveHeader, appendVantor0961SaveRow},
    },
    {
        .family = FILE_DUNMAR,
        .displayName = "DUNMAR",
        .menu =
            {.position = 4, .name = "DUNMAR", .label = "DUNMAR", .groupName = "", .groupLabel = ""},
        .signature = dunmarSignature,
        .headLines = 0,
        .headEnd = "number of experiments:",
        .columnHead = "Global time;",
        .openDialog = {"Open DUNMAR file.", "(DUNMAR text file) *.txt", "*.txt"},
        .makeReader = makeDunmarReader,
        .parseHead = parseDunmarHead,
        .save = {copyDunmarSaveHeader, appendDunmarSaveRow},
    },
};

}  // namespace

// A code that isFamily rejects gets an empty format whose function pointers are null, so callers
// must test them, as parseHeadData does.
const FamilyFormat& familyFormat(int family) {
    static const FamilyFormat kNone{};
    return isFamily(family) ? kFormats[family - 1] : kNone;
}

// Each family is stored at slot position minus one, so positions must be distinct and lie in
// 1..kFamilyCount. With the table's positions, KELMOD (1) lands in order[0] and VantorCorr (2) in
// order[1], giving KELMOD, VantorCorr, Vantor 0961, DUNMAR, IMP, POL.
std::array<int, kFamilyCount> familiesInMenuOrder() {
    std::array<int, kFamilyCount> order{};
    for (const FamilyFormat& f : kFormats)
        order[static_cast<std::size_t>(f.menu.position - 1)] = f.family;
    return order;
}

}  // namespace quellon
