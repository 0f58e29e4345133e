/*
 * Validates circuit formulas and computes their impedance, optionally with derivatives for every
 * parameter. checkFormula checks the text and yields one element per letter and suffix. adopt
 * reduces the formula to a token string of 'E', '(', ',' and ')' and records where each element's
 * parameters start in the flat parameter vector. level walks that string recursively, adding in
 * series and combining comma-separated branches in parallel, carrying derivative arrays only in
 * the instantiation that needs them. Frequencies arrive in hertz and are converted to angular
 * frequency first.
 */
#include "core/fitting/circuit.h"

#include <cmath>
#include <type_traits>

namespace quellon {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

Message warning(const char* text) { return Message{"Warning", text}; }

bool isElementLetter(char c) { return kFormulaLetters.find(c) != std::string_view::npos; }
bool isSuffixChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// One-parameter types keep the full name ("R1"); two-parameter types get parameters named Y and N
// plus the suffix, so "P1" gives "Y1" and "N1".
CircuitElement makeElement(std::string_view name) {
    CircuitElement e;
    e.type = name[0];
    const std::string suffix(name.substr(1));
    if (elementParameterCount(e.type) == 1) {
        e.name1 = std::string(name);
        switch (e.type) {
            case 'R':
                e.unit1 = "Ohm*cm2";
                break;
            case 'C':
                e.unit1 = "F/cm2";
                break;
            case 'L':
                e.unit1 = "H*cm2";
                break;
            default:
                // Only W reaches here: R, C and L are handled above and no other type has one
                // parameter.
                e.unit1 = "S/cm2";
                break;  // W
        }
    } else {
        e.name1 = "Y" + suffix;
        e.unit1 = "S/cm2";
        e.name2 = "N" + suffix;
        e.unit2 = " ";
    }
    return e;
}

// Z of one element at angular frequency w; d1, d2 receive dZ/dvalue1 and
// dZ/dvalue2 when given.
Cplx elementValue(const CircuitElement& e, double w, Cplx* d1, Cplx* d2) {
    // One-parameter types ignore n, and only the two-parameter cases write d2.
    const double y = e.value1;
    const double n = e.value2;
    switch (e.type) {
        case 'R':
            if (d1) *d1 = {1.0, 0.0};
            return {y, 0.0};
        case 'C': {
            const Cplx z{0.0, -1.0 / (w * y)};
            if (d1) *d1 = {-z.re / y, -z.im / y};
            return z;
        }
        case 'L':
            if (d1) *d1 = {0.0, w};
            return {0.0, w * y};
        case 'W': {
            // Z = y(1 - j)/sqrt(w), so the derivative is the same without y.
            const double r = 1.0 / std::sqrt(w);
            if (d1) *d1 = {r, -r};
            return {y * r, -y * r};
        }
        case 'E': {
            const double a = y / std::pow(w, n);
            const Cplx z{a, -a};
            if (d1) *d1 = {z.re / y, z.im / y};
            // With Z = y w^-n (1 - j), the derivative in n is -ln(w) Z.
            if (d2) *d2 = (-std::log(w)) * z;
            return z;
        }
        case 'P': {
            const Cplx p = cpow({0.0, w}, -n);
            const Cplx z{p.re / y, p.im / y};
            if (d1) *d1 = {-z.re / y, -z.im / y};
            if (d2) *d2 = -1.0 * (z * Cplx{std::log(w), kHalfPi});
            return z;
        }
        case 'I': {
            const Cplx z = y * cpow({0.0, w}, n);
            if (d1) *d1 = {z.re / y, z.im / y};
            if (d2) *d2 = z * Cplx{std::log(w), kHalfPi};
            return z;
        }
        case 'T':
        case 'H': {
            // With s = sqrt(jwn) and q = tanh(s)/s, dq/dn = (sech^2 s - q)/(2n); since
            // q*2s/sinh(2s) equals sech^2 s, this gives the d2 below.
            const Cplx s = csqrt({0.0, w * n});
            const Cplx q = cdiv(ctanh(s), s);
            if (d1) *d1 = q;
            if (d2) {
                const Cplx s2 = 2.0 * s;
                *d2 = (y / (2.0 * n)) * (q * (cdiv(s2, csinh(s2)) - Cplx{1.0, 0.0}));
            }
            return y * q;
        }
        default:
            // An unknown type contributes Cplx{} and leaves d1 and d2 unset.
            return {};
    }
}

// P = parallel(Q, S) and dP = P^2 * (dS/S^2 + dQ/Q^2) entry by entry, into q and dq.
void combineParallel(Cplx& q, Cplx* dq, Cplx s, const Cplx* ds, int count) {
    // The derivative rule is that of 1/P = 1/Q + 1/S; dq must be updated before q is overwritten,
    // since b needs the old Q.
    const Cplx p = parallel(q, s);
    if (dq) {
        const Cplx p2 = p * p;
        const Cplx a = cdiv(p2, s * s);
        const Cplx b = cdiv(p2, q * q);
        for (int k = 0; k < count; ++k) dq[k] = a * ds[k] + b * dq[k];
    }
    q = p;
}

}  // namespace

