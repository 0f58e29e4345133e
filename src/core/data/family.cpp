/*
 * Maps the family codes 1 to kFamilyCount to their report constant names and command-line keys,
 * and maps a key back to its code. It also gives the set of menu commands each family enables.
 * Both name tables are indexed directly by the family code, so slot 0 is a placeholder, and
 * isFamily guards every lookup by code.
 */
#include "core/data/family.h"

namespace quellon {

namespace {
// Entry f of each array belongs to family code f, so the order here must match the FILE_ constants
// and the two arrays must stay the same length.
constexpr std::string_view kConstantNames[] = {"",           "FILE_VANTORCORR", "FILE_KELMOD",
                                               "FILE_IMP99", "FILE_POL99",      "FILE_VANTOR0961",
                                               "FILE_DUNMAR"};
constexpr std::string_view kKeys[] = {"",      "vantorcorr", "kelmod", "imp99",
                                      "pol99", "vantor0961", "dunmar"};
}  // namespace

std::string_view familyConstantName(int family) {
    // Codes outside 1 to kFamilyCount (0, negatives, 7 and up) give an empty view instead of
    // indexing past the array.
    return isFamily(family) ? kConstantNames[family] : std::string_view{};
}

std::string_view familyKey(int family) {
    return isFamily(family) ? kKeys[family] : std::string_view{};
}

std::optional<int> familyFromKey(std::string_view key) {
    // The search starts at 1, so the placeholder entry is never returned. The comparison is exact
    // and case-sensitive: "KELMOD" gives nullopt.
    for (int f = 1; f <= kFamilyCount; ++f)
        if (kKeys[f] == key) return f;
    return std::nullopt;
}

FamilyMenuState familyMenuState(int family) {
    //                 KEL    VC     0961   DUN    V99    IMP    POL    fit    tafel  corr   coul
    //                 cyc    mean
    switch (family) {
        case FILE_VANTORCORR:
            return {true, false, true, true, true, true, true, true, true, true, true, false, true};
        case FILE_KELMOD:
            return {false, true,  false, false, true,  true, false,
                    true,  false, false, false, false, false};
        case FILE_IMP99:
            return {true, true,  false, false, false, false, false,
                    true, false, false, false, false, false};
        case FILE_POL99:
            return {false, true, true, true, false, false, false,
                    false, true, true, true, false, true};
        case FILE_VANTOR0961:
            return {false, true,  false, true,  true, false, true,
                    false, false, false, false, true, true};
        case FILE_DUNMAR:
            return {false, true, true, false, true, false, true,
                    false, true, true, true,  true, true};
        default:
            // An unknown code value-initializes the struct, so every flag is false.
            return {};
    }
}

}  // namespace quellon
