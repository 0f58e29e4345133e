// The six instrument file families and what each offers on the menus.
#pragma once

#include <optional>
#include <string_view>

namespace quellon {

constexpr int FILE_VANTORCORR = 1;
constexpr int FILE_KELMOD = 2;
constexpr int FILE_IMP99 = 3;
constexpr int FILE_POL99 = 4;
constexpr int FILE_VANTOR0961 = 5;
constexpr int FILE_DUNMAR = 6;
constexpr int kFamilyCount = 6;

inline bool isFamily(int code) { return code >= 1 && code <= kFamilyCount; }

// "FILE_VANTORCORR" ... as printed in reports.
std::string_view familyConstantName(int family);
// Short names of the command line: "vantorcorr", "kelmod", "imp99", "pol99",
// "vantor0961", "dunmar".
std::string_view familyKey(int family);
std::optional<int> familyFromKey(std::string_view key);

// Menu commands that depend on the family of the current data set.
struct FamilyMenuState {
    bool exportKelmod, exportVantorCorr, exportVantor0961, exportDunmar;
    bool exportVantor99, exportImp99, exportPol99;
    bool fitting, tafel, corrosionParams, coulometry, cyclicCharge, mean;
};
FamilyMenuState familyMenuState(int family);

}  // namespace quellon