int elementParameterCount(char type) {
    switch (type) {
        case 'R':
        case 'C':
        case 'L':
        case 'W':
            return 1;
        case 'E':
        case 'H':
        case 'I':
        case 'P':
        case 'T':
            return 2;
        default:
            return 0;
    }
}

FormulaCheck checkFormula(std::string_view formula) {
    FormulaCheck out;
    if (formula.size() > kMaxFormulaLength) {
        out.message = warning("Bad format of formula.");
        return out;
    }
    // First pass: characters, bracket balance and capacities.
    bool suffixAllowed = false;
    std::size_t nameLength = 0;
    int open = 0, close = 0, elements = 0, parameters = 0;
    for (char c : formula) {
        if (!isElementLetter(c) && c != '(' && c != ')' && c != ',') {
            // A suffix character is allowed only after an element letter or its suffix, and
            // nameLength counts the letter, so a name has at most kMaxElementName characters; "(1"
            // fails here.
            if (!suffixAllowed || !isSuffixChar(c) || ++nameLength > kMaxElementName) {
                out.message = warning("Bad format of formula.");
                return out;
            }
            continue;
        }
        if (c == '(' || c == ')' || c == ',') {
            suffixAllowed = false;
            if (c == '(') ++open;
            // A ')' without an open bracket stops the scan; close then exceeds open, so the
            // bracket check reports it.
            if (c == ')' && ++close > open) break;
            continue;
        }
        parameters += elementParameterCount(c);
        ++elements;
        if (elements > kMaxElements) {
            out.message = warning("Too many elements.");
            return out;
        }
        if (parameters > kMaxParameters) {
            out.message = warning("Too many parameters.");
            return out;
        }
        suffixAllowed = true;
        nameLength = 1;
    }
    if (open != close) {
        out.message = warning("Bad number of brackets.");
        return out;
    }
    // A formula without an element ("", "()") has nothing to fit.
    if (elements == 0) {
        out.message = warning("Bad format of formula.");
        return out;
    }
    // Second pass: one element per name, a name being a letter and its suffix.
    std::size_t start = std::string_view::npos;
    // Runs one step past the end so a final name is closed too; "R1(C2,W)" yields R1, C2 and W.
    for (std::size_t i = 0; i <= formula.size(); ++i) {
        const bool end = i == formula.size();
        if (start != std::string_view::npos && (end || !isSuffixChar(formula[i]))) {
            out.elements.push_back(makeElement(formula.substr(start, i - start)));
            start = std::string_view::npos;
        }
        // A name is closed before a new letter opens one at the same index, so "RC" gives two
        // elements.
        if (!end && isElementLetter(formula[i])) start = i;
    }
    out.parameterCount = parameters;
    return out;
}

void CircuitModel::adopt(std::string_view formula, std::vector<CircuitElement> elements) {
    formula_ = std::string(formula);
    elements_ = std::move(elements);
    structure_.clear();
    // Suffixes are dropped, leaving one 'E' per element in formula order, so the k-th 'E' is
    // elements_[k]; "R1(C,W)" becomes "E(E,E)".
    for (char c : formula_) {
        if (elementParameterCount(c) > 0)
            structure_.push_back('E');
        else if (c == '(' || c == ')' || c == ',')
            structure_.push_back(c);
    }
    first_.clear();
    parameterCount_ = 0;
    // first_ holds each element's first parameter index: types R, P, C give 0, 1, 3 and a count of
    // 4.
    for (const CircuitElement& e : elements_) {
        first_.push_back(parameterCount_);
        parameterCount_ += elementParameterCount(e.type);
    }
    valid_ = true;
}

std::optional<Message> CircuitModel::setFormula(std::string_view formula) {
    FormulaCheck check = checkFormula(formula);
    if (!check.ok()) {
        // The previous elements stay, but the model is marked invalid, so impedance() returns
        // Cplx{} until a good formula is set.
        valid_ = false;
        return check.message;
    }
    adopt(formula, std::move(check.elements));
    return std::nullopt;
}

std::optional<Message> CircuitModel::load(std::string_view formula,
                                          const std::vector<CircuitElement>& elements) {
    FormulaCheck check = checkFormula(formula);
    if (!check.ok()) {
        valid_ = false;
        return check.message;
    }
    // Only count and types must match; the given names, units and values are kept as they are.
    bool matches = check.elements.size() == elements.size();
    for (std::size_t i = 0; matches && i < elements.size(); ++i)
        matches = elements[i].type == check.elements[i].type;
    if (!matches) {
        valid_ = false;
        return Message{"Warning", "The elements of the model do not match its formula."};
    }
    adopt(formula, elements);
    return std::nullopt;
}

std::vector<ModelParameter> CircuitModel::parameters() const {
    std::vector<ModelParameter> out;
    for (const CircuitElement& e : elements_) {
        out.push_back({e.name1, e.unit1, e.value1});
        if (elementParameterCount(e.type) == 2) out.push_back({e.name2, e.unit2, e.value2});
    }
    return out;
}

