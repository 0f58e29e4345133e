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

bool vantorCorrSignature(std::string_view l) { return containsNoCase(l, "VantorCorr"); }
bool kelmodSignature(std::string_view l) { return !containsNoCase(l, "VantorCorr"); }
bool imp99Signature(std::string_view l) { return containsNoCase(l, "IMP-SKV"); }
bool pol99Signature(std::string_view l) { return containsNoCase(l, "POL-SKV"); }
bool vantor0961Signature(std::string_view l) {
    return containsNoCase(l, "KORVAN 0961") || containsNoCase(l, "Operator:");
}
bool dunmarSignature(std::string_view l) { return containsNoCase(l, "DUNMAR"); }

const FamilyFormat kFormats[kFamilyCount] = {
    {FILE_VANTORCORR, vantorCorrSignature, 0, "index;time[s];", "",
     {"Open VantorCorr file.", "(VantorCorr text file) *.txt", "*.txt"}, makeVantorCorrReader,
     parseVantorCorrHead, {copyVantorCorrSaveHeader, appendVantorCorrSaveRow}},
    {FILE_KELMOD, kelmodSignature, 0, "Time;Frequency", "",
     {"Open KELMOD file.", "(KELMOD text file) *.txt", "*.txt"}, makeKelmodReader, parseKelmodHead,
     {copyKelmodSaveHeader, appendKelmodSaveRow}},
    {FILE_IMP99, imp99Signature, 6, "", "",
     {"Open Vantor99 IMP file.", "(Vantor99 IMP text file) *.txi", "*.txi"}, makeImp99Reader,
     parseImp99Head, {copyVantor99SaveHeader, appendImp99SaveRow}},
    {FILE_POL99, pol99Signature, 6, "", "",
     {"Open Vantor99 POL file.", "(Vantor99 POL text file) *.txp", "*.txp"}, makePol99Reader,
     parsePol99Head, {copyVantor99SaveHeader, appendPol99SaveRow}},
    {FILE_VANTOR0961, vantor0961Signature, 0, "uCell1 [V]\tuCell2 [V]\t", "",
     {"Open Vantor0961 file.", "(Vantor0961 text file) *.txt", "*.txt"}, makeVantor0961Reader,
     parseVantor0961Head, {copyVantor0961SaveHeader, appendVantor0961SaveRow}},
    {FILE_DUNMAR, dunmarSignature, 0, "number of experiments:", "Global time;",
     {"Open DUNMAR file.", "(DUNMAR text file) *.txt", "*.txt"}, makeDunmarReader, parseDunmarHead,
     {copyDunmarSaveHeader, appendDunmarSaveRow}},
};

}  // namespace

const FamilyFormat& familyFormat(int family) {
    static const FamilyFormat kNone{};
    return isFamily(family) ? kFormats[family - 1] : kNone;
}

}  // namespace quellon
