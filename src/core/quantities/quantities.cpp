/*
 * Maps every quantity code to one value per row: stored columns are read as floats, while absolute
 * and logarithmic current, accumulated charge, elapsed POL99 time and the impedance quantities are
 * derived row by row. The same code tables drive the X and Y selector lists offered per family,
 * the column-to-code mapping in both directions and the translation of a graph's X quantity to the
 * equivalent code of another family. Get_quantity_values tries the derived codes first and
 * otherwise reads the column given by Get_code_column, so a raw column number reads that column.
 */
#include "core/quantities/quantities.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/common/calendar.h"
#include "core/common/number.h"
#include "core/data/family.h"

namespace quellon {

namespace {

// Turns the radian results of std::atan into degrees for the phase quantities.
constexpr double kDegrees = 57.29577951308232;

// Impedance quantities in the order of their codes: k = 0 is the plain form of
// the imaginary column, k = 1..15 from |Z| to Q.
constexpr int kImpedanceCount = 16;
// Index k matches the cases of impedanceValue; entry 0 is empty because the plain form takes its
// name from the column label.
const char* const kImpedanceNames[kImpedanceCount] = {
    "",           "| Z | [Ohm*cm2]", "Zphase [\xB0]", "-Zphase [\xB0]", "Rs [Ohm*cm2]",
    "Cs [F/cm2]", "Ls [H*cm2]",      "| Y | [S/cm2]", "Yphase [\xB0]",  "Gp [S/cm2]",
    "Bp [S/cm2]", "Rp [Ohm*cm2]",    "Cp [F/cm2]",    "Lp [H*cm2]",     "D [ ]",
    "Q [ ]"};

// Plain-form code and the code of |Z| per impedance set (families 1-3, export).
struct ImpedanceSet {
    int plain, first;
};
// Each set covers its plain code and the fifteen codes first..first+14; for the export set that is
// 219..233.
constexpr ImpedanceSet kSets[] = {{110, 115}, {154, 157}, {174, 176}, {218, 219}};

// Index k of an impedance code, -1 when it is none.
int impedanceIndex(int code) {
    // Example: code 117 in the first set gives k = 117 - 115 + 1 = 3, "-Zphase"; code 110 gives 0.
    for (const ImpedanceSet& s : kSets) {
        if (code == s.plain) return 0;
        if (code >= s.first && code < s.first + kImpedanceCount - 1) return code - s.first + 1;
    }
    return -1;
}

double impedanceValue(int k, float Rf, float Xf, float ff) {
    const double R = Rf, X = Xf, f = ff;
    // M is |Z| squared, the denominator of the admittance-form quantities below.
    const double M = R * R + X * X;
    const double pi = std::numbers::pi;
    switch (k) {
        case 0:
            return -X;
        case 1:
            return std::sqrt(M);
        case 2:
            // With R = 0 the quotient is an infinity and atan gives plus or minus 90 degrees; R
            // and X both 0 give NaN.
            return std::atan(-X / R) * kDegrees;
        case 3:
            return std::atan(X / R) * kDegrees;
        case 4:
            return R;
        case 5:
            return 1.0 / (pi * (2.0 * X) * f);
        case 6:
            return -X / (2.0 * pi * f);
        case 7:
            return 1.0 / std::sqrt(M);
        case 8: {
            // This case rounds X/M and the quotient to float before atan, so its result carries
            // float precision from those steps.
            const float xm = static_cast<float>(X / M);
            const float q = static_cast<float>(static_cast<double>(xm) / (R / M));
            return std::atan(static_cast<double>(q)) * kDegrees;
        }
        case 9:
            return R / M;
        case 10:
            return X / M;
        case 11:
            return M / R;
        case 12:
            return static_cast<double>(static_cast<float>(X / M)) / (2.0 * pi * f);
        case 13:
            return -1.0 / (pi * (2.0 * (X / M)) * f);
        case 14:
            return R / X;
        case 15:
            return -X / R;
        // Any k outside 0..15 yields 0.
        default:
            return 0.0;
    }
}

// Frequency, real and imaginary columns of the impedance families.
struct ImpedanceColumns {
    int f, R, X;
};
// Columns are 1-based; the zeros of other families make Get_quantity_values leave every value at
// 0.
ImpedanceColumns impedanceColumns(int family) {
    switch (family) {
        case FILE_VANTORCORR:
            return {9, 10, 11};
        case FILE_KELMOD:
            return {3, 6, 7};
        case FILE_IMP99:
            return {2, 3, 4};
        default:
            return {0, 0, 0};
    }
}

struct ColumnCode {
    int family, column, code;
};
// Each entry reads family, table column, code; Get_column_code searches by the first two and
// Get_code_column by the code, both taking the first match.
constexpr ColumnCode kColumnCodes[] = {
    {1, 2, 101}, {1, 3, 102},  {1, 4, 103},  {1, 5, 104},  {1, 6, 105}, {1, 7, 106}, {1, 8, 107},
    {1, 9, 108}, {1, 10, 109}, {1, 11, 111}, {1, 12, 130}, {2, 3, 152}, {2, 6, 153}, {2, 7, 156},
    {3, 2, 172}, {3, 3, 173},  {3, 4, 175},  {4, 2, 191},  {4, 3, 192}, {4, 4, 193}, {4, 5, 196},
    {6, 3, 197}, {6, 4, 215},  {6, 5, 216},  {6, 6, 217},  {6, 8, 198}, {6, 9, 199},
};

// Elapsed seconds of a POL99 "day month year hour minute second" text.
DateTime polDateTime(const std::string& text) {
    int f[6] = {0, 0, 0, 0, 0, 0};
    // The array starts at zeros so fields the text lacks stay 0; the text's first three fields go
    // to DateTime in reverse order.
    scanInts(text, "%d %d %d %d %d %d", f, 6);
    return {f[2], f[1], f[0], f[3], f[4], f[5], 0};
}

std::vector<float> readColumn(const DataSet& data, int column) {
    const DataTable& t = data.table;
    // An out-of-range column yields one zero per row, so callers always get rowCount values.
    if (column < 1 || column > t.columnCount())
        return std::vector<float>(static_cast<std::size_t>(t.rowCount()), 0.0f);
    return t.columnAsFloats(column);
}

// The family that a catalogue code belongs to, 0 for none.
int familyOfCode(int code) {
    // The ranges cover 101-217 without gaps; raw columns and export codes belong to no family.
    if (code >= 101 && code <= 130) return 1;
    if (code >= 131 && code <= 151) return 5;
    if (code >= 152 && code <= 171) return 2;
    if (code >= 172 && code <= 190) return 3;
    if (code >= 191 && code <= 196) return 4;
    if (code >= 197 && code <= 217) return 6;
    return 0;
}

// Quantities of the same meaning across families: the code in families 1-6
// (0 = none) and the codes that translate to them.
struct TranslateClass {
    // target is indexed by family - 1; 0 means that family has no equivalent.
    std::array<int, 6> target;
    std::vector<int> members;
};

const std::vector<TranslateClass>& translateClasses() {
    static const std::vector<TranslateClass> classes = [] {
        // Translate_code stops at the first class listing a code; code 200, though in no family,
        // translates through the last class here.
        std::vector<TranslateClass> c = {
            {{101, 0, 0, 191, 131, 197}, {101, 191, 131, 197}},  // time
            {{102, 0, 0, 192, 136, 199}, {102, 192, 136, 199}},  // current
            {{103, 0, 0, 193, 135, 198}, {103, 193, 135, 198}},  // potential
            {{104, 0, 0, 0, 0, 0}, {104}},                       // counter-electrode potential
            {{105, 0, 0, 0, 147, 213}, {105, 147, 213}},         // temperature
            {{106, 0, 0, 0, 150, 214}, {106, 107, 150, 214}},    // external voltage
            {{108, 152, 172, 0, 0, 0}, {108, 152, 172}},         // frequency
            {{109, 153, 173, 0, 0, 0}, {109, 153, 173}},         // real impedance
            {{110, 154, 174, 0, 0, 0}, {110, 154, 174}},         // imaginary, plain form
            {{111, 156, 175, 0, 0, 0}, {111, 156, 175}},         // imaginary, minus form
            {{112, 0, 0, 194, 0, 0}, {112, 194}},                // absolute current
            {{113, 0, 0, 195, 0, 0}, {113, 195}},                // log absolute current
            {{114, 0, 0, 0, 138, 202}, {114, 138, 202}},         // charge
            {{114, 0, 0, 0, 137, 201}, {137, 201}},              // the other charge column
            {{130, 155, 0, 196, 132, 217}, {130, 155, 196, 132, 217}},  // cycle
            {{0, 0, 0, 0, 133, 216}, {133, 216}},                       // step
            {{102, 153, 173, 192, 135, 198}, {200}},                    // code 200
        };
        // The fifteen impedance quantities k = 1..15 of families 1-3 follow in step; the first
        // class links 115, 157 and 176.
        for (int k = 0; k < 15; ++k)
            c.push_back({{115 + k, 157 + k, 176 + k, 0, 0, 0}, {115 + k, 157 + k, 176 + k}});
        // Eight further classes pair codes 139-146 with 205-212, for families 5 and 6 only.
        for (int k = 0; k < 8; ++k)
            c.push_back({{0, 0, 0, 0, 139 + k, 205 + k}, {139 + k, 205 + k}});
        return c;
    }();
    return classes;
}

void addColumn(std::vector<QuantityItem>& list, const DataSet& d, int column) {
    // Columns beyond the table are skipped, so a short table yields a shorter list.
    if (column <= d.table.columnCount())
        list.push_back({Get_column_code(d.family, column), d.table.label(column)});
}
void addColumns(std::vector<QuantityItem>& list, const DataSet& d, int from, int to) {
    for (int c = from; c <= to; ++c) addColumn(list, d, c);
}
void addImaginary(std::vector<QuantityItem>& list, const DataSet& d, int column, int plainCode,
                  int minusCode) {
    if (column > d.table.columnCount()) return;
    // The imaginary column offers two entries, plain and minus form, whose names are split from
    // its one label.
    auto [plain, minus] = Split_minus_label(d.table.label(column));
    list.push_back({plainCode, plain});
    list.push_back({minusCode, minus});
}
void addImpedance(std::vector<QuantityItem>& list, int firstCode, int fromIndex, int toIndex) {
    // Codes follow the name index: addImpedance(list, 115, 9, 10) adds 123 "Gp [S/cm2]" and 124
    // "Bp [S/cm2]".
    for (int k = fromIndex; k <= toIndex; ++k)
        list.push_back({firstCode + k - 1, kImpedanceNames[k]});
}

}  // namespace

int Get_column_code(int family, int column) {
    // These families map column ranges by offset, so column 3 of FILE_VANTOR0961 becomes 131 and
    // column 11 of FILE_DUNMAR becomes 201; other columns go through the table and unmapped ones
    // keep their number.
    if (family == FILE_VANTOR0961 && column >= 3 && column <= 23) return column + 128;
    if (family == FILE_DUNMAR && column >= 11 && column <= 24) return column + 190;
    for (const ColumnCode& c : kColumnCodes)
        if (c.family == family && c.column == column) return c.code;
    return column;
}

int Get_code_column(int code) {
    // Inverse offsets of Get_column_code's ranges, checked before the table, so 215-217 still
    // resolve through the table.
    if (code >= 131 && code <= 151) return code - 128;
    if (code >= 201 && code <= 214) return code - 190;
    for (const ColumnCode& c : kColumnCodes)
        if (c.code == code) return c.column;
    return code;
}

bool Impedance_quantity(int code, float R, float X, float f, float& out) {
    const int k = impedanceIndex(code);
    // out is left untouched when the code is no impedance code.
    if (k < 0) return false;
    out = static_cast<float>(impedanceValue(k, R, X, f));
    return true;
}

std::vector<float> Get_quantity_values(const DataSet& data, int code) {
    const DataTable& t = data.table;
    const std::size_t n = static_cast<std::size_t>(t.rowCount());
    std::vector<float> out;

    // Both absolute-current codes read column 3, whatever the family.
    if (code == 112 || code == 194) {
        out = readColumn(data, 3);
        for (float& v : out) v = std::fabs(v);
        return out;
    }
    if (code == 113 || code == 195) {
        out = readColumn(data, 3);
        // A zero current is replaced by 1e-15 so its logarithm is -15 rather than minus infinity.
        for (float& v : out)
            v = static_cast<float>(std::log10(std::fabs(v == 0.0f ? 1.0e-15f : v)));
        return out;
    }
    if (code == 114) {
        const std::vector<float> time = readColumn(data, 2);
        out = readColumn(data, 3);  // current, replaced by the charge in place
        if (n == 0) return out;
        float previousI = out[0];
        // Charge starts as if the first current had flowed since time 0, then adds the trapezoid
        // of current over each time step, divided by 3600. Example: times 0 and 10 with currents 1
        // and 3 give 0, then 10 * 2 / 3600.
        float q = time[0] * out[0] / 3600.0f;
        out[0] = q;
        for (std::size_t i = 1; i < n; ++i) {
            const float current = out[i];
            // When time goes backwards the step restarts from 0, adding time[i] times the current
            // alone.
            if (time[i] < time[i - 1])
                q = q + time[i] * current / 3600.0f;
            else
                q = q + (time[i] - time[i - 1]) * ((previousI + current) / 2.0f) / 3600.0f;
            previousI = current;
            out[i] = q;
        }
        return out;
    }
    if (code == 191 && data.family == FILE_POL99) {
        out.assign(n, 0.0f);
        // Time is parsed from the text of column 2 and measured from the first row, so row 0 is
        // taken against itself.
        if (n == 0 || t.columnCount() < 2) return out;
        const DateTime origin = polDateTime(t.textAt(1, 2));
        for (std::size_t i = 0; i < n; ++i)
            out[i] =
                secondsBetween(false, polDateTime(t.textAt(static_cast<int>(i) + 1, 2)), origin);
        return out;
    }
    if (const int k = impedanceIndex(code); k >= 0) {
        // The export codes take the data set's own columns; the others their family's.
        const int family = code >= 218   ? data.family
                           : code <= 129 ? FILE_VANTORCORR
                           : code <= 171 ? FILE_KELMOD
                                         : FILE_IMP99;
        const ImpedanceColumns cols = impedanceColumns(family);
        out.assign(n, 0.0f);
        // The X column is the highest of the three in every family, so it bounds them all.
        if (cols.f == 0 || cols.X > t.columnCount()) return out;
        const std::vector<float> f = readColumn(data, cols.f), R = readColumn(data, cols.R),
                                 X = readColumn(data, cols.X);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(impedanceValue(k, R[i], X[i], f[i]));
        return out;
    }
    // Stored columns; integer columns are converted, text cells read as numbers.
    return readColumn(data, Get_code_column(code));
}

std::string Export_quantity_name(int code) {
    if (code == 218) return "ImZx [Ohm*cm2]";
    // Codes 219..233 take the names of k = 1..15 from the impedance table.
    if (code > 218 && code <= 233) return kImpedanceNames[code - 218];
    return {};
}

std::pair<std::string, std::string> Split_minus_label(const std::string& label) {
    // The label is cut to 63 characters first; "-ImZ" and "ImZ" both give ("ImZ", "-ImZ").
    const std::string cut = label.substr(0, std::min<std::size_t>(label.size(), 63));
    if (!cut.empty() && cut[0] == '-') return {cut.substr(1), cut};
    return {cut, "-" + cut};
}

std::vector<QuantityItem> Fill_X_list(const DataSet& d) {
    std::vector<QuantityItem> list;
    // The order of the additions is the order of the selector's entries; families not listed get
    // an empty list.
    switch (d.family) {
        case FILE_VANTORCORR:
            addColumns(list, d, 2, 3);
            list.push_back({112, "| I |"});
            list.push_back({113, "log( | I | )"});
            list.push_back({114, "Q [Ah]"});
            addColumns(list, d, 4, 10);
            addImaginary(list, d, 11, 110, 111);
            // Only k = 9 and 10 are offered on X, against the full 1..15 on Y.
            addImpedance(list, 115, 9, 10);
            addColumn(list, d, 12);
            break;
        case FILE_KELMOD:
            addColumn(list, d, 3);
            addColumn(list, d, 6);
            addImaginary(list, d, 7, 154, 156);
            addImpedance(list, 157, 9, 10);
            break;
        case FILE_IMP99:
            addColumns(list, d, 2, 3);
            addImaginary(list, d, 4, 174, 175);
            addImpedance(list, 176, 9, 10);
            break;
        case FILE_POL99:
            addColumns(list, d, 2, 3);
            list.push_back({194, "| j |"});
            list.push_back({195, "log( | j | )"});
            addColumns(list, d, 4, 5);
            break;
        case FILE_VANTOR0961:
            addColumn(list, d, 3);
            addColumns(list, d, 7, 8);
            addColumns(list, d, 11, 19);
            addColumn(list, d, 22);
            addColumn(list, d, 4);
            break;
        case FILE_DUNMAR:
            addColumn(list, d, 3);
            addColumns(list, d, 8, 24);
            addColumn(list, d, 6);
            break;
        default:
            break;
    }
    return list;
}

std::vector<QuantityItem> Fill_Y_list(const DataSet& d) {
    std::vector<QuantityItem> list;
    switch (d.family) {
        case FILE_VANTORCORR:
            addColumn(list, d, 3);
            list.push_back({112, "| I |"});
            list.push_back({113, "log( | I | )"});
            list.push_back({114, "Q [Ah]"});
            addColumns(list, d, 4, 8);
            addColumn(list, d, 10);
            addImaginary(list, d, 11, 110, 111);
            addImpedance(list, 115, 1, 15);
            addColumn(list, d, 12);
            break;
        case FILE_KELMOD:
            addColumn(list, d, 6);
            addImaginary(list, d, 7, 154, 156);
            addImpedance(list, 157, 1, 15);
            break;
        case FILE_IMP99:
            addColumn(list, d, 3);
            addImaginary(list, d, 4, 174, 175);
            addImpedance(list, 176, 1, 15);
            break;
        case FILE_POL99:
            addColumn(list, d, 3);
            list.push_back({194, "| j |"});
            list.push_back({195, "log( | j | )"});
            addColumns(list, d, 4, 5);
            break;
        case FILE_VANTOR0961:
            addColumns(list, d, 7, 23);
            addColumn(list, d, 5);
            addColumn(list, d, 4);
            break;
        case FILE_DUNMAR:
            addColumns(list, d, 8, 24);
            addColumn(list, d, 6);
            break;
        default:
            break;
    }
    return list;
}

// Ranges are inclusive; families outside 1-6 accept no code.
bool Is_code_valid_for_family(int family, int code) {
    auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
    switch (family) {
        case 1:
            return in(101, 133) || in(135, 199) || in(201, 217);
        case 2:
        case 3:
            return in(108, 111) || in(115, 129) || in(152, 190);
        case 4:
            return in(101, 103) || in(112, 114) || in(130, 133) || in(135, 151) || in(191, 199) ||
                   in(201, 217);
        case 5:
        case 6:
            return in(101, 107) || in(112, 114) || in(130, 133) || in(135, 151) || in(191, 199) ||
                   in(201, 217);
        default:
            return false;
    }
}

int Translate_code(int code, int family) {
    // Codes of the target family return unchanged, except 200, which always goes through its
    // class. Example: 191 for family 1 finds the time class and returns target[0] = 101; a code in
    // no class, or a class holding 0 for the family, gives 0.
    if (!isFamily(family)) return 0;
    if (code != 200 && familyOfCode(code) == family) return code;
    for (const TranslateClass& c : translateClasses())
        for (int m : c.members)
            if (m == code) return c.target[static_cast<std::size_t>(family - 1)];
    return 0;
}

// These are the targets of the time class in families 1, 4, 5 and 6.
bool isTimeCode(int code) { return code == 101 || code == 131 || code == 191 || code == 197; }

}  // namespace quellon