std::vector<double> CircuitModel::parameterValues() const {
    std::vector<double> out;
    for (const CircuitElement& e : elements_) {
        out.push_back(e.value1);
        if (elementParameterCount(e.type) == 2) out.push_back(e.value2);
    }
    return out;
}

void CircuitModel::setParameters(std::span<const double> values) {
    std::size_t k = 0;
    for (CircuitElement& e : elements_) {
        // A shorter vector leaves the remaining parameters unchanged; extra values are ignored.
        if (k < values.size()) e.value1 = values[k];
        ++k;
        if (elementParameterCount(e.type) == 2) {
            if (k < values.size()) e.value2 = values[k];
            ++k;
        }
    }
}

Cplx CircuitModel::elementImpedance(int element, double frequency) const {
    return elementValue(elements_[static_cast<std::size_t>(element)], kTwoPi * frequency, nullptr,
                        nullptr);
}

Cplx CircuitModel::elementDerivative(int element, double frequency, int parameter) const {
    const CircuitElement& e = elements_[static_cast<std::size_t>(element)];
    // parameter indexes the whole parameter vector; with first parameters 0, 1, 3, element 1 and
    // parameter 2 give d2, and another element's parameter gives Cplx{}.
    const int own = parameter - firstParameter(element);
    if (own < 0 || own >= elementParameterCount(e.type)) return {};
    Cplx d1, d2;
    elementValue(e, kTwoPi * frequency, &d1, &d2);
    return own == 0 ? d1 : d2;
}

// One level of the descent: series sum S, parallel accumulator Q and, when
// derivatives are wanted, their arrays; returns at the level's ')' or at the
// end of the formula.
template <bool kDerivatives>
Cplx CircuitModel::level(std::size_t& pos, int& element, double omega, Cplx* dz) const {
    struct Arrays {
        Cplx ds[kMaxParameters];
        Cplx dq[kMaxParameters];
    };
    struct NoArrays {
        Cplx* ds = nullptr;
        Cplx* dq = nullptr;
    };
    // Without derivatives count is 0, so the loops below never touch the null pointers and
    // combineParallel skips its derivative work.
    std::conditional_t<kDerivatives, Arrays, NoArrays> d;
    const int count = kDerivatives ? parameterCount_ : 0;
    Cplx s, q;
    int branches = 0;
    while (pos < structure_.size()) {
        // pos and element are shared with the recursion, so a nested level returns with both past
        // its ')' and its elements.
        const char t = structure_[pos++];
        if (t == 'E') {
            const CircuitElement& e = elements_[static_cast<std::size_t>(element)];
            if constexpr (kDerivatives) {
                Cplx d1, d2;
                s += elementValue(e, omega, &d1, &d2);
                const int k = first_[static_cast<std::size_t>(element)];
                d.ds[k] += d1;
                if (elementParameterCount(e.type) == 2) d.ds[k + 1] += d2;
            } else {
                s += elementValue(e, omega, nullptr, nullptr);
            }
            ++element;
        } else if (t == '(') {
            if constexpr (kDerivatives) {
                Cplx dn[kMaxParameters];
                // A group fills its own array for all count entries and is then added to the
                // series branch like an element.
                s += level<true>(pos, element, omega, dn);
                for (int k = 0; k < count; ++k) d.ds[k] += dn[k];
            } else {
                s += level<false>(pos, element, omega, nullptr);
            }
        } else if (t == ',') {
            ++branches;
            // The first comma only moves the finished branch into q; later commas combine it in
            // parallel. In "E(E,E)" the inner level holds C in q, then combines it with W at ')'.
            if (branches == 1) {
                q = s;
                for (int k = 0; k < count; ++k) d.dq[k] = d.ds[k];
            } else {
                combineParallel(q, d.dq, s, d.ds, count);
            }
            s = {};
            for (int k = 0; k < count; ++k) d.ds[k] = {};
        } else {  // ')'
            break;
        }
    }
    if (branches == 0) {
        for (int k = 0; k < count; ++k) dz[k] = d.ds[k];
        return s;
    }
    combineParallel(q, d.dq, s, d.ds, count);
    for (int k = 0; k < count; ++k) dz[k] = d.dq[k];
    return q;
}

Cplx CircuitModel::impedance(double frequency) const {
    if (!valid_) return {};
    std::size_t pos = 0;
    int element = 0;
    return level<false>(pos, element, kTwoPi * frequency, nullptr);
}

Cplx CircuitModel::impedance(double frequency, Cplx* dz) const {
    if (!valid_) {
        // dz must hold parameterCount_ entries; an invalid model sets them to Cplx{}.
        for (int k = 0; k < parameterCount_; ++k) dz[k] = {};
        return {};
    }
    std::size_t pos = 0;
    int element = 0;
    return level<true>(pos, element, kTwoPi * frequency, dz);
}

}  // namespace quellon
